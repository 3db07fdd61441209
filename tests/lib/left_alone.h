// A game left alone, recorded: every box dismissed a moment after it opens,
// as a live window would have recorded it, on a virtual clock. Hours of it
// take a moment, for the tests and benchmarks that need a long recording.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "files.h"
#include "platform.h"
#include "session.h"

namespace quendar::testing {

class LeftAlone final : public Platform {
public:
    explicit LeftAlone(std::uint32_t seed) : seed_(seed) {}

    // Records `hours` of the game to `out`; the session's exit status.
    int Record(double hours, std::unique_ptr<ByteSink> out) {
        Recording recording;
        recording.kind = Recording::Kind::Write;
        recording.out = std::move(out);
        recording.file = "left alone";
        session_.Start(std::move(recording));
        RunUntil(static_cast<std::int64_t>(hours * 3'600'000));
        return session_.Close();
    }

private:
    void RunUntil(std::int64_t end) {
        while (const auto due = session_.NextDue()) {
            if (*due > end) break;
            now_ = std::max(now_, *due);
            session_.RunDue();
        }
        now_ = std::max(now_, end);
    }

    // The player reads the box for a moment; the game goes on beneath.
    void ShowMessage(std::string_view) override { RunUntil(now_ + 700); }
    void CloseNewestBox() override {}
    void HideCursor() override {}
    std::int64_t Now() override { return now_; }
    std::uint32_t ClockSeed() override { return seed_; }
    void SetTitle(std::string_view) override {}
    void Tell(std::string_view message) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }

    std::uint32_t seed_;
    std::int64_t now_ = 0;
    Session session_{*this};
};

}  // namespace quendar::testing
