// Files in memory, for tests: a source that reads a string (a few bytes at a
// time, or failing part-way, if asked) and a sink that writes one (filling
// up part-way, if asked).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files.h"

namespace quendar::testing {

class StringSource final : public ByteSource {
public:
    explicit StringSource(std::string text, std::size_t chunk = 1 << 16,
                          std::size_t failAt = std::string::npos)
        : text_(std::move(text)), chunk_(chunk), failAt_(failAt) {}

    std::ptrdiff_t Read(char* into, std::size_t size) override {
        if (at_ >= failAt_) return -1;
        const std::size_t n =
            std::min({size, chunk_, text_.size() - at_, failAt_ - std::min(failAt_, at_)});
        std::copy_n(text_.data() + at_, n, into);
        at_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    bool Rewind() override {
        at_ = 0;
        return true;
    }
    std::string Error() const override { return "Input/output error"; }

private:
    std::string text_;
    std::size_t chunk_;
    std::size_t failAt_;
    std::size_t at_ = 0;
};

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& text, std::size_t room = std::string::npos)
        : text_(text), room_(room) {}

    bool Write(std::string_view bytes) override {
        const std::size_t fits = std::min(bytes.size(), room_ - std::min(room_, text_.size()));
        text_.append(bytes.substr(0, fits));
        return fits == bytes.size();
    }
    bool Truncate(std::uint64_t size) override {
        text_.resize(std::min<std::size_t>(text_.size(), size));
        return true;
    }
    bool Close() override { return true; }
    std::string Error() const override { return "No space left on device"; }

private:
    std::string& text_;
    std::size_t room_;
};

}  // namespace quendar::testing
