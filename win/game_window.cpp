#include "game_window.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <variant>

#include "boxes.h"
#include "console.h"
#include "dpi.h"
#include "files.h"
#include "layout.h"
#include "test_script.h"

namespace quendar::win {

namespace {

constexpr wchar_t kWindowClass[] = L"QuendarWindow";

constexpr UINT_PTR kGameTimer = 1;    // the one Windows timer: when the session is next due
constexpr UINT_PTR kScriptTimer = 2;  // the test script's next lines
// Sent to itself: the newest box takes the keyboard back.
constexpr UINT kActivateBox = WM_APP + 1;

// Windows' keys that are the game's: virtual-key codes, as the game's own.
constexpr std::array<std::pair<WPARAM, Key>, 3> kKeyTable{{
    {VK_LEFT, Key::Left},
    {VK_RIGHT, Key::Right},
    {VK_RETURN, Key::Enter},
}};

std::optional<Key> GameKey(WPARAM virtualKey) {
    for (const auto& [vk, key] : kKeyTable)
        if (vk == virtualKey) return key;
    return std::nullopt;
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

HICON LoadMainIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

std::wstring Widen(std::string_view text) { return Widened(text); }

std::int64_t NowMs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart / frequency * 1000 + count.QuadPart % frequency * 1000 / frequency;
}

GameWindow::GameWindow(HINSTANCE instance, Recording recording,
                       std::optional<std::string> testScript)
    : instance_(instance),
      session_(static_cast<Platform&>(*this)),
      recording_(std::move(recording)),
      frame_(static_cast<std::size_t>(kClientRect.w) * kClientRect.h) {
    if (testScript) testScript_ = std::make_unique<TestScript>(*testScript);
}

GameWindow::~GameWindow() { FreeBitmap(); }

int GameWindow::Run() {
    // The 20 ms flight step needs a finer system tick than Windows' usual
    // 15.6 ms.
    timeBeginPeriod(1);
    if (!Create()) {
        Tell("cannot open the window");
        return StatusOf(Exit::NoDisplay);
    }
    session_.Start(std::move(recording_));
    painted_ = SceneOf(session_.game().Form());
    if (testScript_) RunTestScript();
    Settle();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Quit();
}

bool GameWindow::Create() {
    const int bigIcon = GetSystemMetrics(SM_CXICON), smallIcon = GetSystemMetrics(SM_CXSMICON);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance_;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.hIcon = LoadMainIcon(instance_, bigIcon);
    window.hIconSm = LoadMainIcon(instance_, smallIcon);
    window.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&window) || !RegisterBoxClass(instance_)) return false;

    const std::wstring caption = Widen(session_.Title());
    hwnd_ = CreateWindowExW(0, kWindowClass, caption.c_str(), kWindowStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, kClientRect.w, kClientRect.h, nullptr, nullptr, instance_,
                            this);
    if (!hwnd_) return false;
    FitToMonitor(DpiOf(hwnd_), nullptr);
    return true;
}

void GameWindow::Settle() {
    Invalidate();
    const std::optional<std::int64_t> due = session_.NextDue();
    if (!due) {
        KillTimer(hwnd_, kGameTimer);
        return;
    }
    const std::int64_t wait =
        std::clamp<std::int64_t>(*due - NowMs(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(hwnd_, kGameTimer, static_cast<UINT>(wait), nullptr);
}

void GameWindow::RunTestScript() {
    KillTimer(hwnd_, kScriptTimer);
    while (const TestScript::Line* line = testScript_->Next()) {
        if (const auto* wait = std::get_if<command::Advance>(&line->command)) {
            SetTimer(hwnd_, kScriptTimer,
                     static_cast<UINT>(std::clamp<std::int64_t>(wait->ms, USER_TIMER_MINIMUM,
                                                                USER_TIMER_MAXIMUM)),
                     nullptr);
            break;
        }
        if (!session_.Apply(line->command)) {
            Say(true, "quendar: " + TestScript::Where(line->number) + "not a line the game takes\n");
            ExitProcess(StatusOf(Exit::BadInput));
        }
    }
    Settle();
}

bool GameWindow::Pointer(UINT message, LPARAM lParam) {
    const int x = FloorDiv(GET_X_LPARAM(lParam), scale_);
    const int y = FloorDiv(GET_Y_LPARAM(lParam), scale_);
    const bool reached =
        message == WM_MOUSEMOVE ? session_.PointerMove(x, y) : session_.PointerDown(x, y);
    Settle();
    return reached;
}

LRESULT CALLBACK GameWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<GameWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<GameWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam)
                : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT GameWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kGameTimer) {
                session_.RunDue();
                Settle();
            }
            if (wParam == kScriptTimer && testScript_) RunTestScript();
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // With Alt held the game's keys still count; Alt+F4 and the
            // rest go on to Windows.
            if (const std::optional<Key> key = GameKey(wParam)) {
                session_.KeyDown(*key);
                Settle();
                return 0;
            }
            if (message == WM_KEYDOWN) return 0;
            break;
        case WM_SYSCOMMAND:
            // Alt or F10 alone would put the window in menu mode, where the
            // arrow keys work the system menu instead of the paddle. Alt+Space
            // still opens the menu.
            if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEMOVE: Pointer(message, lParam); return 0;
        case WM_SETCURSOR:
            if (cursorHidden_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_MOUSEACTIVATE:
            // A click on the game under a box leaves the keyboard with the
            // box. (Wine drops a close request while MA_NOACTIVATEANDEAT is
            // the answer.)
            if (!boxes_.empty() && LOWORD(lParam) == HTCLIENT) return MA_NOACTIVATE;
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && !boxes_.empty())
                PostMessageW(hwnd_, kActivateBox, 0, 0);
            break;
        case kActivateBox: ActivateNewestBox(); return 0;
        case WM_ERASEBKGND: return 1;  // every pixel is painted
        case WM_PAINT: Paint(); return 0;
        case 0x02E4: {  // WM_GETDPISCALEDSIZE: the size at a new density is our own
            const SIZE frame = FrameSize(ScaleOf(static_cast<UINT>(wParam)), static_cast<UINT>(wParam));
            *reinterpret_cast<SIZE*>(lParam) = frame;
            return TRUE;
        }
        case WM_DPICHANGED:
            FitToMonitor(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        // Moved to a monitor of another size, however it was moved (a drag,
        // the keyboard, another program): the scale that fits it, once the
        // window is put down. A change of the monitors refits it wherever it is.
        case WM_ENTERSIZEMOVE: moving_ = true; break;
        case WM_EXITSIZEMOVE:
            moving_ = false;
            Refit(false);
            break;
        case WM_WINDOWPOSCHANGED:
            if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOMOVE)) Refit(false);
            break;
        case WM_DISPLAYCHANGE: Refit(true); break;
        case WM_CLOSE:
        case WM_ENDSESSION:
            if (message == WM_ENDSESSION && !wParam) break;
            Quit();
        default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Ends the program at once, from however deep in nested boxes, with the
// session's status: nothing is asked. (Destroying the window and unwinding
// every box's loop instead took seconds per box under Wine with no window
// manager.)
void GameWindow::Quit() {
    for (const UINT_PTR timer : {kGameTimer, kScriptTimer}) KillTimer(hwnd_, timer);
    const int status = session_.Close();
    timeEndPeriod(1);
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
}

void GameWindow::HideCursor() {
    cursorHidden_ = true;
    POINT at;
    if (hwnd_ && GetCursorPos(&at) && WindowFromPoint(at) == hwnd_) SetCursor(nullptr);
}

std::uint32_t GameWindow::ClockSeed() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
    return static_cast<std::uint32_t>(ticks / 10000);  // milliseconds
}

void GameWindow::SetTitle(std::string_view title) {
    if (hwnd_) SetWindowTextW(hwnd_, Widen(title).c_str());
}

void GameWindow::Tell(std::string_view message) {
    Say(true, "quendar: " + std::string(message) + "\n");
}

}  // namespace quendar::win
