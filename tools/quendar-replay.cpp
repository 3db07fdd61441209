// quendar-replay [FILE | - | --help | --version]: plays a script against the
// game on a virtual clock and prints its state after every command.
#include <csignal>
#include <string>

#include "command_line.h"
#include "files.h"
#include "replay.h"
#include "texts.h"

#ifdef _WIN32
constexpr quendar::System kSystem = quendar::System::Windows;
#else
constexpr quendar::System kSystem = quendar::System::Posix;
#endif

namespace {

using quendar::Exit;
using quendar::StatusOf;

// Says `text` on standard output, and whether it all went out.
int Print(const std::string& text) {
    auto out = quendar::StandardOutput();
    if (out->Write(text) && out->Close()) return StatusOf(Exit::Ok);
    quendar::WriteError("quendar-replay: " + quendar::says::CannotWriteOutput(out->Error()) + '\n');
    return StatusOf(Exit::WriteFailed);
}

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    // Past a file-size limit the write fails and is said, rather than the
    // signal ending the program with part of a line written.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    using Do = quendar::CommandLine::Do;
    quendar::CommandLine line = quendar::ReadCommandLine(
        quendar::Program::Replay, kSystem, quendar::Arguments(argc, argv));
    switch (line.what) {
        case Do::Help:
            return Print(quendar::HelpText(quendar::Program::Replay, kSystem,
                                           quendar::HelpLayout::Terminal));
        case Do::Version: return Print(quendar::VersionText("quendar-replay"));
        case Do::Refuse:
            quendar::WriteError("quendar-replay: " + line.text + '\n');
            return StatusOf(Exit::BadInput);
        default: break;
    }

    if (line.file == "-" && quendar::ConsoleOfItsOwn()) {
        // Started from the desktop, in a console of its own: nobody is there
        // to type a script, so say what the program is, and wait to close.
        Print(quendar::HelpText(quendar::Program::Replay, kSystem, quendar::HelpLayout::Terminal) +
              "\nThis program reads a script typed or piped in.\nPress Enter to close this window.\n");
        char any;
        quendar::OpenToRead("-", line.text)->Read(&any, 1);
        return StatusOf(Exit::Ok);
    }
    if (line.file == "-" && quendar::InputIsTerminal())
        quendar::WriteError("quendar-replay: reading a script from the terminal; end it with " +
                            std::string(kSystem == quendar::System::Windows ? "Ctrl-Z, Enter" : "Ctrl-D") +
                            " (see quendar-replay --help)\n");
    std::string error;
    const auto in = quendar::OpenToRead(line.file, error);
    if (!in) {
        quendar::WriteError("quendar-replay: " +
                            quendar::says::CannotRead(line.file, error) +
                            '\n');
        return StatusOf(Exit::BadInput);
    }
    quendar::BufferedSink out(quendar::StandardOutput());
    quendar::replay::Outcome outcome = quendar::replay::Run(*in, &out);
    // Whatever was printed goes out before what went wrong is said.
    if (!out.Close() && outcome.status != Exit::WriteFailed) {
        outcome.status = Exit::WriteFailed;
        outcome.error = quendar::says::CannotWriteOutput(out.Error());
    }
    if (outcome.status == Exit::WriteFailed)
        quendar::WriteError("quendar-replay: " + outcome.error + '\n');
    else if (outcome.status != Exit::Ok)
        quendar::WriteError("line " + std::to_string(outcome.line) + ": " + outcome.error + '\n');
    return StatusOf(outcome.status);
}
