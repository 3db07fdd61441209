// The game's window on Windows: plain Win32 and GDI over the core's
// front-end contract. A window procedure hands keys, the pointer and timer
// ticks to `Game`, WM_PAINT paints the core's scene, and each end-of-game
// message is a small box of our own running a nested message loop, so the
// timers keep ticking beneath it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend.h"
#include "record.h"
#include "scene.h"

namespace quendar::win {

// Milliseconds on a steady clock, for the timers.
std::int64_t NowMs();

std::string Narrow(std::wstring_view text);

// Tells the player something: on standard output or error where they lead
// somewhere (a terminal, a pipe, a file), else in the console of whoever
// started the program, else in a box.
void Say(bool error, std::string_view text);

// A whole file's bytes; nothing if it cannot be read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// The recording to write or play back, if any, and the script behind
// QUENDAR_TEST_SCRIPT (tests only).
struct Options {
    std::optional<std::wstring> record;
    std::optional<std::wstring> play;
    std::optional<std::wstring> testScript;
};

class GameWindow final : private Toolkit {
public:
    explicit GameWindow(HINSTANCE instance, Options options);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow() override;

    // Creates and shows the window and runs its message loop. Closing the
    // window ends the process with status 0 from inside; a start-up failure
    // returns its status.
    int Run();

private:
    struct Box;
    class TestScript;

    // Toolkit
    void ShowMessage(std::string_view text) override;
    void HideCursor() override;
    std::uint32_t ClockSeed() override;
    void TimerSwitched(TimerId timer, bool enabled) override;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool Create();
    [[noreturn]] void Quit();
    void SetDpi(UINT dpi);
    SIZE FrameSize(UINT dpi) const;
    void RunDueTimers();
    void ArmTimer();
    void Sync();
    void Paint();
    void DrawLabel(const Layer& layer, const Rect& area);
    bool Pointer(UINT message, LPARAM lParam);
    void ActivateNewestBox();
    void ApplyTestScript();
    bool StartRecording();
    void RunPlayback();
    [[noreturn]] void PlaybackFailed(int status, std::string_view what);

    HINSTANCE instance_;
    Options options_;
    HWND hwnd_ = nullptr;
    std::int64_t start_ = NowMs();
    Game game_;
    TimerClock clock_;
    Pictures pictures_;
    std::array<Element, kElementCount> painted_{};  // as last invalidated

    UINT dpi_ = 96;
    int scale_ = 1;                     // device pixels a client pixel, a whole number
    std::vector<std::uint32_t> frame_;  // the client area, RGBA, one client pixel each
    HDC memory_ = nullptr;              // the device pixels, painted then copied
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    HFONT font_ = nullptr;  // the labels', at the current scale

    bool cursorHidden_ = false;
    std::vector<Box*> boxes_;  // the open message boxes, oldest first
    std::unique_ptr<TestScript> testScript_;

    // --record: the file, and the recorder that writes to it.
    HANDLE recording_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<Recorder> recorder_;
    std::string recordingError_;  // why it stopped, if it did
    // --play: every tick and input comes from the recording, none from the
    // window's own timers or the player.
    std::unique_ptr<Player> player_;
};

}  // namespace quendar::win
