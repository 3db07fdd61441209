/*
 * Turns the form's state into a flat list of layers, back to front, and paints such a list into a
 * pixel buffer. SceneOf resolves each visible layout entry to window coordinates and a clip;
 * ChangesBetween pairs the layers of two scenes by name to tell which rectangles differ; Compose
 * paints the layers in list order, so a later one covers an earlier one. Layout order is therefore
 * both the painting order and the order in which parents must come before their children.
 */
#include "scene.h"

#include <algorithm>
#include <stdexcept>

namespace quendar {

namespace {

// Wide enough that the sums of any 32-bit place and size are exact.
Rect FromWide(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    // Boxes that only touch or lie apart end up here with crossed edges: spans 0 to 10 and 20 to
    // 30 give l = 20, r = 10, and so the empty Rect.
    if (r <= l || b <= t) return {};
    return {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
            static_cast<std::int32_t>(r - l), static_cast<std::int32_t>(b - t)};
}

// The edge is exclusive, one past the last pixel, and is widened before the addition so that the
// sum cannot overflow.
std::int64_t Right(const Rect& r) { return std::int64_t{r.x} + r.w; }
std::int64_t Bottom(const Rect& r) { return std::int64_t{r.y} + r.h; }

Rect BoxOf(const Element& e) { return {e.Left, e.Top, e.Width, e.Height}; }

// A picture's place in its element's box, as the layout fits it.
Rect PlaceOf(const LayoutEntry& entry, const Rect& box) {
    const Size natural = PictureSize(entry.picture);
    switch (entry.fit) {
        case Fit::Stretch: return box;
        case Fit::Proportional: {
            if (natural.width <= 0 || natural.height <= 0) return {};
            // Fits the width first and falls back to the height. A 100 x 50 picture in an 80 x 30
            // box gives h = 40, too tall, so h = 30 and w = 60, placed at the box's top left
            // corner.
            std::int64_t w = box.w;
            std::int64_t h = w * natural.height / natural.width;
            if (h > box.h) {
                h = box.h;
                w = h * natural.width / natural.height;
            }
            return {box.x, box.y, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
        }
        case Fit::OneToOne:
        case Fit::None: break;
    }
    return {box.x, box.y, natural.width, natural.height};
}

}  // namespace

Rect Rect::Intersect(const Rect& o) const {
    if (Empty() || o.Empty()) return {};
    return FromWide(std::max(x, o.x), std::max(y, o.y), std::min(Right(*this), Right(o)),
                    std::min(Bottom(*this), Bottom(o)));
}

Rect Rect::Unite(const Rect& o) const {
    // Without these two tests an empty Rect at 0,0 would stretch the union to the window's corner:
    // with {100, 50, 10, 10} it would become {0, 0, 110, 60}.
    if (Empty()) return o;
    if (o.Empty()) return *this;
    // Past 32 bits only for boxes far outside the window, which paint nothing.
    const std::int64_t l = std::min(x, o.x), t = std::min(y, o.y);
    const std::int64_t r = std::min<std::int64_t>(std::max(Right(*this), Right(o)), INT32_MAX);
    const std::int64_t b = std::min<std::int64_t>(std::max(Bottom(*this), Bottom(o)), INT32_MAX);
    return FromWide(l, t, r, b);
}

Scene SceneOf(const TForm1& form) {
    Scene scene;
    Layer& background = scene.layers[scene.count++];
    background.clip = kClientRect;
    background.color = kWindowLayout.Color;
    // Elements in the layout's order, each with its box; labels sit in their
    // parent panel, which cuts them off.
    std::array<Rect, kLayout.size()> boxes{};
    std::array<bool, kLayout.size()> shown{};
    // Counts only the entries that have an Element, so it runs behind i. It must advance for
    // hidden ones too, or each later entry would read another's state.
    std::size_t element = 0;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        const LayoutEntry& entry = kLayout[i];
        if (entry.kind == Kind::Timer) continue;
        Rect box{entry.Left, entry.Top, entry.Width, entry.Height};
        bool visible = entry.Visible;
        Rect clip = kClientRect;
        if (IsElement(entry.kind)) {
            const Element& e = form.ElementOf(static_cast<ElementId>(element++));
            box = BoxOf(e);
            visible = e.Visible;
        }
        if (!entry.Parent.empty()) {
            std::size_t parent = 0;
            while (kLayout[parent].Name != entry.Parent) ++parent;  // stored before its children
            // Already in window coordinates, since the parent was resolved on an earlier pass: a
            // label at 8,6 in a panel at 100,40 lands at 108,46.
            const Rect& p = boxes[parent];
            box = FromWide(std::int64_t{p.x} + box.x, std::int64_t{p.y} + box.y,
                           std::int64_t{p.x} + box.x + box.w, std::int64_t{p.y} + box.y + box.h);
            visible = visible && shown[parent];
            clip = p;
        }
        // Stored before the skip below, because children look up their parent's box and visibility
        // even when the parent gets no layer.
        boxes[i] = box;
        shown[i] = visible;
        clip = clip.Intersect(box).Intersect(kClientRect);
        if (!visible || clip.Empty()) continue;

        Layer& layer = scene.layers[scene.count++];
        layer.name = entry.Name;
        layer.clip = clip;
        layer.color = entry.Color;
        switch (entry.kind) {
            case Kind::Picture:
                layer.kind = LayerKind::Picture;
                layer.picture = entry.picture;
                layer.place = PlaceOf(entry, box);
                break;
            case Kind::Label:
                layer.kind = LayerKind::Text;
                layer.textColor = entry.FontColor;
                layer.text = entry.Caption;
                layer.textBox = box;
                break;
            case Kind::Panel:
            case Kind::Timer: break;
        }
    }
    return scene;
}

namespace {

// Returns the first match, so names must be unique within a scene for layers to pair up. The
// pointer is into the scene passed in.
const Layer* Named(const Scene& scene, std::string_view name) {
    for (const Layer& layer : scene)
        if (layer.name == name) return &layer;
    return nullptr;
}

}  // namespace

Changes ChangesBetween(const Scene& before, const Scene& after) {
    Changes changes;
    // A layer that moved or changed gives its old and new clip, one that vanished its old clip and
    // an empty Rect. The second loop adds those that are new, with the empty Rect first.
    for (const Layer& old : before)
        if (const Layer* now = Named(after, old.name); !now || !(*now == old))
            changes.items[changes.count++] = {old.clip, now ? now->clip : Rect{}};
    for (const Layer& now : after)
        if (!Named(before, now.name)) changes.items[changes.count++] = {{}, now.clip};
    return changes;
}

Pictures::Pictures() {
    for (const LayoutEntry& entry : kLayout)
        if (entry.kind == Kind::Picture)
            pictures_.at(static_cast<std::size_t>(entry.picture)) = LoadPicture(entry);
}

// The buffer holds the whole client area, row after row, even when only a part is repainted;
// pixels outside the area are left as they were.
void Compose(const Scene& scene, const Pictures& pictures, Rect area, std::uint32_t* pixels) {
    constexpr std::int64_t kStride = kClientRect.w;
    area = area.Intersect(kClientRect);
    for (const Layer& layer : scene) {
        const Rect fill = layer.clip.Intersect(area);
        if (fill.Empty()) continue;
        // Text layers get only their background colour here; their caption is not drawn.
        if (layer.kind != LayerKind::Picture) {
            for (std::int32_t y = fill.y; y < fill.y + fill.h; ++y)
                std::fill_n(pixels + y * kStride + fill.x, fill.w, Rgba(layer.color));
            continue;
        }
        const Picture& picture = pictures[layer.picture];
        const Rect& place = layer.place;
        // Keeps the samples below inside the picture, as the place may be larger or smaller than
        // the clip. It also rules out a division by zero, since an empty place draws nothing.
        const Rect drawn = place.Intersect(fill);
        if (picture.width == 0 || drawn.Empty()) continue;
        // Nearest neighbour, each place pixel sampled at its centre.
        for (std::int32_t y = drawn.y; y < drawn.y + drawn.h; ++y) {
            // With 10 picture rows in a place 5 high, offset 0 samples row 1 * 10 / 10 = 1 and
            // offset 4 samples row 9 * 10 / 10 = 9, so the last row is never passed.
            const int sy = static_cast<int>((2 * (std::int64_t{y} - place.y) + 1) * picture.height /
                                            (2 * std::int64_t{place.h}));
            std::uint32_t* row = pixels + y * kStride;
            for (std::int32_t x = drawn.x; x < drawn.x + drawn.w; ++x) {
                const int sx = static_cast<int>((2 * (std::int64_t{x} - place.x) + 1) *
                                                picture.width / (2 * std::int64_t{place.w}));
                // There is no blending: a pixel replaces what is beneath it or leaves it showing.
                if (const std::uint32_t px = picture.At(sx, sy); Opaque(px)) row[x] = px;
            }
        }
    }
}

}  // namespace quendar
