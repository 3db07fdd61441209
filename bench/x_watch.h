// Watching a program from outside through its X server: its windows and
// frames (X DAMAGE), its CPU and memory (/proc), keys typed into it (xdotool).
// Shared by the probes that time the real game.
#pragma once

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace quendar::bench {

inline double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Says why on standard error, under the program's name, and ends it.
[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::exit(1);
}

// CPU time of every thread of `pid` so far, in seconds.
inline double CpuSeconds(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    double total = 0;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(dir + "/" + e->d_name + "/schedstat");
        unsigned long long ns = 0;
        if (f >> ns) total += static_cast<double>(ns) * 1e-9;
    }
    closedir(d);
    return total;
}

// Peak resident set size of `pid`, in MiB.
inline double PeakRssMiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Runs xdotool with `args` and waits for it.
inline void Xdotool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = "xdotool";
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        Fail("cannot run xdotool");
    int status = 0;
    waitpid(pid, &status, 0);
}

// Top-level windows as they come, each watched with DAMAGE from its creation,
// before anything can be drawn into it. The first one mapped is the program's
// main window; any other mapped one is a message box.
class Display {
public:
    Display() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) Fail("cannot open the X display (is DISPLAY set?)");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!ext || !ext->present) Fail("the X server has no DAMAGE extension");
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    ~Display() { xcb_disconnect(c_); }

    // Forgets all windows; the next one mapped is the game's.
    void Reset() {
        created_.clear();
        mapped_.clear();
        main_ = 0;
        mapTime_ = paintTime_ = 0;
        frames_ = 0;
    }

    // Handles X events until `deadline` (seconds, monotonic) or until `stop`
    // holds, whichever comes first.
    template <typename Stop>
    void Pump(double deadline, Stop stop) {
        for (;;) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                Handle(ev);
                free(ev);
            }
            if (xcb_connection_has_error(c_)) Fail("lost the X connection");
            if (stop()) return;
            const double left = deadline - Now();
            if (left <= 0) return;
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&p, 1, std::max(1, static_cast<int>(left * 1000)));
        }
    }
    void PumpFor(double seconds) {
        Pump(Now() + seconds, [] { return false; });
    }

    xcb_window_t Main() const { return main_; }
    double MapTime() const { return mapTime_; }
    double PaintTime() const { return paintTime_; }
    long Frames() const { return frames_; }
    // A window of the game's other than its main one (a message box) is shown.
    std::optional<xcb_window_t> Box() const {
        for (xcb_window_t w : mapped_)
            if (w != main_) return w;
        return std::nullopt;
    }

private:
    void Handle(const xcb_generic_event_t* ev) {
        const std::uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(ev);
            if (e->parent != root_) return;
            // Watch it before it can be drawn into.
            const xcb_damage_damage_t d = xcb_generate_id(c_);
            xcb_damage_create(c_, d, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c_);
            created_[e->window] = d;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
            if (!created_.count(e->window)) return;
            mapped_.insert(e->window);
            if (main_ == 0) {
                main_ = e->window;
                mapTime_ = Now();
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            mapped_.erase(reinterpret_cast<const xcb_unmap_notify_event_t*>(ev)->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
            mapped_.erase(e->window);
            created_.erase(e->window);  // the server frees its damage with it
        } else if (type == damageEvent_) {
            const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(ev);
            if (e->drawable == main_ && main_ != 0) {
                if (paintTime_ == 0) paintTime_ = Now();
                ++frames_;
            }
            // Clear it, so that the next drawing is reported again.
            xcb_damage_subtract(c_, e->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c_);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::uint8_t damageEvent_;
    std::map<xcb_window_t, xcb_damage_damage_t> created_;
    std::set<xcb_window_t> mapped_;
    xcb_window_t main_ = 0;
    double mapTime_ = 0, paintTime_ = 0;
    long frames_ = 0;
};

// Focuses `w` and types `keys`.
inline void Press(xcb_window_t w, std::initializer_list<const char*> keys) {
    std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(w), "key"};
    for (const char* k : keys) args.emplace_back(k);
    Xdotool(args);
}

}  // namespace quendar::bench
