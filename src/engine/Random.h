// Seeded random streams. Each scene owns one for gameplay and one for cosmetics (emoji choice,
// shakes), so a headless run is reproducible and cosmetic changes never shift gameplay draws.
#pragma once
#include <cstdint>

namespace cs {

class Rng {
public:
    explicit Rng(uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed) {}
    void seed(uint64_t s) { state_ = s; }
    uint64_t next() {  // splitmix64
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    float value() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    // Integer in [lo, hi), like the platform's int range; hi <= lo gives lo.
    int range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo)); }
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }

private:
    uint64_t state_;
};

}  // namespace cs
