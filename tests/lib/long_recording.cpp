// long-recording HOURS FILE [SEED]: writes FILE, a recording of a game left
// alone for HOURS hours, every box dismissed a moment after it opens, as a
// live window would have recorded it. For the tests and benchmarks that need
// a long recording without hours of play.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files.h"
#include "platform.h"
#include "session.h"

namespace {

class Alone final : public quendar::Platform {
public:
    explicit Alone(std::uint32_t seed) : seed_(seed) {}

    quendar::Session session{*this};
    std::int64_t now = 0;

    void ShowMessage(std::string_view) override {
        // The player reads the box for a moment; the game goes on beneath.
        const std::int64_t until = now + 700;
        while (const auto due = session.NextDue()) {
            if (*due > until) break;
            now = std::max(now, *due);
            session.RunDue();
        }
        now = std::max(now, until);
    }
    void CloseNewestBox() override {}
    void HideCursor() override {}
    std::int64_t Now() override { return now; }
    std::uint32_t ClockSeed() override { return seed_; }
    void SetTitle(std::string_view) override {}
    void Tell(std::string_view message) override {
        std::fprintf(stderr, "long-recording: %.*s\n", static_cast<int>(message.size()),
                     message.data());
    }

private:
    std::uint32_t seed_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: long-recording HOURS FILE [SEED]\n");
        return 2;
    }
    const double hours = std::atof(argv[1]);
    std::string error;
    bool exists = false;
    quendar::Recording recording;
    recording.kind = quendar::Recording::Kind::Write;
    recording.out = quendar::CreateNew(argv[2], error, exists);
    recording.file = argv[2];
    if (!recording.out) {
        std::fprintf(stderr, "long-recording: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    Alone alone(argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1);
    alone.session.Start(std::move(recording));
    const auto end = static_cast<std::int64_t>(hours * 3'600'000);
    while (const auto due = alone.session.NextDue()) {
        if (*due > end) break;
        alone.now = std::max(alone.now, *due);
        alone.session.RunDue();
    }
    alone.now = end;
    return alone.session.Close();
}
