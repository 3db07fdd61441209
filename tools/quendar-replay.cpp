// quendar-replay [FILE]: plays a script against the game on a virtual clock.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "replay.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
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
