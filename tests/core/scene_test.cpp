// The scene every front-end paints: stacking, the bar's text cut where the
// life bar ends, transparency, and what a change repaints.
#include <gtest/gtest.h>

#include <vector>

#include "fake_services.h"
#include "scene.h"

namespace quendar::testing {
namespace {

using SceneTest = Game;

const Layer* Named(const Scene& scene, std::string_view name) {
    for (const Layer& layer : scene)
        if (layer.name == name) return &layer;
    return nullptr;
}

TEST_F(SceneTest, StacksInTheLayoutsOrderOverTheBackground) {
    form.Image2.Visible = true;
    std::vector<std::string_view> names;
    for (const Layer& layer : SceneOf(form)) names.push_back(layer.name);
    const std::vector<std::string_view> want{"",       "Board",  "Ball",   "Image1", "Image2",
                                             "Panel1", "Label2", "Panel2", "Label1"};
    EXPECT_EQ(names, want);
}

// The lime line shows only over the black bar; past its end, the black line
// on yellow.
TEST_F(SceneTest, BarTextIsCutWhereTheLifeBarEnds) {
    const LayoutEntry& bar = LayoutOf(ElementId::Panel2);  // the lime label sits at its top
    const struct {
        std::int32_t life;
        std::int32_t limeRight;  // 0: no lime text at all
    } cases[] = {{370, 249}, {200, 200}, {131, 131}, {130, 0}, {0, 0}};
    for (const auto& c : cases) {
        form.Panel2.Width = c.life;
        const Scene scene = SceneOf(form);
        const Layer* lime = Named(scene, "Label1");
        if (c.limeRight == 0) {
            EXPECT_EQ(lime, nullptr) << c.life;
            continue;
        }
        ASSERT_NE(lime, nullptr) << c.life;
        EXPECT_EQ(lime->clip.x + lime->clip.w, c.limeRight) << c.life;
        EXPECT_EQ(lime->textBox.y, bar.Top) << c.life;
    }
}

TEST_F(SceneTest, TransparentPixelsShowWhatIsBeneath) {
    const Pictures pictures;
    std::vector<std::uint32_t> pixels(kClientRect.w * kClientRect.h);
    Compose(SceneOf(form), pictures, kClientRect, pixels.data());
    const auto at = [&](std::int32_t x, std::int32_t y) { return pixels[y * kClientRect.w + x]; };
    // The ball's white corner, and its navy middle.
    EXPECT_EQ(at(form.Ball.Left, form.Ball.Top), Rgba(kWindowLayout.Color));
    EXPECT_EQ(at(form.Ball.Left + 3, form.Ball.Top + 3), Rgba({0, 0, 128}));
    // The skull is square: its box's bottom row is the window's.
    EXPECT_EQ(at(form.Image1.Left + 40, form.Image1.Top + form.Image1.Height - 1),
              Rgba(kWindowLayout.Color));
}

TEST_F(SceneTest, ChangesAreTheOldAndNewPlacesOfWhatChanged) {
    const Scene before = SceneOf(form);
    EXPECT_EQ(ChangesBetween(before, before).count, 0u);

    form.Image1.Left += 2;
    const Scene after = SceneOf(form);
    const Changes changes = ChangesBetween(before, after);
    ASSERT_EQ(changes.count, 1u);
    EXPECT_EQ(changes.items[0].was, (Rect{form.Image1.Left - 2, form.Image1.Top, 79, 80}));
    EXPECT_EQ(changes.items[0].is, (Rect{form.Image1.Left, form.Image1.Top, 79, 80}));

    // A flame shown is painted where it is; hidden again, where it was.
    form.Image2.Visible = true;
    const Scene shown = SceneOf(form);
    const Rect flame{form.Image2.Left, form.Image2.Top, form.Image2.Width, form.Image2.Height};
    ASSERT_EQ(ChangesBetween(after, shown).count, 1u);
    EXPECT_EQ(ChangesBetween(after, shown).items[0].is, flame);
    EXPECT_EQ(ChangesBetween(shown, after).items[0].was, flame);
    EXPECT_TRUE(ChangesBetween(shown, after).items[0].is.Empty());
}

}  // namespace
}  // namespace quendar::testing
