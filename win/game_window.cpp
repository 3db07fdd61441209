#include "game_window.h"

#include <fcntl.h>
#include <io.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <variant>

#include "layout.h"
#include "quendar_version.h"
#include "script.h"

namespace quendar::win {

namespace {

constexpr wchar_t kWindowClass[] = L"QuendarWindow";
constexpr wchar_t kBoxClass[] = L"QuendarBox";
// A fixed frame: no sizing border and no maximise button.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;

constexpr UINT_PTR kGameTimer = 1;    // the one Windows timer behind the game's five
constexpr UINT_PTR kScriptTimer = 2;  // the test script's next lines
constexpr UINT_PTR kPlayTimer = 3;    // the recording's next command
// Sent to itself: the newest box takes the keyboard back.
constexpr UINT kActivateBox = WM_APP + 1;

// A recording's faults end the program as they end quendar-replay.

constexpr int kWidth = kClientRect.w;
constexpr int kHeight = kClientRect.h;

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The per-monitor DPI functions arrived in Windows 10 (1607); looked up, so
// the program still starts on older systems at their one system DPI.
template <typename F>
F User32(const char* name) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT DpiOf(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(hwnd)) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The pictures are pixel art: a whole number of device pixels to a client
// pixel keeps each a square block. 1.5 rounds to 2, 1.25 to 1.
int ScaleOf(UINT dpi) {
    return std::max(1, static_cast<int>((dpi + 48) / 96));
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

// Where a window of `size` goes to be centred on the work area of the
// monitor that `neighbour` is on; one larger than the area goes to its top-left
// corner, title bar on screen.
POINT CentredOn(HWND neighbour, SIZE size) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(neighbour, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& area = info.rcWork;
    const LONG width = area.right - area.left, height = area.bottom - area.top;
    if (size.cx > width || size.cy > height) return {area.left, area.top};
    return {area.left + (width - size.cx) / 2, area.top + (height - size.cy) / 2};
}

int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

COLORREF ColorOf(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

HICON LoadMainIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    if (!ok) return std::nullopt;
    return bytes;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                        nullptr, nullptr);
    return narrow;
}

void Say(bool error, std::string_view text) {
    std::FILE* stream = error ? stderr : stdout;
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) || !std::freopen("CONOUT$", "w", stream)) {
            MessageBoxW(nullptr, Widen(text).c_str(), Widen(kWindowLayout.ApplicationTitle).c_str(),
                        MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
            return;
        }
    }
    // Bytes as they are, "\n" and all, as on every other system.
    _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

namespace {

// The system's own words for an error code, on one line.
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? Narrow(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
    return message;
}

}  // namespace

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

// ---- The test script ----

// QUENDAR_TEST_SCRIPT, for tests only: a script whose lines are carried out
// once the window exists, to set up a scene without playing up to it. Each
// line is one the game itself takes (Game::Apply: set, seed, random, key,
// mousedown, mousemove, tick), or `advance N`, which waits N ms of the live
// clock before the lines after it.
class GameWindow::TestScript {
public:
    explicit TestScript(const std::wstring& path) {
        const std::optional<std::string> text = ReadFileBytes(path);
        if (!text) throw std::runtime_error("QUENDAR_TEST_SCRIPT: cannot read the file");
        long number = 0;
        for (std::size_t at = 0; at < text->size();) {
            std::size_t end = text->find('\n', at);
            if (end == std::string::npos) end = text->size();
            const std::string_view line(text->data() + at, end - at);
            at = end + 1;
            ++number;
            if (line.size() > kMaxLineBytes) throw std::runtime_error(Where(number) + "too long");
            try {
                if (auto command = Parse(line)) commands_.push_back({std::move(*command), number});
            } catch (const BadInput& bad) {
                throw std::runtime_error(Where(number) + bad.what());
            }
        }
    }

    static std::string Where(long line) {
        return "QUENDAR_TEST_SCRIPT line " + std::to_string(line) + ": ";
    }

    struct Line {
        Command command;
        long number;
    };
    const Line* Next() { return next_ < commands_.size() ? &commands_[next_++] : nullptr; }

private:
    std::vector<Line> commands_;
    std::size_t next_ = 0;
};

void GameWindow::ApplyTestScript() {
    KillTimer(hwnd_, kScriptTimer);
    while (const TestScript::Line* line = testScript_->Next()) {
        if (const auto* wait = std::get_if<command::Advance>(&line->command)) {
            Sync();
            SetTimer(hwnd_, kScriptTimer,
                     static_cast<UINT>(std::clamp<std::int64_t>(wait->ms, USER_TIMER_MINIMUM,
                                                                USER_TIMER_MAXIMUM)),
                     nullptr);
            return;
        }
        if (!game_.Apply(line->command)) {
            Say(true,
                "quendar: " + TestScript::Where(line->number) + "not a line the game takes\n");
            ExitProcess(kBadInputStatus);
        }
    }
    Sync();
}

// ---- The window ----

GameWindow::GameWindow(HINSTANCE instance, Options options)
    : instance_(instance),
      options_(std::move(options)),
      game_(static_cast<Toolkit&>(*this)),
      clock_(game_.Form(), NowMs(), TimerClock::Late::Skip),
      frame_(static_cast<std::size_t>(kWidth) * kHeight) {
    if (options_.testScript) testScript_ = std::make_unique<TestScript>(*options_.testScript);
}

GameWindow::~GameWindow() {
    if (memory_) {
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (font_) DeleteObject(font_);
}

int GameWindow::Run() {
    if (options_.record && !StartRecording()) return kBadInputStatus;
    std::optional<std::string> recording;
    if (options_.play && !(recording = ReadFileBytes(*options_.play))) {
        Say(true, "quendar: cannot read " + Narrow(*options_.play) + ": " +
                      SystemMessage(GetLastError()) + "\n");
        return kBadInputStatus;
    }
    // The 20 ms flight step needs a finer system tick than Windows' usual
    // 15.6 ms.
    timeBeginPeriod(1);
    if (!Create()) {
        Say(true, "quendar: cannot open the window: " + SystemMessage(GetLastError()) + "\n");
        return 1;
    }
    game_.Create();
    for (const ElementId id : AllOf<ElementId>())
        painted_[IndexOf(id)] = game_.Form().ElementOf(id);
    if (recording) player_ = std::make_unique<Player>(game_, std::move(*recording));
    if (testScript_) ApplyTestScript();
    ArmTimer();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    if (player_) RunPlayback();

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
    WNDCLASSEXW box = window;
    box.lpfnWndProc = BoxProc;
    box.hIcon = box.hIconSm = nullptr;
    box.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    box.lpszClassName = kBoxClass;
    if (!RegisterClassExW(&window) || !RegisterClassExW(&box)) return false;

    const std::wstring caption = Widen(kWindowLayout.Caption);
    hwnd_ = CreateWindowExW(0, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            kWidth, kHeight, nullptr, nullptr, instance_, this);
    if (!hwnd_) return false;
    SetDpi(DpiOf(hwnd_));
    const SIZE frame = FrameSize(dpi_);
    const POINT at = CentredOn(hwnd_, frame);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

SIZE GameWindow::FrameSize(UINT dpi) const {
    const int scale = ScaleOf(dpi);
    const RECT frame = FrameOf({0, 0, kWidth * scale, kHeight * scale}, kStyle, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void GameWindow::SetDpi(UINT dpi) {
    dpi_ = dpi;
    const int scale = ScaleOf(dpi);
    if (scale == scale_ && memory_) return;
    scale_ = scale;
    if (memory_) {
        SelectObject(memory_, oldBitmap_);
        DeleteDC(memory_);
        DeleteObject(bitmap_);
        DeleteObject(font_);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth * scale;
    info.bmiHeader.biHeight = -kHeight * scale;  // top row first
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

// ---- Timers ----

void GameWindow::TimerSwitched(TimerId timer, bool enabled) {
    clock_.Switched(timer, enabled, NowMs());
    if (hwnd_) ArmTimer();
}

// Every game timer that is due runs, in the clock's order; a box one opens
// runs this again from its own loop.
void GameWindow::RunDueTimers() {
    for (;;) {
        const std::optional<TimerId> next = clock_.Next();
        const std::int64_t now = NowMs();
        // Windows may wake a millisecond early.
        if (!next || clock_.DueAt(*next) > now + 1) break;
        clock_.Fired(*next, now);
        game_.Tick(*next);
        Sync();
    }
    ArmTimer();
}

void GameWindow::ArmTimer() {
    const std::optional<TimerId> next = clock_.Next();
    if (!next || player_) {
        KillTimer(hwnd_, kGameTimer);
        return;
    }
    const std::int64_t wait = std::clamp<std::int64_t>(clock_.DueAt(*next) - NowMs(),
                                                       USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(hwnd_, kGameTimer, static_cast<UINT>(wait), nullptr);
}

// ---- Painting ----

// Marks for repainting where an element was and where it is now.
void GameWindow::Sync() {
    const auto invalidate = [this](const Element& e) {
        const Rect r = Rect{e.Left, e.Top, e.Width, e.Height}.Intersect(kClientRect);
        if (r.Empty()) return;
        const RECT device{r.x * scale_, r.y * scale_, (r.x + r.w) * scale_, (r.y + r.h) * scale_};
        InvalidateRect(hwnd_, &device, FALSE);
    };
    for (const ElementId id : AllOf<ElementId>()) {
        const Element& now = game_.Form().ElementOf(id);
        Element& was = painted_[IndexOf(id)];
        if (now == was) continue;
        invalidate(was);
        invalidate(now);
        was = now;
    }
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
        const Scene scene = SceneOf(game_.Form());
        Compose(scene, pictures_, area, frame_.data());
        // Each client pixel a square block of device pixels; the DIB's
        // words are B, G, R in memory.
        GdiFlush();
        const std::size_t stride = static_cast<std::size_t>(kWidth) * s;
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* in = frame_.data() + static_cast<std::size_t>(y) * kWidth;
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

// ---- Input ----

bool GameWindow::Pointer(UINT message, LPARAM lParam) {
    const int x = FloorDiv(GET_X_LPARAM(lParam), scale_);
    const int y = FloorDiv(GET_Y_LPARAM(lParam), scale_);
    const bool reached =
        message == WM_MOUSEMOVE ? game_.PointerMove(x, y) : game_.PointerDown(x, y);
    Sync();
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
            if (wParam == kGameTimer) RunDueTimers();
            if (wParam == kScriptTimer && testScript_) ApplyTestScript();
            if (wParam == kPlayTimer && player_) RunPlayback();
            return 0;
        case WM_KEYDOWN:
            // While a recording plays, only it moves the game.
            if (player_) return 0;
            game_.KeyDown(KeyOf(static_cast<unsigned>(wParam)));
            Sync();
            return 0;
        case WM_SYSKEYDOWN:
            // With Alt held the game's keys still count; Alt+F4 and the
            // rest go on to Windows.
            if (KeyOf(static_cast<unsigned>(wParam)) == Key::Other) break;
            if (player_) return 0;
            game_.KeyDown(KeyOf(static_cast<unsigned>(wParam)));
            Sync();
            return 0;
        case WM_SYSCOMMAND:
            // Alt or F10 alone would put the window in menu mode, where the
            // arrow keys work the system menu instead of the paddle. Alt+Space
            // still opens the menu.
            if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) return 0;
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEMOVE:
            if (!player_) Pointer(message, lParam);
            return 0;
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
        case 0x02E4: {  // WM_GETDPISCALEDSIZE: the size at a new DPI is our own
            const SIZE frame = FrameSize(static_cast<UINT>(wParam));
            *reinterpret_cast<SIZE*>(lParam) = frame;
            return TRUE;
        }
        case WM_DPICHANGED: {
            SetDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            const SIZE frame = FrameSize(dpi_);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, frame.cx, frame.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
        case WM_ENDSESSION:
            if (message == WM_ENDSESSION && !wParam) break;
            Quit();
        default: break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// Ends the program at once, from however deep in nested boxes: nothing is
// asked or saved. (Destroying the window and unwinding every box's loop
// instead took seconds per box under Wine with no window manager.)
void GameWindow::Quit() {
    for (const UINT_PTR timer : {kGameTimer, kScriptTimer, kPlayTimer}) KillTimer(hwnd_, timer);
    UINT status = 0;
    if (recorder_) {
        recorder_->Finish();
        CloseHandle(recording_);
        if (!recordingError_.empty()) {
            Say(true, recordingError_);
            status = 1;
        }
    }
    timeEndPeriod(1);
    std::fflush(nullptr);
    ExitProcess(status);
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

// ---- Message boxes ----

// A box of our own rather than MessageBoxW: that one disables its owner (and
// Wine then ignores a close request for the game), re-enables it when an
// inner box closes, and is too narrow for a window manager to show the
// caption.
struct GameWindow::Box {
    GameWindow* game;
    HWND hwnd = nullptr;
    HWND ok = nullptr;
    HFONT font = nullptr;
    bool done = false;

    ~Box() {
        if (hwnd) DestroyWindow(hwnd);
        if (font) DeleteObject(font);
    }
};

LRESULT CALLBACK GameWindow::BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!box) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        // While a recording plays, its boxes close when it says so.
        case WM_COMMAND:
            if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && !box->game->player_)
                box->done = true;
            return 0;
        case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_CLOSE:
            if (!box->game->player_) box->done = true;
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && box->ok) SetFocus(box->ok);
            return 0;
        case WM_SETCURSOR:
            // The box's controls ask here first.
            if (box->game->cursorHidden_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The game window was activated (by the window manager, say) under a box:
// the newest box takes the keyboard back.
void GameWindow::ActivateNewestBox() {
    if (!boxes_.empty() && GetActiveWindow() == hwnd_) SetActiveWindow(boxes_.back()->hwnd);
}

// A box centred on the screen, captioned with the application's title, with
// the text and an OK button; it returns once dismissed. Its own loop keeps
// the game's timers running, and a box opened meanwhile goes over it. Only
// the newest takes input; the game window takes none from the player while
// any is open (the game sees to that) yet can always be closed.
void GameWindow::ShowMessage(std::string_view text) {
    // The scene as it froze, painted before the box opens.
    Sync();
    UpdateWindow(hwnd_);

    Box box{this};
    const UINT dpi = dpi_;
    const NONCLIENTMETRICSW metrics = MetricsFor(dpi);
    box.font = CreateFontIndirectW(&metrics.lfMessageFont);
    const std::wstring message = Widen(text);
    const std::wstring caption = Widen(kWindowLayout.ApplicationTitle);

    // Measured: the text, and room for a window manager to show the caption
    // in a bold title font beside its buttons.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, box.font);
    RECT textRect{0, 0, 0, 0};
    DrawTextW(dc, message.c_str(), -1, &textRect, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    LOGFONTW titleFont = metrics.lfCaptionFont;
    titleFont.lfWeight = FW_BOLD;
    titleFont.lfHeight += MulDiv(titleFont.lfHeight < 0 ? -2 : 2, dpi, 96);  // 2 pixels larger
    HFONT title = CreateFontIndirectW(&titleFont);
    SelectObject(dc, title);
    SIZE captionSize{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &captionSize);
    SelectObject(dc, old);
    DeleteObject(title);
    ReleaseDC(nullptr, dc);

    const auto px = [dpi](int at96) { return MulDiv(at96, static_cast<int>(dpi), 96); };
    const int margin = px(12), buttonWidth = px(75), buttonHeight = px(23);
    // Window managers draw captions in fonts of their own, often larger, beside
    // up to four buttons about as wide as the title bar is high.
    const int captionRoom = static_cast<int>(
        captionSize.cx * 5 / 4 + 4 * (metrics.iCaptionHeight + px(10)) + 2 * tm.tmHeight);
    const int width =
        std::max<int>({textRect.right + 2 * margin, buttonWidth + 2 * margin, captionRoom});
    const int height = static_cast<int>(margin + textRect.bottom + margin + buttonHeight + margin);
    const RECT frame = FrameOf({0, 0, width, height}, kBoxStyle, kBoxExStyle, dpi);
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    const POINT at = CentredOn(hwnd_, size);

    // Each box is owned by the one before, so it stays above it.
    HWND owner = boxes_.empty() ? hwnd_ : boxes_.back()->hwnd;
    box.hwnd = CreateWindowExW(kBoxExStyle, kBoxClass, caption.c_str(), kBoxStyle, at.x, at.y,
                               size.cx, size.cy, owner, nullptr, instance_, &box);
    if (!box.hwnd) return;  // no box to show: the ending goes on
    HWND label = CreateWindowExW(
        0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin,
        margin, width - 2 * margin, textRect.bottom, box.hwnd, nullptr, instance_, nullptr);
    box.ok =
        CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                        (width - buttonWidth) / 2, height - margin - buttonHeight, buttonWidth,
                        buttonHeight, box.hwnd, reinterpret_cast<HMENU>(IDOK), instance_, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);
    SendMessageW(box.ok, WM_SETFONT, reinterpret_cast<WPARAM>(box.font), FALSE);

    if (!boxes_.empty()) EnableWindow(boxes_.back()->hwnd, FALSE);
    boxes_.push_back(&box);
    ShowWindow(box.hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(box.hwnd);
    SetFocus(box.ok);

    MSG msg;
    while (!box.done) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(box.hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    boxes_.pop_back();
    // The keyboard goes back to the box beneath, or to the game, before this
    // one goes.
    HWND next = boxes_.empty() ? hwnd_ : boxes_.back()->hwnd;
    EnableWindow(next, TRUE);
    SetActiveWindow(next);
}

// ---- Recording and playing back ----

// To a new file only: a recording never overwrites one.
bool GameWindow::StartRecording() {
    const std::string name = Narrow(*options_.record);
    recording_ = CreateFileW(options_.record->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (recording_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            Say(true, "quendar: " + name + " already exists; record to a new file\n");
        else
            Say(true, "quendar: cannot create " + name + ": " + SystemMessage(error) + "\n");
        return false;
    }
    // Handed whole lines; each write goes straight to the system, so a game
    // that is killed leaves every line written so far.
    const auto write = [this, name](std::string_view text) {
        while (!text.empty()) {
            DWORD written = 0;
            if (!WriteFile(recording_, text.data(), static_cast<DWORD>(text.size()), &written,
                           nullptr) ||
                written == 0) {
                recordingError_ = "quendar: cannot write to " + name + ": " +
                                  SystemMessage(GetLastError()) + "; the recording stops there\n";
                return false;
            }
            text.remove_prefix(written);
        }
        return true;
    };
    recorder_ = std::make_unique<Recorder>(
        game_, [this] { return NowMs() - start_; }, write, QUENDAR_VERSION);
    game_.SetObserver(recorder_.get());
    return true;
}

// Runs every command of the recording that is due, and sets the timer for
// the next. A command that opens a box runs the ones after it from the box's
// loop, through here again; a dismiss ends that loop, so nothing more runs
// until it has returned.
void GameWindow::RunPlayback() {
    for (;;) {
        const std::optional<std::int64_t> at = player_->NextAt();
        if (!at) {
            KillTimer(hwnd_, kPlayTimer);
            const std::wstring title = Widen(kWindowLayout.Caption) + L" (end of the recording)";
            SetWindowTextW(hwnd_, title.c_str());
            return;
        }
        const std::int64_t wait = start_ + *at - NowMs();
        if (wait > 0) {
            SetTimer(hwnd_, kPlayTimer,
                     static_cast<UINT>(
                         std::clamp<std::int64_t>(wait, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)),
                     nullptr);
            return;
        }
        // Should this command open a box, the box's loop runs the next ones.
        SetTimer(hwnd_, kPlayTimer, USER_TIMER_MINIMUM, nullptr);
        bool dismissed = false;
        try {
            player_->RunNext([this, &dismissed] {
                dismissed = true;
                boxes_.back()->done = true;
            });
        } catch (const BadInput& e) {
            PlaybackFailed(kBadInputStatus, e.what());
        } catch (const Mismatch& e) {
            PlaybackFailed(kMismatchStatus, e.what());
        }
        Sync();
        if (dismissed) return;
    }
}

void GameWindow::PlaybackFailed(int status, std::string_view what) {
    KillTimer(hwnd_, kPlayTimer);
    Say(true, "quendar: " + Narrow(*options_.play) + " line " + std::to_string(player_->Line()) +
                  ": " + std::string(what) + "\n");
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace quendar::win
