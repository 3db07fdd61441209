// quendar-replay [FILE | --help | --version]: plays a script against the game on a virtual clock.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "replay.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace {

// --help and --version, alone; any other argument keeps its old meaning.
bool AnswersHelpOrVersion(int argc, char** argv) {
    if (argc != 2) return false;
    const std::string_view argument = argv[1];
    if (argument == "--help")
        std::cout << "Usage: quendar-replay [FILE]\n"
                     "\n"
                     "Plays a script of commands against the game on a virtual clock, read\n"
                     "from FILE or, without one, from standard input, and prints the game's\n"
                     "state as one line of JSON after start-up and after every command.\n"
                     "A recording made by quendar --record is such a script; it checks\n"
                     "itself as it goes.\n"
                     "A bad line stops it with exit status 2, a check that does not hold\n"
                     "with status 3. See quendar-replay(6) for the script language and\n"
                     "the output.\n"
                     "\n"
                     "  --help     print this text and exit\n"
                     "  --version  print the version and exit\n";
    else if (argument == "--version")
        std::cout << "quendar-replay " QUENDAR_VERSION "\n"
                     "Copyright (c) 2026 the Quendar developers\n"
                     "Released under the MIT licence.\n";
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Bytes in and out, as everywhere else: in text mode a Ctrl-Z would end
    // the script, "\r\n" would be folded, and every "\n" written would
    // become "\r\n".
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    if (AnswersHelpOrVersion(argc, argv)) return 0;
    if (argc > 2) {
        std::cerr << "usage: quendar-replay [FILE]\n";
        return 2;
    }
    if (argc == 1) return quendar::replay::Run(std::cin, std::cout, std::cerr);

    const char* path = argv[1];
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::cerr << "quendar-replay: cannot read '" << path << "': is a directory\n";
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "quendar-replay: cannot open '" << path << "': "
                  << std::generic_category().message(errno) << '\n';
        return 2;
    }
    return quendar::replay::Run(file, std::cout, std::cerr);
}
