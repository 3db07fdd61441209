// The Windows side of the window tests: what only a program on the same
// Wine desktop can see or do. Built with the cross compiler, run under Wine.
//
//   window_probe start PROGRAM [ARGS...]
//       starts PROGRAM (its output is the probe's), waits up to 60 s for its
//       game window, and prints where it is, as `place` does. The program
//       runs on.
//   window_probe place
//       prints where the game window is, as shell assignments: its client
//       area on the screen (client_x, client_y, client_w, client_h), the
//       window with its frame (frame_l, frame_t, frame_r, frame_b), the work
//       area of its monitor (work_l, work_t, work_r, work_b) and the
//       window's density (dpi).
//   window_probe display WIDTH HEIGHT
//       changes the screen to WIDTH by HEIGHT pixels, as its settings do,
//       and says so (display=WIDTHxHEIGHT).
//   window_probe close
//       closes the game window as its close button does, and prints the
//       program's exit status once it has ended (status=N).
//   window_probe alone PROGRAM [ARGS...]
//       starts PROGRAM as the desktop starts a program, with no standard
//       handles and no console to attach to, and waits up to 60 s for a box;
//       prints its text between "text<<" and ">>text", the box's frame and
//       its monitor's work area, dismisses it with OK, and prints the
//       program's exit status.
//   window_probe console PROGRAM [ARGS...]
//       starts PROGRAM in a console of its own, as a double-click does, waits
//       up to 60 s for its console to show "Press Enter", prints the
//       console's text between "text<<" and ">>text", presses Enter in it,
//       and prints the program's exit status.
// Anything it cannot do: a line on standard error and status 1.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "window_probe: %s (error %lu)\n", what, GetLastError());
    std::exit(1);
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// The command line from argument `first` on, as Windows quotes it.
std::wstring CommandFrom(int first) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring line;
    for (int i = first; args && i < count; ++i) {
        if (!line.empty()) line += L' ';
        line += L'"';
        line += args[i];
        line += L'"';
    }
    LocalFree(args);
    return line;
}

// What the started program's standard handles are: the probe's own, none
// at all (as the desktop starts a program), or its console's.
enum class Handles { Ours, None, Console };

PROCESS_INFORMATION Start(int first, Handles handles, DWORD flags = 0) {
    std::wstring line = CommandFrom(first);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (handles != Handles::Console) startup.dwFlags = STARTF_USESTDHANDLES;
    if (handles == Handles::Ours) {
        for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
            SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, handles == Handles::Ours, flags,
                        nullptr, nullptr, &startup, &process))
        Fail("cannot start the program");
    return process;
}

// A visible top-level window of `windowClass`, waited for up to 60 s while
// `process` runs.
HWND Await(const wchar_t* windowClass, HANDLE process) {
    for (int i = 0; i < 1200; ++i) {
        if (HWND hwnd = FindWindowW(windowClass, nullptr); hwnd && IsWindowVisible(hwnd))
            return hwnd;
        if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0)
            Fail("the program ended first");
        Sleep(50);
    }
    Fail("no such window within 60 s");
}

void PrintPlace(const char* prefix, const RECT& r) {
    std::printf("%s_l=%ld %s_t=%ld %s_r=%ld %s_b=%ld\n", prefix, r.left, prefix, r.top, prefix,
                r.right, prefix, r.bottom);
}

void PrintWorkArea(HWND hwnd) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
        Fail("no monitor");
    PrintPlace("work", monitor.rcWork);
}

void PrintStatus(HANDLE process) {
    if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0)
        Fail("the program did not end within 60 s");
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    std::printf("status=%lu\n", status);
}

int PrintGame(HWND hwnd) {
    RECT client{}, frame{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    GetWindowRect(hwnd, &frame);
    std::printf("client_x=%ld client_y=%ld client_w=%ld client_h=%ld\n", origin.x, origin.y,
                client.right, client.bottom);
    PrintPlace("frame", frame);
    PrintWorkArea(hwnd);
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    const auto dpiOf = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    std::printf("dpi=%u\n", dpiOf ? dpiOf(hwnd) : 0u);
    return 0;
}

int Display(const char* width, const char* height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(std::atol(width));
    mode.dmPelsHeight = static_cast<DWORD>(std::atol(height));
    if (ChangeDisplaySettingsW(&mode, 0) != DISP_CHANGE_SUCCESSFUL)
        Fail("cannot change the screen");
    std::printf("display=%lux%lu\n", mode.dmPelsWidth, mode.dmPelsHeight);
    return 0;
}

int CloseGame() {
    const HWND hwnd = Await(L"QuendarWindow", nullptr);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) Fail("cannot open the game's process");
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    PrintStatus(process);
    return 0;
}

void PrintText(const std::wstring& text) {
    std::printf("text<<\n%s\n>>text\n", Narrow(text).c_str());
}

int Alone() {
    // No console of ours for the program to find as its parent's.
    FreeConsole();
    const PROCESS_INFORMATION program = Start(2, Handles::None, DETACHED_PROCESS);
    const HWND box = Await(L"QuendarBox", program.hProcess);
    // The words are a static control's, as in the system's own boxes.
    const HWND words = FindWindowExW(box, nullptr, L"Static", nullptr);
    if (!words) Fail("the box has no text");
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(words)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(words, text.data(), static_cast<int>(text.size()))));
    PrintText(text);
    RECT frame{};
    GetWindowRect(box, &frame);
    PrintPlace("frame", frame);
    PrintWorkArea(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    PrintStatus(program.hProcess);
    return 0;
}

// The console's text, a line a row, without the spaces that fill each row.
std::wstring ConsoleText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return {};
    std::wstring text;
    std::vector<wchar_t> row(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y}, &got);
        std::wstring line(row.data(), got);
        line.erase(line.find_last_not_of(L' ') + 1);
        text += line + L'\n';
    }
    return text;
}

// A console of the probe's making, left to the program alone before it
// starts: the probe keeps handles to it, to read it and type in it, without
// being one of the processes attached to it.
int InConsole() {
    FreeConsole();
    if (!AllocConsole()) Fail("cannot make a console");
    const auto open = [](const wchar_t* name) {
        const HANDLE handle =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) Fail("cannot open the console");
        return handle;
    };
    const HANDLE screen = open(L"CONOUT$"), keyboard = open(L"CONIN$");
    const PROCESS_INFORMATION program = Start(2, Handles::Console, CREATE_SUSPENDED);
    FreeConsole();
    ResumeThread(program.hThread);
    std::wstring text;
    for (int i = 0; i < 1200 && text.find(L"Press Enter") == std::wstring::npos; ++i) {
        Sleep(50);
        text = ConsoleText(screen);
        if (WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0) break;
    }
    PrintText(text);
    if (text.find(L"Press Enter") == std::wstring::npos) Fail("no \"Press Enter\" within 60 s");
    INPUT_RECORD enter[2]{};
    for (int i = 0; i < 2; ++i) {
        enter[i].EventType = KEY_EVENT;
        enter[i].Event.KeyEvent.bKeyDown = i == 0;
        enter[i].Event.KeyEvent.wRepeatCount = 1;
        enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(keyboard, enter, 2, &written) || written != 2)
        Fail("cannot press Enter");
    PrintStatus(program.hProcess);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    _setmode(_fileno(stdout), _O_BINARY);  // lines for a shell: \n, not \r\n
    int status = 2;
    if (what == "start" && argc > 2)
        status = PrintGame(Await(L"QuendarWindow", Start(2, Handles::Ours).hProcess));
    else if (what == "place" && argc == 2)
        status = PrintGame(Await(L"QuendarWindow", nullptr));
    else if (what == "display" && argc == 4)
        status = Display(argv[2], argv[3]);
    else if (what == "close" && argc == 2)
        status = CloseGame();
    else if (what == "alone" && argc > 2)
        status = Alone();
    else if (what == "console" && argc > 2)
        status = InConsole();
    else
        std::fprintf(stderr,
                     "usage: window_probe start|alone|console PROGRAM [ARGS...] | place | display "
                     "W H | close\n");
    std::fflush(stdout);
    return status;
}
