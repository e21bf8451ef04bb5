// Numbers read from JSON files a player or a server can edit: a value beyond the C++ type's range
// counts as absent instead of being converted (which for floats is undefined behaviour). An integer
// may be spelt any way JSON allows: 6.0 and 1E2 are the integers 6 and 100; 1.5 is no integer.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace cs {

template <class Json>
std::optional<int> jsonInt(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.template get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return static_cast<int>(i);
    } else if (v.is_number_float()) {
        const double d = v.template get<double>();
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max() &&
            std::trunc(d) == d)
            return static_cast<int>(d);
    }
    return std::nullopt;
}

template <class Json>
std::optional<float> jsonFloat(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.template get<double>();
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace cs
