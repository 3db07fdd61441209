// Watches the real game binary from outside, through the X server it runs on
// (X DAMAGE for frames, /proc for CPU and memory, xdotool for keys): start-up,
// CPU at rest and in flight, peak memory. How each is taken: bench/README.md.
//
// Usage: quendar-window-probe [--results=FILE] [--reference=PROGRAM]
//            [--startup-runs=N] [--rest-runs=N] [--rest-seconds=S]
//            [--flight-seconds=S] GAME
// Start-up is the median of --startup-runs fresh starts, the CPU at rest the
// median of --rest-runs; the flights come in two rounds of half the flight
// time. A reference program, if given, is started, left at rest and flown turn
// about with the game, and its figures are named "reference.*".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "x_watch.h"

namespace quendar::bench {
namespace {

struct Game {
    pid_t pid;
    double execTime;
};

Game Launch(Display& x, const std::string& path) {
    // Drain what is queued, so that only the new process's windows count.
    x.PumpFor(0.05);
    x.Reset();
    const double t = Now();
    const pid_t pid = fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return {pid, t};
}

void Stop(const Game& g) {
    kill(g.pid, SIGTERM);
    int status = 0;
    waitpid(g.pid, &status, 0);
}

bool Exited(const Game& g) {
    int status = 0;
    return waitpid(g.pid, &status, WNOHANG) == g.pid;
}

// Waits until the game's window has been painted; false after 10 s.
bool AwaitFirstPaint(Display& x, const Game& g) {
    x.Pump(Now() + 10, [&] { return x.PaintTime() != 0; });
    return x.PaintTime() != 0 && !Exited(g);
}

struct Sample {
    double t, cpu;
    long frames;
};

struct Options {
    std::string results;
    std::string game;
    std::string reference;  // measured turn about with the game, if given
    int startupRuns = 10;
    int restRuns = 3;
    double restSeconds = 8;
    double flightSeconds = 10;
};

struct StartUpTimes {
    double shownMs, paintedMs;
};

StartUpTimes StartUp(Display& x, const std::string& program) {
    const Game g = Launch(x, program);
    if (!AwaitFirstPaint(x, g)) Fail(program + ": the window was not painted within 10 s");
    const StartUpTimes t{(x.MapTime() - g.execTime) * 1000, (x.PaintTime() - g.execTime) * 1000};
    Stop(g);
    return t;
}

// At rest: the skull wanders, the ball lies on the paddle. A fresh start for
// each run; the rest ends before the first flame falls, 10 s after start.
// Returns the CPU time over wall time, in percent, and the peak RSS.
std::pair<double, double> Rest(Display& x, const Options& o, const std::string& program) {
    const Game g = Launch(x, program);
    if (!AwaitFirstPaint(x, g)) Fail(program + ": the window was not painted within 10 s");
    x.PumpFor(1.0);  // let start-up settle
    const Sample r0{Now(), CpuSeconds(g.pid), x.Frames()};
    x.PumpFor(o.restSeconds);
    const Sample r1{Now(), CpuSeconds(g.pid), x.Frames()};
    if (x.Box()) Fail("a message box opened while the ball rested");
    const double pct = 100 * (r1.cpu - r0.cpu) / (r1.t - r0.t);
    const double fps = static_cast<double>(r1.frames - r0.frames) / (r1.t - r0.t);
    const double rss = PeakRssMiB(g.pid);
    Stop(g);
    std::printf("  rest %.1f s, CPU %.3f %%, %.1f frames/s, peak RSS %.1f MiB\n", r1.t - r0.t, pct,
                fps, rss);
    return {pct, rss};
}

struct Flight {
    double seconds = 0, cpu = 0;
    long frames = 0;
    int launches = 0, rejected = 0;
    double rss = 0;

    void Add(const Flight& f) {
        seconds += f.seconds;
        cpu += f.cpu;
        frames += f.frames;
        launches += f.launches;
        rejected += f.rejected;
        rss = std::max(rss, f.rss);
    }
};

// One fresh start, then launch after launch until `seconds` of flight have
// been seen. Left puts the ball back on the paddle (it may lie below the
// window after a loss), Enter launches. CPU is sampled every 100 ms from
// 100 ms after the launch until a message box ends the flight; the last
// 300 ms before the box are left out, as the box's own creation falls in them.
Flight Flights(Display& x, const std::string& program, double seconds) {
    const Game g = Launch(x, program);
    if (!AwaitFirstPaint(x, g)) Fail(program + ": the window was not painted within 10 s");
    const xcb_window_t main = x.Main();
    x.PumpFor(1.0);  // let start-up settle

    Flight f;
    while (f.seconds < seconds && f.launches < 30) {
        ++f.launches;
        Press(main, {"Left", "Return"});
        x.PumpFor(0.1);
        std::vector<Sample> samples;
        const double giveUp = Now() + 20;
        while (!x.Box() && Now() < giveUp) {
            samples.push_back({Now(), CpuSeconds(g.pid), x.Frames()});
            x.Pump(Now() + 0.1, [&] { return x.Box().has_value(); });
        }
        if (x.Box() && samples.size() > 3) samples.resize(samples.size() - 3);
        if (samples.size() >= 2) {
            const Sample& a = samples.front();
            const Sample& b = samples.back();
            const double fps = static_cast<double>(b.frames - a.frames) / (b.t - a.t);
            if (fps >= 40) {
                f.seconds += b.t - a.t;
                f.cpu += b.cpu - a.cpu;
                f.frames += b.frames - a.frames;
            } else {
                ++f.rejected;  // the launch did not take
            }
        }
        // Dismiss every box (a flame may open a second one over the first).
        for (int i = 0; i < 5 && x.Box(); ++i) {
            Press(*x.Box(), {"Return"});
            x.Pump(Now() + 2, [&] { return !x.Box().has_value(); });
        }
        if (x.Box()) Fail("a message box would not close");
    }
    f.rss = PeakRssMiB(g.pid);
    Stop(g);
    if (f.seconds <= 0) Fail(program + ": the ball never flew");
    std::printf("  flight %.1f s over %d launches (%d not taken), CPU %.3f %%, %.1f frames/s\n",
                f.seconds, f.launches, f.rejected, 100 * f.cpu / f.seconds,
                static_cast<double>(f.frames) / f.seconds);
    return f;
}

}  // namespace
}  // namespace quendar::bench

int main(int argc, char** argv) {
    using namespace quendar::bench;
    Options o;
    o.results = TakeResultsPath(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--startup-runs=", 0) == 0)
            o.startupRuns = std::stoi(a.substr(15));
        else if (a.rfind("--rest-runs=", 0) == 0)
            o.restRuns = std::stoi(a.substr(12));
        else if (a.rfind("--rest-seconds=", 0) == 0)
            o.restSeconds = std::stod(a.substr(15));
        else if (a.rfind("--flight-seconds=", 0) == 0)
            o.flightSeconds = std::stod(a.substr(17));
        else if (a.rfind("--reference=", 0) == 0)
            o.reference = a.substr(12);
        else if (a.rfind("--", 0) == 0)
            Fail("unknown option " + a);
        else
            o.game = a;
    }
    if (o.game.empty()) Fail("usage: quendar-window-probe [options] GAME");
    signal(SIGPIPE, SIG_IGN);
    Display x;

    // The game and the reference take turns, so that both meet the same
    // weather on a shared machine.
    std::vector<std::string> programs = {o.game};
    if (!o.reference.empty()) programs.push_back(o.reference);
    const char* prefixes[] = {"", "reference."};

    std::vector<StartUpTimes> startUps[2];
    for (int i = 0; i < o.startupRuns; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            startUps[p].push_back(StartUp(x, programs[p]));
            std::printf("start-up %2d %-9s shown after %6.1f ms, painted after %6.1f ms\n", i + 1,
                        p ? "reference" : "game", startUps[p].back().shownMs,
                        startUps[p].back().paintedMs);
        }
    }
    std::vector<double> rest[2];
    double rss[2] = {0, 0};
    for (int i = 0; i < o.restRuns; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::printf("%s:\n", p ? "reference" : "game");
            const auto [pct, peak] = Rest(x, o, programs[p]);
            rest[p].push_back(pct);
            rss[p] = std::max(rss[p], peak);
        }
    }
    // Flights in two rounds each, turn about.
    Flight flight[2];
    for (int round = 0; round < 2; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::printf("%s:\n", p ? "reference" : "game");
            flight[p].Add(Flights(x, programs[p], o.flightSeconds / 2));
        }
    }

    for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::string prefix = prefixes[p];
        if (!startUps[p].empty()) {
            std::vector<double> shown, painted;
            for (const StartUpTimes& t : startUps[p]) {
                shown.push_back(t.shownMs);
                painted.push_back(t.paintedMs);
            }
            WriteFigure(o.results, prefix + "startup.shown_ms", Median(shown));
            WriteFigure(o.results, prefix + "startup.painted_ms", Median(painted));
        }
        if (!rest[p].empty()) WriteFigure(o.results, prefix + "cpu.rest_pct", Median(rest[p]));
        const Flight& f = flight[p];
        WriteFigure(o.results, prefix + "cpu.flight_pct", 100 * f.cpu / f.seconds);
        WriteFigure(o.results, prefix + "cpu.flight_fps",
                    static_cast<double>(f.frames) / f.seconds);
        WriteFigure(o.results, prefix + "cpu.flight_s", f.seconds);
        WriteFigure(o.results, prefix + "rss.peak_mib", std::max(rss[p], f.rss));
    }
    return 0;
}
