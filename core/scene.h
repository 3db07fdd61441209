// What the window shows for a state of the game: the layers to paint, in
// order, and the pixels they make. Every front-end paints from here; only
// the labels' text is left to each, in its own fonts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game.h"
#include "pictures.h"

namespace quendar {

// A rectangle in client pixels.
struct Rect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;

    constexpr bool Empty() const { return w <= 0 || h <= 0; }
    Rect Intersect(const Rect& o) const;
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect Unite(const Rect& o) const;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect kClientRect{0, 0, kWindowLayout.ClientWidth, kWindowLayout.ClientHeight};

enum class LayerKind : std::uint8_t { Fill, Picture, Text };

// One thing to paint. Nothing of it shows outside `clip`.
struct Layer {
    LayerKind kind = LayerKind::Fill;
    std::string_view name;  // its layout name; empty for the window's background
    Rect clip;              // its box, cut to its parent's and to the client area
    Rgb color{};            // Fill's colour; under a Text layer's line
    // Picture: the stored picture scaled to fill `place`, which may reach
    // past `clip`; transparent pixels let what is beneath show.
    PictureId picture = PictureId::None;
    Rect place;
    // Text: one line in `textColor`, starting at `textBox`'s corner and
    // fitted into its width.
    Rgb textColor{};
    std::string_view text;
    Rect textBox;

    friend bool operator==(const Layer&, const Layer&) = default;
};

// The layers of a state, background first, each over the ones before.
// Hidden elements and those wholly outside the client area are left out.
struct Scene {
    std::array<Layer, kLayout.size() + 1> layers{};
    std::size_t count = 0;

    const Layer* begin() const { return layers.data(); }
    const Layer* end() const { return layers.data() + count; }
};

Scene SceneOf(const TForm1& form);

// Where `after` paints otherwise than `before`: for each layer that came,
// went or changed, its old place and its new one (empty where it was not or
// is not). A front-end repaints just these.
struct Change {
    Rect was, is;
};
struct Changes {
    std::array<Change, std::tuple_size_v<decltype(Scene::layers)>> items{};
    std::size_t count = 0;

    const Change* begin() const { return items.data(); }
    const Change* end() const { return items.data() + count; }
};
Changes ChangesBetween(const Scene& before, const Scene& after);

// The pictures decoded once, as each picture element shows it.
class Pictures {
public:
    Pictures();
    const Picture& operator[](PictureId id) const { return pictures_.at(static_cast<std::size_t>(id)); }

private:
    std::array<Picture, 5> pictures_;  // by PictureId
};

// Paints the scene's fills and pictures within `area` into `pixels`, the
// client area in RGBA words (see Rgba), `kClientRect.w` to a row. A Text
// layer paints its background here; its line is the front-end's to draw.
void Compose(const Scene& scene, const Pictures& pictures, Rect area, std::uint32_t* pixels);

}  // namespace quendar
