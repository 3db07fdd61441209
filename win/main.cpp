// Quendar for Windows: reads the command line and opens the game's window.
#include <optional>
#include <stdexcept>
#include <string>

#include "command_line.h"
#include "console.h"
#include "dpi.h"
#include "files.h"
#include "game_window.h"
#include "session.h"
#include "texts.h"

// Settles requests that need no game first: help, version and a refused command line each go
// through Say and return a status before any window is made. Otherwise the opened recording and
// optional test script move into a GameWindow, whose Run takes over.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using quendar::CommandLine;
    using quendar::win::Say;
    using Do = CommandLine::Do;
    constexpr auto kGame = quendar::Program::Game;
    constexpr auto kWindows = quendar::System::Windows;
    const CommandLine line = quendar::ReadCommandLine(kGame, kWindows, quendar::Arguments(0, nullptr));
    switch (line.what) {
        case Do::Help:
            // HasConsole is asked first so that the text is laid out for the place Say will then
            // use.
            Say(false, quendar::HelpText(kGame, kWindows,
                                         quendar::win::HasConsole(false) ? quendar::HelpLayout::Terminal
                                                                         : quendar::HelpLayout::Box));
            return 0;
        case Do::Version: Say(false, quendar::VersionText("quendar")); return 0;
        case Do::Refuse:
            Say(true, "quendar: " + line.text + "\n");
            return quendar::StatusOf(quendar::Exit::BadInput);
        default: break;
    }
    // Comes before the first window, error boxes included, since awareness has to be set before
    // windows exist.
    quendar::win::AskForPerMonitorDpi();
    quendar::Opened opened = quendar::Open(line);
    if (opened.status != 0) {
        Say(true, "quendar: " + opened.message + "\n");
        return opened.status;
    }
    std::optional<std::string> testScript = quendar::Environment("QUENDAR_TEST_SCRIPT");
    // A variable set to nothing counts as unset, so no TestScript is built.
    if (testScript && testScript->empty()) testScript.reset();
    try {
        quendar::win::GameWindow window(instance, std::move(opened.recording), std::move(testScript));
        // Returns only when the window could not be created; otherwise Quit ends the process
        // inside Run.
        return window.Run();
    } catch (const std::exception& e) {
        Say(true, std::string("quendar: ") + e.what() + "\n");
        return quendar::StatusOf(quendar::Exit::BadInput);
    }
}
