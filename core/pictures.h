// The game's pictures, decoded from the XPM sources in assets/ that the build
// compiles in, for every front-end that draws pixels itself.
#pragma once

#include <cstdint>
#include <vector>

#include "layout.h"

namespace quendar {

// Straight RGBA, one 32-bit word a pixel in memory order R, G, B, A.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr std::uint32_t Rgba(Rgb c, std::uint8_t a = 255) {
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 |
           std::uint32_t{a} << 24;
}
inline constexpr bool Opaque(std::uint32_t rgba) { return (rgba >> 24) != 0; }

// The stored picture as the window shows it, transparency applied: a picture
// marked transparent that has no mask of its own is keyed on the colour of
// its bottom-left pixel.
Picture LoadPicture(const LayoutEntry& entry);

// A stored picture's natural size, without decoding its pixels.
struct Size {
    int width = 0, height = 0;
};
Size PictureSize(PictureId id);

}  // namespace quendar
