// The benchmarks' figures as plain "name value" lines, one figure a line, so
// that scripts/bench.sh can put every figure next to its target without a
// JSON parser.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quendar::bench {

// Appends one figure to `path` (nothing when `path` is empty).
inline void WriteFigure(const std::string& path, const std::string& name, double value) {
    if (path.empty()) return;
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%s %.6g\n", name.c_str(), value);
        std::fclose(f);
    }
}

// The median of `v` (not empty).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
