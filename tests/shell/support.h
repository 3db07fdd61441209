// Small helpers shared by the window's tests.
#pragma once

#include <QImage>
#include <algorithm>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include "game_window.h"
#include "game.h"

namespace quendar::test {

// The rightmost column, in logical pixels, where `widget`'s text shows ink
// when drawn as a label draws it but unclipped, at `ratio` device pixels per
// logical one: measured from the fonts installed, not from their metrics.
inline int TextInkRight(const QWidget& widget, const QString& text, int ratio) {
    QImage image(QSize(400, 20) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(widget.font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 400, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         text);
    }
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) right = std::max(right, x);
    return right < 0 ? -1 : right / ratio;
}

inline QRect RectOf(const Element& e) {
    return QRect(e.Left, e.Top, e.Width, e.Height);
}

// Stops the timers that run from start to exit, so that a scene set up by a
// test holds still while events are processed.
inline void Freeze(GameWindow& window, std::initializer_list<TimerId> timers = {
                                              TimerId::Timer2, TimerId::Timer3, TimerId::Timer5}) {
    for (const TimerId id : timers) window.form().TimerOf(id).SetEnabled(false);
}

// Puts the flame just above the paddle, so that its next step lands on it.
inline void DropFlameOnPaddle(TForm1& form) {
    form.Image2.Left = form.Board.Left;
    form.Image2.Top = form.Board.Top - form.Image2.Height;
    form.Image2.Visible = true;
    form.Timer4.SetEnabled(true);
}

// Puts the ball below the window and launches it: its first step loses it.
inline void LoseBall(TForm1& form) {
    form.Ball.Left = 150;
    form.Ball.Top = form.ClientHeight + 8;
    form.LaunchBall();
}

// Puts the ball inside the skull's box with one hit left: its first step wins.
inline void WinGame(TForm1& form) {
    form.Panel2.Width = kLifePerHit;
    form.Ball.Left = form.Image1.Left + 30;
    form.Ball.Top = form.Image1.Top + 30;
    form.LaunchBall();
}

}  // namespace quendar::test
