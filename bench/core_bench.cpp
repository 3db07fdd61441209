// What the game's logic costs: one flight step, and the replay's event loop
// in virtual game time per wall second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "form.h"
#include "left_alone.h"
#include "memory_files.h"
#include "replay.h"
#include "results.h"
#include "rng.h"

namespace quendar::bench {
namespace {

// Message boxes are dismissed at once and nothing is drawn.
class QuietServices final : public Services {
public:
    void ShowMessage(std::string_view) override {}
    void Randomize() override { rng_.Seed(1); }
    std::int32_t Random(std::int32_t range) override { return rng_.Next(range); }
    void SetScreenCursor(int) override {}
    void TimerSwitched(TimerId, bool) override {}

private:
    Rng rng_;
};

// A paddle as wide as the window catches every ball, so a flight ends only
// when the skull's life runs out; the next game is launched at once.
void BM_Timer1Timer(benchmark::State& state) {
    QuietServices toolkit;
    TForm1 form(toolkit);
    form.FormCreate();
    form.Board.Left = 0;
    form.Board.Width = form.ClientWidth;
    form.LaunchBall();

    std::int64_t wins = 0;
    for (auto _ : state) {
        form.Timer1Timer();
        if (!form.Timer1.Enabled()) {
            ++wins;
            form.LaunchBall();
        }
        benchmark::DoNotOptimize(form.Ball);
    }
    state.counters["wins"] = static_cast<double>(wins);
}
BENCHMARK(BM_Timer1Timer)->Repetitions(10)->ReportAggregatesOnly(true);

constexpr std::int64_t kMinute = 60'000;  // virtual milliseconds
constexpr double kHour = 3'600'000;

// A game that keeps going while every timer works: the ball flies, the skull
// wanders and is hit, and a flame is released and falls every ten seconds.
// A paddle as wide as the window catches nearly every ball; a life bar of odd
// width loses 10 pixels a hit and so never reaches exactly 0; a flame whose
// bottom edge lies 1000 pixels above its top reaches the paddle's band only
// after 12.5 s of falling, and the next release takes it back up after 10 s.
void Relaunch(TForm1& form) {
    form.Board.Left = 0;
    form.Board.Width = form.ClientWidth;
    form.Panel2.Width = 375;
    form.Image2.Height = -1000;
    form.RestBall();
    form.LaunchBall();
}

// The wide paddle still loses a ball turned downward at a side wall while it
// is in the paddle's band (about once in 90 virtual minutes); the ball is then
// put back and launched again within the same virtual second.
void BM_ReplayAdvance(benchmark::State& state) {
    replay::Engine engine;
    TForm1& form = engine.Form();
    Relaunch(form);

    std::int64_t relaunches = 0;
    for (auto _ : state) {
        for (std::int64_t s = 0; s < kMinute; s += 1000) {
            engine.Advance(1000);
            if (!form.Timer1.Enabled()) {
                ++relaunches;
                Relaunch(form);
            }
        }
    }
    state.counters["virtual_h_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMinute / kHour, benchmark::Counter::kIsRate);
    state.counters["relaunches"] = static_cast<double>(relaunches);
}
BENCHMARK(BM_ReplayAdvance)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The check a recording gets before it is shown: an hour of a game left
// alone, run whole through the replay's engine, printing nothing.
void BM_CheckHourRecording(benchmark::State& state) {
    std::string file;
    testing::LeftAlone(7).Record(1, std::make_unique<testing::StringSink>(file));
    for (auto _ : state) {
        testing::StringSource in(file);
        const replay::Outcome outcome = replay::Check(in);
        if (outcome.status != Exit::Ok) state.SkipWithError(outcome.error.c_str());
    }
    state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_CheckHourRecording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quendar::bench

int main(int argc, char** argv) {
    const std::string results = quendar::bench::TakeResultsPath(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    quendar::bench::MedianRecorder reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
