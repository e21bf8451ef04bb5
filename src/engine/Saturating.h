// Counters that come back from files a player can edit: at the top of the type they stay there
// instead of overflowing (undefined behaviour for a signed integer).
#pragma once
#include <limits>

namespace cs {

template <class Int>
constexpr Int addSaturating(Int a, Int b) {
    Int sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<Int>::max() : std::numeric_limits<Int>::min();
}

}  // namespace cs
