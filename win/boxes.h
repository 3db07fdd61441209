// Message boxes of our own rather than MessageBoxW: that one disables its
// owner (and Wine then ignores a close request for the game), re-enables it
// when an inner box closes, and neither wraps a long word nor keeps within
// the screen. Ours nest while the game goes on beneath them, and wrap their
// text within the monitor's work area.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace quendar::win {

class GameWindow;

struct Box {
    GameWindow* game = nullptr;  // none for a box of its own, before any window
    std::wstring text;
    HWND hwnd = nullptr;
    HWND ok = nullptr;
    HFONT font = nullptr;
    RECT textRect{};
    bool done = false;

    Box() = default;
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
    ~Box();

    // The box, captioned with the application's title, centred on the work
    // area of the monitor `neighbour` is on and owned by `owner`; false if it
    // could not be made.
    bool Open(HINSTANCE instance, HWND owner, HWND neighbour, std::string_view message, UINT dpi);
};

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool RegisterBoxClass(HINSTANCE instance);

// A box on its own, for a message where there is no console to print it in
// and no game window (yet); returns once it is dismissed.
void ShowAlone(std::string_view message);

}  // namespace quendar::win
