// A Google Benchmark reporter that also writes the figures of repeated
// benchmarks for scripts/bench.sh.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "figures.h"

namespace quendar::bench {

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
