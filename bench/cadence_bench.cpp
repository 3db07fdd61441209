// The pace the player sees: the real game window, driven by its own Qt
// timers in a real X server, with every handler's return stamped. What each
// phase sets up and how each figure is taken: bench/README.md.
//
// Usage (with DISPLAY set): quendar-cadence [--results=FILE] [--runs=N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "figures.h"
#include "game_window.h"

namespace quendar::bench {
namespace {

constexpr int kPhaseMs = 10'000;

std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs the event loop for `ms`. A message box open at the end (the game
// ended) is closed so that the loop can return.
void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, [&loop] {
        // Only the newest box takes the close; the ones beneath it wait.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("QMessageBox") && widget->isVisible()) widget->close();
        loop.quit();
    });
    loop.exec();
}

struct Cadence {
    double ratio = 0;  // steps per second / nominal
    double p99Ms = 0;  // 99th percentile of the gaps
    double maxMs = 0;
    std::size_t steps = 0;
};

// Each timer's handler returns, by TimerId.
using Stamps = std::array<std::vector<qint64>, kTimerCount>;

Cadence Measure(const std::vector<qint64>& stampsNs, int intervalMs) {
    Cadence c;
    c.steps = stampsNs.size();
    if (stampsNs.size() < 3) return c;
    const double span = static_cast<double>(stampsNs.back() - stampsNs.front()) * 1e-9;
    c.ratio = static_cast<double>(stampsNs.size() - 1) / span / (1000.0 / intervalMs);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < stampsNs.size(); ++i)
        gaps.push_back(static_cast<double>(stampsNs[i] - stampsNs[i - 1]) * 1e-6);
    std::sort(gaps.begin(), gaps.end());
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(gaps.size())));
    c.p99Ms = gaps[std::max<std::size_t>(rank, 1) - 1];
    c.maxMs = gaps.back();
    return c;
}

void Show(const char* name, const Cadence& c, int intervalMs) {
    std::printf("  %-6s %4zu steps, %.4f x nominal %d/s, gap p99 %.2f ms, max %.2f ms\n", name,
                c.steps, c.ratio, 1000 / intervalMs, c.p99Ms, c.maxMs);
}

struct Run {
    Cadence ball, skull, flame;
    double cpuPct = 0;
};

// Waits until the window is on screen; false after 10 s.
bool AwaitExposed(QWidget& window, const QElapsedTimer& clock) {
    while (!(window.windowHandle() && window.windowHandle()->isExposed())) {
        if (clock.elapsed() > 10'000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// One ball phase and one flame phase; false if the game would not keep going.
bool RunPhases(GameWindow& window, Stamps& stamps, const QElapsedTimer& clock,
               Run& run) {
    TForm1& form = window.form();
    // A ball lost at a corner of the window (a wall turns it down while it is
    // in the paddle's band) spoils the phase, which is then run again.
    bool flew = false;
    for (int attempt = 0; attempt < 3 && !flew; ++attempt) {
        form.Timer5.SetEnabled(false);
        form.Timer4.SetEnabled(false);
        form.Board.Left = 0;
        form.Board.Top = LayoutOf(ElementId::Board).Top;
        form.Board.Width = form.ClientWidth;
        form.Panel2.Width = 375;
        form.RestBall();
        form.LaunchBall();
        window.sync();
        for (auto& s : stamps) s.clear();
        const double cpu0 = ProcessCpuSeconds();
        const qint64 wall0 = clock.nsecsElapsed();
        RunFor(kPhaseMs);
        const double cpu1 = ProcessCpuSeconds();
        const qint64 wall1 = clock.nsecsElapsed();
        flew = form.Timer1.Enabled();
        run.cpuPct = 100 * (cpu1 - cpu0) / (static_cast<double>(wall1 - wall0) * 1e-9);
        if (!flew) std::printf("  the ball was lost; the ball phase runs again\n");
    }
    if (!flew) return false;
    run.ball = Measure(stamps[IndexOf(TimerId::Timer1)], form.Timer1.Interval());
    run.skull = Measure(stamps[IndexOf(TimerId::Timer2)], form.Timer2.Interval());

    form.Timer1.SetEnabled(false);
    form.Board.Top = 100'000;
    form.Timer5.SetEnabled(true);
    form.Timer5Timer();
    window.sync();
    for (auto& s : stamps) s.clear();
    RunFor(kPhaseMs);
    if (!form.Timer4.Enabled()) return false;
    run.flame = Measure(stamps[IndexOf(TimerId::Timer4)], form.Timer4.Interval());
    return true;
}

}  // namespace
}  // namespace quendar::bench

int main(int argc, char** argv) {
    using namespace quendar;
    using namespace quendar::bench;
    const std::string results = TakeResultsPath(argc, argv);
    int runs = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
    QApplication app(argc, argv);

    GameWindow window;
    window.show();
    QElapsedTimer clock;
    clock.start();
    if (!AwaitExposed(window, clock)) {
        std::fprintf(stderr, "quendar-cadence: the window was not shown within 10 s\n");
        return 1;
    }
    RunFor(500);

    Stamps stamps;
    QObject::connect(&window, &GameWindow::timerFired, &window, [&](TimerId id) {
        stamps[IndexOf(id)].push_back(clock.nsecsElapsed());
    });

    const TForm1& form = window.form();
    std::vector<Run> all;
    for (int r = 1; r <= runs; ++r) {
        Run run;
        if (!RunPhases(window, stamps, clock, run)) {
            std::fprintf(stderr, "quendar-cadence: the ball or the flame stopped\n");
            return 1;
        }
        std::printf("run %d (load average %s):\n", r, LoadAverage().c_str());
        Show("ball", run.ball, form.Timer1.Interval());
        Show("skull", run.skull, form.Timer2.Interval());
        Show("flame", run.flame, form.Timer4.Interval());
        std::printf("  CPU while the ball flies: %.3f %% of one core\n", run.cpuPct);
        all.push_back(run);
    }

    const auto median = [&](auto field) {
        std::vector<double> v;
        for (const Run& run : all) v.push_back(field(run));
        return Median(v);
    };
    WriteFigure(results, "cadence.ball.ratio", median([](const Run& r) { return r.ball.ratio; }));
    WriteFigure(results, "cadence.ball.p99_ms", median([](const Run& r) { return r.ball.p99Ms; }));
    WriteFigure(results, "cadence.skull.ratio", median([](const Run& r) { return r.skull.ratio; }));
    WriteFigure(results, "cadence.skull.p99_ms",
                median([](const Run& r) { return r.skull.p99Ms; }));
    WriteFigure(results, "cadence.flame.ratio", median([](const Run& r) { return r.flame.ratio; }));
    WriteFigure(results, "cadence.flame.p99_ms",
                median([](const Run& r) { return r.flame.p99Ms; }));
    WriteFigure(results, "cpu.flight_inprocess_pct", median([](const Run& r) { return r.cpuPct; }));
    return 0;
}
