// The benchmarks' figures as plain "name value" lines, one figure a line, so
// that scripts/bench.sh can put every figure next to its target without a
// JSON parser.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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

// Shows the usual console table and records the median of every repeated
// benchmark: its real time per iteration in nanoseconds as "<name>.ns", and
// each of its counters as "<name>.<counter>".
class MedianRecorder : public benchmark::ConsoleReporter {
public:
    explicit MedianRecorder(std::string path)
        : ConsoleReporter(OO_Tabular), path_(std::move(path)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed_ = true;
                continue;
            }
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            WriteFigure(
                path_, name + ".ns",
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
            for (const auto& [counter, value] : run.counters)
                WriteFigure(path_, name + "." + counter, value.value);
        }
    }

    bool Failed() const { return failed_; }

private:
    std::string path_;
    bool failed_ = false;
};

}  // namespace quendar::bench
