// The window's stored layout: the one table that both the game and the
// window are built from. Every name, place, size, colour and interval of the
// window's parts lives here; the numbers of the rules of play are named
// beside the rules that use them, in game.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quendar {

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kSilver{192, 192, 192};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kLime{0, 255, 0};

enum class Kind { Picture, Panel, Label, Timer };

// Which stored picture a picture element shows, and how it fits its box.
enum class PictureId { None, Paddle, Ball, Skull, Flame };
enum class Fit {
    None,
    Stretch,       // fill the whole box
    Proportional,  // largest square that fits, at the box's top-left corner
    OneToOne,      // natural size at the box's top-left corner
};

struct LayoutEntry {
    std::string_view Name;
    Kind kind;
    std::string_view Parent{};  // empty: the window itself
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;

    // Pictures.
    PictureId picture = PictureId::None;
    Fit fit = Fit::None;
    bool Transparent = false;

    // Panels and labels.
    bool AlignBottom = false;  // spans the full client width along the bottom edge
    Rgb Color{};
    Rgb FontColor{};
    std::string_view Caption{};

    // Timers.
    std::int32_t Interval = 0;
    bool Enabled = false;
};

struct WindowLayout {
    std::string_view ApplicationTitle;
    std::string_view Caption{};
    std::int32_t ClientWidth, ClientHeight;
    Rgb Color;
    std::string_view FontName;
    int FontPixelHeight;
};

inline constexpr WindowLayout kWindowLayout{
    .ApplicationTitle = "Quendar",
    .Caption = "Korvel Software - Quendar 2.0",
    .ClientWidth = 370,
    .ClientHeight = 392,
    .Color = kSilver,
    .FontName = "Tahoma",
    .FontPixelHeight = 11,
};

// Both labels show this line; the lime copy is cut off where the life bar ends.
inline constexpr std::string_view kMakerAddress = "www.korvelsoft.example";

// In the order the window stores and creates them.
inline constexpr auto kLayout = std::to_array<LayoutEntry>({
    {.Name = "Board", .kind = Kind::Picture, .Left = 8, .Top = 362, .Width = 105, .Height = 15,
     .picture = PictureId::Paddle, .fit = Fit::Stretch},
    {.Name = "Ball", .kind = Kind::Picture, .Left = 180, .Top = 200, .Width = 7, .Height = 7,
     .picture = PictureId::Ball, .fit = Fit::OneToOne, .Transparent = true},
    {.Name = "Image1", .kind = Kind::Picture, .Left = 58, .Top = 62, .Width = 79, .Height = 80,
     .picture = PictureId::Skull, .fit = Fit::Proportional},
    {.Name = "Image2", .kind = Kind::Picture, .Left = 80, .Top = 174, .Width = 33, .Height = 33,
     .Visible = false, .picture = PictureId::Flame, .fit = Fit::OneToOne, .Transparent = true},
    {.Name = "Panel1", .kind = Kind::Panel, .Left = 0, .Top = 380, .Width = 370, .Height = 12,
     .AlignBottom = true, .Color = kYellow},
    {.Name = "Label2", .kind = Kind::Label, .Parent = "Panel1", .Left = 130, .Top = 0,
     .Width = 119, .Height = 13, .Color = kYellow, .FontColor = kBlack, .Caption = kMakerAddress},
    {.Name = "Panel2", .kind = Kind::Panel, .Left = 0, .Top = 380, .Width = 201, .Height = 12,
     .Color = kBlack},
    {.Name = "Label1", .kind = Kind::Label, .Parent = "Panel2", .Left = 130, .Top = 0,
     .Width = 119, .Height = 13, .Color = kBlack, .FontColor = kLime, .Caption = kMakerAddress},
    {.Name = "Timer1", .kind = Kind::Timer, .Interval = 20, .Enabled = false},
    {.Name = "Timer2", .kind = Kind::Timer, .Interval = 50, .Enabled = true},
    {.Name = "Timer3", .kind = Kind::Timer, .Interval = 3000, .Enabled = true},
    {.Name = "Timer4", .kind = Kind::Timer, .Interval = 50, .Enabled = false},
    {.Name = "Timer5", .kind = Kind::Timer, .Interval = 10000, .Enabled = true},
});

// How many stored entries `pick` accepts, and the n-th of them (from 0).
constexpr std::size_t CountStored(bool (*pick)(Kind)) {
    std::size_t count = 0;
    for (const LayoutEntry& e : kLayout) count += pick(e.kind);
    return count;
}
constexpr const LayoutEntry& NthStored(std::size_t n, bool (*pick)(Kind)) {
    for (const LayoutEntry& e : kLayout)
        if (pick(e.kind) && n-- == 0) return e;
    throw "the layout has too few entries of that kind";
}

}  // namespace quendar
