// What the bare programs the game is measured against share: the two
// pictures they move, painted by the core exactly as the game shows them, and
// the moves themselves, at the game's rates.
#pragma once

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "scene.h"

namespace quendar::bench {

// The game's client area.
inline constexpr int kWidth = kWindowLayout.ClientWidth, kHeight = kWindowLayout.ClientHeight;
inline constexpr std::uint32_t kSilver = 0xFFC0C0C0;  // 0xAARRGGBB

// A picture with its background, opaque 0xAARRGGBB words, row after row.
struct Tile {
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
};

// The skull scaled to 79 x 79 in its 79 x 80 box, and the 7 x 7 ball, each
// on the window's silver.
struct Tiles {
    Tile skull, ball;
};

inline Tiles MakeTiles() {
    constexpr Rect kSkull{0, 0, 79, 80}, kBall{100, 0, 7, 7};
    Scene scene;
    auto add = [&](LayerKind kind, Rect clip, PictureId picture, Rect place) {
        Layer& l = scene.layers[scene.count++];
        l.kind = kind;
        l.clip = clip;
        l.color = kWindowLayout.Color;
        l.picture = picture;
        l.place = place;
    };
    add(LayerKind::Fill, kSkull, PictureId::None, {});
    add(LayerKind::Picture, kSkull, PictureId::Skull, {0, 0, 79, 79});
    add(LayerKind::Fill, kBall, PictureId::None, {});
    add(LayerKind::Picture, kBall, PictureId::Ball, kBall);
    std::vector<std::uint32_t> client(static_cast<std::size_t>(kWidth) * kHeight);
    Compose(scene, Pictures(), kClientRect, client.data());

    auto cut = [&](Rect r) {
        Tile t{r.w, r.h, {}};
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const std::uint32_t rgba = client[static_cast<std::size_t>(y) * kWidth + x];
                t.pixels.push_back(0xFF000000 | (rgba & 0xFF) << 16 | (rgba & 0xFF00) | (rgba >> 16 & 0xFF));
            }
        return t;
    };
    return {cut(kSkull), cut(kBall)};
}

// The skull's walk: 2 pixels a step along its band, back and forth.
struct SkullWalk {
    int x = 58, y = 62, dx = 2;

    void Step() {
        if (x + dx < 50 || x + dx > kWidth - 50 - 79) dx = -dx;
        x += dx;
    }
};

// The ball's flight: 5 pixels a step, turned at the edges of the lower part
// of the window, where it never meets the skull's band.
struct BallFlight {
    int x = 58, y = 355, dx = 4, dy = -3;

    void Step() {
        if (x + dx < 0 || x + dx + 7 > kWidth) dx = -dx;
        if (y + dy < 150 || y + dy + 7 > 380) dy = -dy;
        x += dx;
        y += dy;
    }
};

// A timer that wakes the poll loop every `ms` milliseconds, or never.
class Ticker {
public:
    Ticker() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~Ticker() { close(fd_); }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void Start(int ms) {
        itimerspec spec{};
        spec.it_interval.tv_nsec = spec.it_value.tv_nsec = ms * 1'000'000L;
        timerfd_settime(fd_, 0, &spec, nullptr);
        running_ = true;
    }
    bool Running() const { return running_; }
    int Fd() const { return fd_; }
    // Whether it fired since the last call; a late wake counts once.
    bool Fired() {
        std::uint64_t n = 0;
        return read(fd_, &n, sizeof n) == sizeof n && n > 0;
    }

private:
    int fd_;
    bool running_ = false;
};

}  // namespace quendar::bench
