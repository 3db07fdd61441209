// The benchmarks' figures as plain "name value" lines, one figure a line, so
// that scripts/bench.sh can put every figure next to its target without a
// JSON parser.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

namespace quendar::bench {

// Appends one figure to `path` (nothing when `path` is empty).
inline void WriteFigure(const std::string& path, const std::string& name, double value) {
    if (path.empty()) return;
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s %.6g\n", name.c_str(), value);
        std::fclose(f);
    }
}

// Takes "--results=FILE" out of the arguments and returns FILE.
inline std::string TakeResultsPath(int& argc, char** argv) {
    constexpr const char* kFlag = "--results=";
    std::string path;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0)
            path = argv[i] + std::strlen(kFlag);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

}  // namespace quendar::bench
