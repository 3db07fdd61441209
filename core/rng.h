// A small, fast pseudo-random generator (SplitMix64) that gives the same
// sequence on every platform, so that a replay seeded with N plays the same
// game everywhere.
#pragma once

#include <cstdint>

namespace quendar {

class Rng {
public:
    explicit constexpr Rng(std::uint64_t seed = 0) : state_(seed) {}

    constexpr void Seed(std::uint64_t seed) { state_ = seed; }

    // A number from 0 to range - 1, each equally likely for small ranges.
    constexpr std::int32_t Next(std::int32_t range) {
        if (range <= 0) return 0;
        const std::uint64_t high = NextU64() >> 32;
        return static_cast<std::int32_t>((high * static_cast<std::uint64_t>(range)) >> 32);
    }

    constexpr std::uint64_t NextU64() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

}  // namespace quendar
