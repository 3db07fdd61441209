// Painting the core's scene into the window: the fills and pictures composed
// in client pixels, each a square block of device pixels, and the labels'
// text drawn at the device's size.
#include <algorithm>

#include "game_window.h"
#include "layout.h"

namespace quendar::win {

namespace {

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

COLORREF ColorOf(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

}  // namespace

void GameWindow::FreeBitmap() {
    if (memory_) {
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
        memory_ = nullptr;
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (font_) DeleteObject(font_);
    bitmap_ = nullptr;
    font_ = nullptr;
}

void GameWindow::SetScale(int scale) {
    if (scale == scale_ && memory_) return;
    scale_ = scale;
    FreeBitmap();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kClientRect.w * scale;
    info.bmiHeader.biHeight = -kClientRect.h * scale;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    memory_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(memory_, bitmap_);
    // The labels' font at the device's size, so the text is drawn sharp
    // rather than scaled up.
    const std::wstring face = Widen(kWindowLayout.FontName);
    font_ = CreateFontW(-kWindowLayout.FontPixelHeight * scale, 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// Marks for repainting, for every layer that changed, where it was and where
// it is.
void GameWindow::Invalidate() {
    const Scene now = SceneOf(session_.game().Form());
    for (const Change& change : ChangesBetween(painted_, now))
        for (const Rect& r : {change.was, change.is}) {
            if (r.Empty()) continue;
            const RECT device{r.x * scale_, r.y * scale_, (r.x + r.w) * scale_, (r.y + r.h) * scale_};
            InvalidateRect(hwnd_, &device, FALSE);
        }
    painted_ = now;
}

void GameWindow::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    const int s = scale_;
    const RECT& dirty = ps.rcPaint;
    const Rect area = Rect{FloorDiv(dirty.left, s), FloorDiv(dirty.top, s),
                           FloorDiv(dirty.right + s - 1, s) - FloorDiv(dirty.left, s),
                           FloorDiv(dirty.bottom + s - 1, s) - FloorDiv(dirty.top, s)}
                          .Intersect(kClientRect);
    if (!area.Empty()) {
        const Scene scene = SceneOf(session_.game().Form());
        Compose(scene, pictures_, area, frame_.data());
        // Each client pixel a square block of device pixels; the DIB's
        // words are B, G, R in memory.
        GdiFlush();
        const std::size_t stride = static_cast<std::size_t>(kClientRect.w) * s;
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* in = frame_.data() + static_cast<std::size_t>(y) * kClientRect.w;
            std::uint32_t* out = bits_ + static_cast<std::size_t>(y) * s * stride;
            for (int x = area.x; x < area.x + area.w; ++x) {
                const std::uint32_t p = in[x];
                std::fill_n(out + x * s, s,
                            (p & 0x00FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu));
            }
            for (int row = 1; row < s; ++row)
                std::copy_n(out + area.x * s, area.w * s, out + row * stride + area.x * s);
        }
        for (const Layer& layer : scene)
            if (layer.kind == LayerKind::Text) DrawLabel(layer, area);
        BitBlt(dc, area.x * s, area.y * s, area.w * s, area.h * s, memory_, area.x * s, area.y * s,
               SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
}

// A label's line at device size, cut off at its clip. Where the font is
// wider than the label (no Tahoma, say), the letters are set closer, each by
// its share, so the line still ends within the label.
void GameWindow::DrawLabel(const Layer& layer, const Rect& area) {
    const Rect clip = layer.clip.Intersect(area);
    const std::wstring text = Widen(layer.text);
    if (clip.Empty() || text.empty()) return;
    const int s = scale_;
    const int n = static_cast<int>(text.size());
    HGDIOBJ oldFont = SelectObject(memory_, font_);
    std::vector<INT> ends(text.size()), advances(text.size());
    SIZE size{};
    GetTextExtentExPointW(memory_, text.c_str(), n, 0, nullptr, ends.data(), &size);
    const int room = layer.textBox.w * s;
    const int natural = ends.back();
    for (int i = 0, before = 0; i < n; ++i) {
        const int end = natural > room ? MulDiv(ends[i], room, natural) : ends[i];
        advances[i] = end - before;
        before = end;
    }
    SetTextColor(memory_, ColorOf(layer.textColor));
    SetBkMode(memory_, TRANSPARENT);
    SetTextAlign(memory_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    const RECT device{clip.x * s, clip.y * s, (clip.x + clip.w) * s, (clip.y + clip.h) * s};
    ExtTextOutW(memory_, layer.textBox.x * s, layer.textBox.y * s, ETO_CLIPPED, &device,
                text.c_str(), static_cast<UINT>(n), advances.data());
    SelectObject(memory_, oldFont);
}

}  // namespace quendar::win
