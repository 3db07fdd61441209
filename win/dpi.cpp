#include "dpi.h"

#include <algorithm>

#include "game_window.h"
#include "layout.h"
#include "scene.h"

namespace quendar::win {

namespace {

template <typename F>
F User32(const char* name) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

}  // namespace

void AskForPerMonitorDpi() {
    // Where it is already set, or not to be had (Wine refuses it), the call
    // fails, and that is no reason not to start.
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    if (const auto setContext = User32<SetContextFn>("SetProcessDpiAwarenessContext"))
        setContext(reinterpret_cast<HANDLE>(-4));  // per monitor, version 2
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT DpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(hwnd)) return dpi;
    return SystemDpi();
}

RECT FrameOf(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32<AdjustFn>("AdjustWindowRectExForDpi");
    if (!adjustForDpi || !adjustForDpi(&client, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

NONCLIENTMETRICSW MetricsFor(UINT dpi) {
    using SpiForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto spiForDpi = User32<SpiForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!spiForDpi || !spiForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

namespace {
RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    return info.rcWork;
}
}  // namespace

RECT WorkAreaNear(HWND neighbour) {
    return WorkAreaOf(neighbour ? MonitorFromWindow(neighbour, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

RECT WorkAreaOf(const RECT& place) {
    return WorkAreaOf(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST));
}

POINT CentredIn(const RECT& area, SIZE size) {
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    if (size.cx > width || size.cy > height) return {area.left, area.top};
    return {area.left + (width - size.cx) / 2, area.top + (height - size.cy) / 2};
}

POINT WithinArea(const RECT& area, POINT at, SIZE size) {
    // The right and bottom edges first, so that the title bar stays on
    // screen when the window is larger than the area.
    at.x = std::max(area.left, std::min(at.x, area.right - size.cx));
    at.y = std::max(area.top, std::min(at.y, area.bottom - size.cy));
    return at;
}

int ScaleOf(UINT dpi) {
    return std::max(1, static_cast<int>((dpi + 48) / 96));
}

SIZE GameWindow::FrameSize(int scale, UINT dpi) const {
    const RECT frame = FrameOf({0, 0, kClientRect.w * scale, kClientRect.h * scale}, kWindowStyle, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// The scale for the monitor the window is on (or is about to be on:
// `suggested`, as Windows puts it at a new density): the density's own,
// or the largest below it whose window fits the work area, 1 at the least.
// The window is centred on the work area when first placed; after that it
// stays where it is, moved only as far as it takes to be all on the work
// area (not while the player drags it: it stays under the pointer).
void GameWindow::FitToMonitor(UINT dpi, const RECT* suggested) {
    RECT place{};
    if (suggested)
        place = *suggested;
    else
        GetWindowRect(hwnd_, &place);
    const RECT area = WorkAreaOf(place);
    int scale = ScaleOf(dpi);
    while (scale > 1) {
        const SIZE frame = FrameSize(scale, dpi);
        if (frame.cx <= area.right - area.left && frame.cy <= area.bottom - area.top) break;
        --scale;
    }
    dpi_ = dpi;
    SetScale(scale);
    const SIZE frame = FrameSize(scale, dpi);
    const POINT corner{place.left, place.top};
    const POINT at = !suggested ? CentredIn(area, frame)
                     : moving_  ? corner
                                : WithinArea(area, corner, frame);
    // Known before the window moves, which tells Refit so.
    const RECT fitted{at.x, at.y, at.x + frame.cx, at.y + frame.cy};
    monitor_ = MonitorFromRect(&fitted, MONITOR_DEFAULTTONEAREST);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window went to another monitor, or its monitor changed: the scale that
// fits where it is now.
void GameWindow::Refit(bool evenOnTheSameMonitor) {
    if (!monitor_ || moving_ || IsIconic(hwnd_)) return;
    if (!evenOnTheSameMonitor && MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST) == monitor_)
        return;
    RECT place{};
    GetWindowRect(hwnd_, &place);
    FitToMonitor(DpiOf(hwnd_), &place);
}

}  // namespace quendar::win
