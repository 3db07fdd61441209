// The real game beside the XCB floor on the same X server, turn about: the
// time from exec to the first painted frame, seen through X DAMAGE, and the
// CPU of each program plus the server's at rest and in flight; the game's
// peak memory.
//
// Usage: quendar-floor-probe [--results=FILE] --server-pid=PID
//            [--startup-runs=N] [--rounds=N] [--rest-seconds=S]
//            [--flight-seconds=S] GAME FLOOR
// Start-up is the median of --startup-runs fresh starts each. Each round
// starts each program afresh for a rest and again for a flight, the game
// first; every CPU figure is the median over the rounds.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "figures.h"
#include "x_watch.h"

namespace quendar::bench {
namespace {

struct Options {
    std::string results, programs[2];
    pid_t server = 0;
    int startupRuns = 7, rounds = 3;
    double restSeconds = 4, flightSeconds = 4;
};

const char* const kNames[2] = {"game", "floor"};

// A program started afresh, its first frame painted.
class Run {
public:
    Run(Display& x, const std::string& path) : x_(x) {
        x.PumpFor(0.05);  // what is still queued belongs to the last program
        x.Reset();
        exec_ = Now();
        pid_ = fork();
        if (pid_ < 0) Fail("fork failed");
        if (pid_ == 0) {
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        x.Pump(Now() + 10, [&] { return x.PaintTime() != 0; });
        int status = 0;
        if (x.PaintTime() == 0 || waitpid(pid_, &status, WNOHANG) == pid_)
            Fail(path + ": the window was not painted within 10 s");
    }
    ~Run() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    pid_t Pid() const { return pid_; }
    double StartUpMs() const { return (x_.PaintTime() - exec_) * 1000; }

private:
    Display& x_;
    pid_t pid_;
    double exec_;
};

struct Sample {
    double t, program, server;
    long frames;
};

Sample Take(const Display& x, pid_t program, pid_t server) {
    return {Now(), CpuSeconds(program), CpuSeconds(server), x.Frames()};
}

// CPU over a stretch of wall time, in seconds, summed over stretches.
struct Cost {
    double seconds = 0, program = 0, server = 0;
    long frames = 0;

    void Add(const Sample& a, const Sample& b) {
        seconds += b.t - a.t;
        program += b.program - a.program;
        server += b.server - a.server;
        frames += b.frames - a.frames;
    }
    double ProgramPct() const { return 100 * program / seconds; }
    double TotalPct() const { return 100 * (program + server) / seconds; }
    double Fps() const { return static_cast<double>(frames) / seconds; }
};

void Print(const char* what, const char* name, const Cost& c) {
    std::printf("  %-6s %-5s %.1f s: %.3f %% + X server %.3f %% = %.3f %% of a core, %.1f frames/s\n",
                what, name, c.seconds, c.ProgramPct(), 100 * c.server / c.seconds, c.TotalPct(),
                c.Fps());
}

// The skull wanders and the ball rests: 1 s after the first frame, then
// `seconds` of wall time, before the game's first flame falls.
Cost Rest(Display& x, const Options& o, int p, double& rss) {
    Run run(x, o.programs[p]);
    x.PumpFor(1.0);
    const Sample a = Take(x, run.Pid(), o.server);
    x.PumpFor(o.restSeconds);
    const Sample b = Take(x, run.Pid(), o.server);
    if (x.Box()) Fail(o.programs[p] + ": a message box opened while the ball rested");
    if (p == 0) rss = std::max(rss, PeakRssMiB(run.Pid()));
    Cost c;
    c.Add(a, b);
    return c;
}

// Launch after launch until `seconds` of flight have been seen. Left puts the
// game's ball back on the paddle, Return launches it; the floor's ball flies
// from the first Return on. Sampled every 100 ms from 100 ms after a launch;
// where a message box ends a flight, the last 300 ms before it are left out,
// as the box's own making falls in them. A launch under 40 frames a second
// did not take and is not counted.
Cost Flight(Display& x, const Options& o, int p, double& rss) {
    Run run(x, o.programs[p]);
    const xcb_window_t main = x.Main();
    x.PumpFor(1.0);
    Cost c;
    for (int launches = 0; c.seconds < o.flightSeconds; ++launches) {
        if (launches == 15) Fail(o.programs[p] + ": the ball would not fly");
        Press(main, {"Left", "Return"});
        x.PumpFor(0.1);
        std::vector<Sample> samples;
        const double end = Now() + o.flightSeconds - c.seconds;
        while (!x.Box() && Now() < end) {
            samples.push_back(Take(x, run.Pid(), o.server));
            x.Pump(std::min(end, Now() + 0.1), [&] { return x.Box().has_value(); });
        }
        if (!x.Box())
            samples.push_back(Take(x, run.Pid(), o.server));
        else if (samples.size() > 3)
            samples.resize(samples.size() - 3);
        if (samples.size() >= 2) {
            const Sample& a = samples.front();
            const Sample& b = samples.back();
            if (b.frames - a.frames >= 40 * (b.t - a.t)) c.Add(a, b);
        }
        for (int i = 0; i < 5 && x.Box(); ++i) {
            Press(*x.Box(), {"Return"});
            x.Pump(Now() + 2, [&] { return !x.Box().has_value(); });
        }
        if (x.Box()) Fail("a message box would not close");
    }
    if (p == 0) rss = std::max(rss, PeakRssMiB(run.Pid()));
    return c;
}

}  // namespace
}  // namespace quendar::bench

int main(int argc, char** argv) {
    using namespace quendar::bench;
    Options o;
    o.results = TakeResultsPath(argc, argv);
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* flag) {
            const std::string f = flag;
            return a.rfind(f, 0) == 0 ? std::optional<std::string>(a.substr(f.size()))
                                      : std::nullopt;
        };
        if (auto v = value("--server-pid="))
            o.server = std::stoi(*v);
        else if (auto v = value("--startup-runs="))
            o.startupRuns = std::stoi(*v);
        else if (auto v = value("--rounds="))
            o.rounds = std::max(1, std::stoi(*v));
        else if (auto v = value("--rest-seconds="))
            o.restSeconds = std::stod(*v);
        else if (auto v = value("--flight-seconds="))
            o.flightSeconds = std::stod(*v);
        else if (a.rfind("--", 0) == 0 || positional == 2)
            Fail("unknown argument " + a);
        else
            o.programs[positional++] = a;
    }
    if (positional != 2 || o.server <= 0)
        Fail("usage: quendar-floor-probe [options] --server-pid=PID GAME FLOOR");
    if (CpuSeconds(o.server) == 0) Fail("no X server with process id " + std::to_string(o.server));
    signal(SIGPIPE, SIG_IGN);
    Display x;

    std::vector<double> startUp[2];
    for (int i = 0; i < o.startupRuns; ++i)
        for (int p = 0; p < 2; ++p) {
            startUp[p].push_back(Run(x, o.programs[p]).StartUpMs());
            std::printf("start-up %2d %-5s painted after %6.1f ms\n", i + 1, kNames[p],
                        startUp[p].back());
        }

    std::vector<double> rest[2], restOwn[2], flight[2], flightOwn[2];
    double rss = 0;
    for (int round = 1; round <= o.rounds; ++round) {
        std::printf("round %d\n", round);
        for (int p = 0; p < 2; ++p) {
            const Cost c = Rest(x, o, p, rss);
            Print("rest", kNames[p], c);
            rest[p].push_back(c.TotalPct());
            restOwn[p].push_back(c.ProgramPct());
        }
        for (int p = 0; p < 2; ++p) {
            const Cost c = Flight(x, o, p, rss);
            Print("flight", kNames[p], c);
            flight[p].push_back(c.TotalPct());
            flightOwn[p].push_back(c.ProgramPct());
        }
    }

    for (int p = 0; p < 2; ++p) {
        const std::string prefix = std::string("x11.") + kNames[p];
        WriteFigure(o.results, prefix + ".startup_ms", Median(startUp[p]));
        WriteFigure(o.results, prefix + ".rest_pct", Median(rest[p]));
        WriteFigure(o.results, prefix + ".rest_own_pct", Median(restOwn[p]));
        WriteFigure(o.results, prefix + ".flight_pct", Median(flight[p]));
        WriteFigure(o.results, prefix + ".flight_own_pct", Median(flightOwn[p]));
    }
    WriteFigure(o.results, "x11.startup_ratio", Median(startUp[0]) / Median(startUp[1]));
    WriteFigure(o.results, "x11.rest_ratio", Median(rest[0]) / Median(rest[1]));
    WriteFigure(o.results, "x11.flight_ratio", Median(flight[0]) / Median(flight[1]));
    WriteFigure(o.results, "x11.game.peak_mib", rss);
    return 0;
}
