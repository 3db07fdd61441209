// Painting the core's scene into the canvas: the fills and pictures composed
// in client pixels, each a square block of device pixels, and the labels'
// text over them at the full density of the screen.
#include <emscripten.h>

#include <algorithm>
#include <string>

#include "game_window.h"
#include "layout.h"

EM_JS(void, js_put_pixels, (const void* data, int x, int y, int w, int h), {
    if (!Module.quendarContext)
        Module.quendarContext = document.getElementById('game').getContext('2d');
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, data, w * h * 4);
    Module.quendarContext.putImageData(new ImageData(bytes, w, h), x, y);
});

// Fills a clip rectangle and draws one line of text clipped to it; colours
// are 0xRRGGBB.
EM_JS(void, js_fill_text,
      (int cx, int cy, int cw, int ch, int background, int colour, const char* text, int x, int y,
       int maxWidth, int pixelHeight), {
    const css = c => '#' + (0x1000000 | c).toString(16).slice(1);
    const g = Module.quendarContext;
    g.save();
    g.beginPath();
    g.rect(cx, cy, cw, ch);
    g.clip();
    g.fillStyle = css(background);
    g.fillRect(cx, cy, cw, ch);
    g.font = pixelHeight + 'px Tahoma, sans-serif';
    g.textBaseline = 'top';
    g.fillStyle = css(colour);
    g.fillText(UTF8ToString(text), x, y, maxWidth);
    g.restore();
});

// Sizes the area to the window (quendarFit, in the shell) and returns the
// device pixels per picture pixel to draw at.
EM_JS(int, js_fit, (), { return quendarFit(); });

namespace quendar::web {

namespace {
constexpr int RgbOf(Rgb c) { return c.r << 16 | c.g << 8 | c.b; }
}  // namespace

// A whole number of device pixels per picture pixel, so that every picture
// pixel is a square block. The shell fits the area and sizes the canvas,
// which a new size clears.
void Page::Rescale() {
    scale_ = std::max(1, js_fit());
    device_.assign(static_cast<std::size_t>(kClientRect.w * scale_) * kClientRect.h * scale_, 0);
    fullPaint_ = true;
}

// Repaints, for every layer that moved, changed or came or went since the
// last paint, where it was and where it is.
void Page::PaintChanges() {
    const Scene scene = SceneOf(session_->game().Form());
    if (fullPaint_) {
        Paint(scene, kClientRect);
    } else {
        for (const Change& change : ChangesBetween(painted_, scene))
            Paint(scene, change.was.Unite(change.is));
    }
    painted_ = scene;
    fullPaint_ = false;
}

// Puts `area` of the scene on the canvas, each pixel a block of scale_, then
// the labels' text over it at the full density of the screen.
void Page::Paint(const Scene& scene, Rect area) {
    const Rect r = area.Intersect(kClientRect);
    if (r.Empty()) return;
    Compose(scene, pictures_, r, client_.data());
    const int s = scale_, w = r.w * s;
    std::uint32_t* out = device_.data();
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = &client_[static_cast<std::size_t>(y) * kClientRect.w + r.x];
        for (int x = 0; x < r.w; ++x) std::fill_n(out + x * s, s, in[x]);
        for (int k = 1; k < s; ++k) std::copy_n(out, w, out + k * w);
        out += s * w;
    }
    js_put_pixels(device_.data(), r.x * s, r.y * s, w, r.h * s);

    for (const Layer& layer : scene) {
        if (layer.kind != LayerKind::Text) continue;
        const Rect clip = layer.clip.Intersect(r);
        if (clip.Empty()) continue;
        js_fill_text(clip.x * s, clip.y * s, clip.w * s, clip.h * s, RgbOf(layer.color),
                     RgbOf(layer.textColor), std::string(layer.text).c_str(), layer.textBox.x * s,
                     layer.textBox.y * s, layer.textBox.w * s, kWindowLayout.FontPixelHeight * s);
    }
}

}  // namespace quendar::web
