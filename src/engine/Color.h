// RGBA colour with float channels in [0, 1].
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace cs {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels are not clamped: 510 gives 2.0.
    static constexpr Color rgb255(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Compares floats exactly, alpha included, so colours with the same hex digits can still
    // differ.
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
};

// t is not clamped: going from 0 to 1 at t = 1.5 gives 1.5. Alpha does not weight the other
// channels, so fading from clear() to white passes through grey.
inline Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Six hexadecimal digits RRGGBB, upper case, as colour markup expects.
inline std::string toHexRGB(const Color& c) {
    // Clamping holds each channel to 0..255, so two digits suffice and buf has room for six plus
    // the terminator. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, printed as 80.
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ch(c.r), ch(c.g), ch(c.b));
    return buf;
}

}  // namespace cs
