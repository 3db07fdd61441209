// Quendar for Windows: reads the command line and opens the game's window.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "about.h"
#include "game_window.h"
#include "layout.h"
#include "quendar_version.h"

namespace {

using quendar::win::Narrow;
using quendar::win::Say;

constexpr std::string_view kHelp = quendar::kGameHelp;

constexpr std::string_view kVersion =
    "quendar " QUENDAR_VERSION "\n"
    "Copyright (c) 2026 the Quendar developers\n"
    "Released under the MIT licence.\n";

// The argument as one printable line, however odd it is.
std::string Quoted(std::wstring_view argument) {
    std::string out = "'";
    for (const char c : Narrow(argument))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out + "'";
}

// Fills `options` from the command line, or gives the status to exit with
// after printing the help, the version or what is wrong.
std::optional<int> ReadCommandLine(int argc, wchar_t** argv, quendar::win::Options& options) {
    if (argc <= 1) return std::nullopt;
    const std::wstring_view first = argv[1];
    if (argc == 2 && first == L"--help") {
        Say(false, kHelp);
        return 0;
    }
    if (argc == 2 && first == L"--version") {
        Say(false, kVersion);
        return 0;
    }
    if (first == L"--record" || first == L"--play") {
        if (argc < 3 || argv[2][0] == L'\0') {
            Say(true, "quendar: " + Narrow(first) + " needs a file (see quendar --help)\n");
            return 2;
        }
        if (argc > 3) {
            Say(true,
                "quendar: unexpected argument " + Quoted(argv[3]) + " (see quendar --help)\n");
            return 2;
        }
        (first == L"--record" ? options.record : options.play) = std::wstring(argv[2]);
        return std::nullopt;
    }
    const bool known = first == L"--help" || first == L"--version";
    Say(true, "quendar: unexpected argument " + Quoted(known ? argv[2] : first) +
                  " (see quendar --help)\n");
    return 2;
}

// Per-monitor DPI awareness, as the manifest also declares. Where it is
// already set, or not to be had (Wine refuses it), the call fails, and that
// is no reason not to start.
void AskForPerMonitorDpi() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto setContext = reinterpret_cast<SetContextFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (setContext) setContext(reinterpret_cast<HANDLE>(-4));  // per monitor, version 2
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    quendar::win::Options options;
    if (const auto status = ReadCommandLine(__argc, __wargv, options)) return *status;
    if (const wchar_t* script = _wgetenv(L"QUENDAR_TEST_SCRIPT"); script && *script)
        options.testScript = std::wstring(script);

    AskForPerMonitorDpi();
    try {
        quendar::win::GameWindow window(instance, std::move(options));
        return window.Run();
    } catch (const std::exception& e) {
        Say(true, std::string("quendar: ") + e.what() + "\n");
        return 2;
    }
}
