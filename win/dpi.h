// Densities and monitors. The game is pixel art drawn at a whole number of
// device pixels to a client pixel: the largest that fits the work area of
// the monitor the window is on, for that monitor's density. The per-monitor
// functions arrived in Windows 10 (1607); they are looked up, so the program
// still starts on older systems at their one system density.
#pragma once

#include <windows.h>

namespace quendar::win {

// The game window's fixed frame: no sizing border and no maximise button.
inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Per-monitor awareness, as the manifest also declares.
void AskForPerMonitorDpi();
UINT DpiOf(HWND hwnd);
UINT SystemDpi();
// The window rectangle around `client` for a style, at a density.
RECT FrameOf(RECT client, DWORD style, DWORD exStyle, UINT dpi);
NONCLIENTMETRICSW MetricsFor(UINT dpi);
// The work area of the monitor `neighbour` is on (the primary one for none).
RECT WorkAreaNear(HWND neighbour);
RECT WorkAreaOf(const RECT& place);
// Where a window of `size` goes centred in `area`; one larger than the area
// goes to its top-left corner, title bar on screen.
POINT CentredIn(const RECT& area, SIZE size);
// Where a window of `size` at `at` goes to be all in `area`: moved no
// further than it must, and to the top-left corner if it is larger.
POINT WithinArea(const RECT& area, POINT at, SIZE size);
// The scale a density asks for: 1.5 rounds to 2, 1.25 to 1.
int ScaleOf(UINT dpi);

}  // namespace quendar::win
