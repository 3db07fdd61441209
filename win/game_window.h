// The game's window on Windows: plain Win32 and GDI over the core's session.
// A window procedure passes keys and the pointer in, one Windows timer runs
// the session when it is due, WM_PAINT paints the core's scene, and each
// end-of-game message is a small box of our own running a nested message
// loop, so the game goes on beneath it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "scene.h"
#include "session.h"

namespace quendar::win {

// Milliseconds on a steady clock, for the session.
std::int64_t NowMs();

std::wstring Widen(std::string_view text);

struct Box;
class TestScript;

class GameWindow final : private Platform {
public:
    // `testScript`: QUENDAR_TEST_SCRIPT's file, for tests only.
    GameWindow(HINSTANCE instance, Recording recording, std::optional<std::string> testScript);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow() override;

    // Creates and shows the window and runs its message loop. Closing the
    // window ends the process from inside with the session's status; a
    // start-up failure returns its status.
    int Run();

private:
    // Platform
    void ShowMessage(std::string_view text) override;
    void CloseNewestBox() override;
    void HideCursor() override;
    std::int64_t Now() override { return NowMs(); }
    std::uint32_t ClockSeed() override;
    void SetTitle(std::string_view title) override;
    void Tell(std::string_view message) override;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool Create();
    [[noreturn]] void Quit();
    // After every event the session took: paint what changed, and wake when
    // it is next due.
    void Settle();
    bool Pointer(UINT message, LPARAM lParam);
    void ActivateNewestBox();
    void RunTestScript();

    // painting.cpp
    void SetScale(int scale);
    void Invalidate();
    void Paint();
    void DrawLabel(const Layer& layer, const Rect& area);
    void FreeBitmap();

    // dpi.cpp: the scale that fits the monitor the window is on.
    void FitToMonitor(UINT dpi, const RECT* suggested);
    void Refit(bool evenOnTheSameMonitor);
    SIZE FrameSize(int scale, UINT dpi) const;

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    Session session_;
    Recording recording_;
    std::unique_ptr<TestScript> testScript_;
    Pictures pictures_;
    Scene painted_;  // as last invalidated

    UINT dpi_ = 96;
    HMONITOR monitor_ = nullptr;        // the one the window was last fitted to
    bool moving_ = false;               // the player is dragging it
    int scale_ = 1;                     // device pixels a client pixel, a whole number
    std::vector<std::uint32_t> frame_;  // the client area, RGBA, one client pixel each
    HDC memory_ = nullptr;              // the device pixels, painted then copied
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HFONT font_ = nullptr;  // the labels', at the current scale

    bool cursorHidden_ = false;
    std::vector<Box*> boxes_;  // the open message boxes, oldest first

    friend LRESULT CALLBACK BoxProc(HWND, UINT, WPARAM, LPARAM);
};

}  // namespace quendar::win
