// long-recording HOURS FILE [SEED]: writes FILE, a new file, a recording of a
// game left alone for HOURS hours.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "left_alone.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: long-recording HOURS FILE [SEED]\n");
        return 2;
    }
    std::string error;
    bool exists = false;
    auto out = quendar::CreateNew(argv[2], error, exists);
    if (!out) {
        std::fprintf(stderr, "long-recording: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    const auto seed = argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1u;
    return quendar::testing::LeftAlone(seed).Record(std::atof(argv[1]), std::move(out));
}
