/*
 * Turns the XPM arrays compiled in here into RGBA pixels. Source picks the array for a picture id,
 * Header reads the numbers on its first line, and Decode maps each pixel's character through a
 * colour table built from the lines after it. LoadPicture then applies the colour key, while
 * PictureSize stops after the header.
 */
#include "pictures.h"

#include <array>
#include <string_view>

namespace quendar {

namespace {

// XPM is C source: the pictures come in as the arrays they declare.
namespace xpm {
#include "paddle.xpm"
#include "ball.xpm"
#include "skull.xpm"
#include "flame.xpm"
}  // namespace xpm

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The numbers at the start of an XPM's first line: width, height, colours,
// characters a pixel.
std::array<int, 4> Header(const char* const* xpm) {
    // Starts at zero because the digits accumulate into it: "48" gives 0 * 10 + 4, then 4 * 10 +
    // 8. A number missing from the line stays 0.
    std::array<int, 4> header{};
    const char* c = xpm[0];
    for (int& value : header) {
        while (*c == ' ') ++c;
        while (*c >= '0' && *c <= '9') value = value * 10 + (*c++ - '0');
    }
    return header;
}

// Decodes the XPM subset that assets/make_xpm.py writes: one character a
// pixel, colours as "#RRGGBB" or "None".
Picture Decode(const char* const* xpm) {
    Picture p;
    const std::array<int, 4> header = Header(xpm);
    p.width = header[0];
    p.height = header[1];
    const int colours = header[2];
    // Indexed by the character's byte, cast to unsigned so that one above 127 cannot index below
    // the table. Characters with no colour line decode to 0, which is transparent.
    std::uint32_t table[256] = {};
    for (int i = 1; i <= colours; ++i) {
        const std::string_view line = xpm[i];
        // In "a c #FF8000" the match is at 1 and the value starts at 4; its bytes 255, 128 and 0
        // make the word 0xFF0080FF.
        const std::size_t c = line.find(" c ", 1);
        const std::string_view value = line.substr(c + 3);
        std::uint32_t rgba = 0;  // "None"
        if (value.size() == 7 && value[0] == '#')
            rgba = Rgba({static_cast<std::uint8_t>(Hex(value[1]) * 16 + Hex(value[2])),
                         static_cast<std::uint8_t>(Hex(value[3]) * 16 + Hex(value[4])),
                         static_cast<std::uint8_t>(Hex(value[5]) * 16 + Hex(value[6]))});
        table[static_cast<unsigned char>(line[0])] = rgba;
    }
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<std::size_t>(y) * p.width + x] =
                table[static_cast<unsigned char>(xpm[1 + colours + y][x])];
    return p;
}

const char* const* Source(PictureId id) {
    switch (id) {
        case PictureId::Paddle: return xpm::paddle;
        case PictureId::Ball: return xpm::ball;
        case PictureId::Skull: return xpm::skull;
        case PictureId::Flame: return xpm::flame;
        case PictureId::None: break;
    }
    return nullptr;
}

}  // namespace

Picture LoadPicture(const LayoutEntry& entry) {
    const char* const* source = Source(entry.picture);
    if (!source) return {};
    Picture p = Decode(source);
    bool masked = false;
    for (const std::uint32_t px : p.pixels) masked = masked || !Opaque(px);
    // One transparent pixel anywhere counts as a mask and turns keying off. The empty test keeps
    // At from reading row -1.
    if (entry.Transparent && !masked && !p.pixels.empty()) {
        // A copy, since the loop also clears the pixel it came from.
        const std::uint32_t key = p.At(0, p.height - 1);
        for (std::uint32_t& px : p.pixels)
            if (px == key) px = 0;
    }
    return p;
}

Size PictureSize(PictureId id) {
    const char* const* source = Source(id);
    if (!source) return {};
    const std::array<int, 4> header = Header(source);
    return {header[0], header[1]};
}

}  // namespace quendar
