// Small helpers shared by the window's tests.
#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QBackingStore>
#include <QtGui/qpa/qplatformbackingstore.h>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game.h"
#include "game_window.h"
#include "pictures.h"
#include "scene.h"

namespace quendar::test {

inline QString Where(int x, int y) {
    return QStringLiteral("at (%1, %2)").arg(x).arg(y);
}

inline void ShowAndWait(GameWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// The rightmost column, in logical pixels, where `text` shows ink when drawn
// in `font` as the window draws a label's line but unclipped, at `ratio`
// device pixels per logical one: measured from the fonts installed, not from
// their metrics.
inline int TextInkRight(const QFont& font, const QString& text, int ratio) {
    QImage image(QSize(400, 20) * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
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

// An entry of the stored layout, by its name.
inline const LayoutEntry& Stored(std::string_view name) {
    for (const LayoutEntry& entry : kLayout)
        if (entry.Name == name) return entry;
    throw std::out_of_range(std::string(name));
}

inline QRect StoredBox(const LayoutEntry& e) {
    return QRect(e.Left, e.Top, e.Width, e.Height);
}

// Where the labels' line may be drawn: a label's box in the bar, as the bar
// cuts it off. Both labels sit at the same place; Label2's panel spans the bar.
inline QRect TextArea() {
    const LayoutEntry& label = Stored("Label2");
    const QRect panel = StoredBox(Stored(label.Parent));
    return StoredBox(label).translated(panel.topLeft()).intersected(panel);
}

// The layer of the window's current scene that `name` paints, if shown.
inline const Layer* LayerNamed(const Scene& scene, std::string_view name) {
    for (const Layer& layer : scene)
        if (layer.name == name) return &layer;
    return nullptr;
}

// A picture as an image, clear pixels included.
inline QImage ImageOf(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t p = picture.At(x, y);
            image.setPixel(x, y, qRgba(p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, p >> 24));
        }
    return image;
}

// The picture an element shows, as the layout stores it: a mask of its own
// applied, no colour keyed out.
inline QImage StoredPicture(ElementId id) {
    LayoutEntry entry = LayoutOf(id);
    entry.Transparent = false;
    return ImageOf(LoadPicture(entry));
}

// The window painted afresh from the scene it holds, in device pixels.
inline QImage Grab(GameWindow& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// What the screen shows of the window once the paints it has asked for are
// done, in device pixels: its backing store, which only the window's own
// updates refresh.
inline QImage OnScreen(GameWindow& window) {
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    const QImage image = window.backingStore()->handle()->toImage();
    return image.copy(QRect(QPoint(0, 0), window.size() * window.devicePixelRatio()))
        .convertToFormat(QImage::Format_ARGB32);
}

// The core's pixels for the form's scene, at ratio 1.
inline QImage Composed(const TForm1& form) {
    QImage image(kClientRect.w, kClientRect.h, QImage::Format_RGBA8888);
    Compose(SceneOf(form), Pictures(), kClientRect, reinterpret_cast<std::uint32_t*>(image.bits()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Where `shot`, taken at `ratio` device pixels per logical one, differs from
// the form's scene as the core composes it, the labels' lines left out: the
// first few places, none if the window shows the form as it is.
inline QStringList SceneMismatches(const QImage& shot, const TForm1& form, int ratio = 1) {
    const QImage want = Composed(form);
    QStringList wrong;
    if (shot.size() != want.size() * ratio)
        return {QStringLiteral("the shot is %1x%2").arg(shot.width()).arg(shot.height())};
    const Scene scene = SceneOf(form);
    for (int y = 0; y < shot.height() && wrong.size() < 10; ++y)
        for (int x = 0; x < shot.width() && wrong.size() < 10; ++x) {
            const int lx = x / ratio, ly = y / ratio;
            const bool text = std::any_of(scene.begin(), scene.end(), [&](const Layer& l) {
                return l.kind == LayerKind::Text &&
                       QRect(l.clip.x, l.clip.y, l.clip.w, l.clip.h).contains(lx, ly);
            });
            if (!text && shot.pixel(x, y) != want.pixel(lx, ly)) wrong << Where(x, y);
        }
    return wrong;
}

// Rows of life-bar widths, in a column "width": full, ending inside the
// labels' line, and ending at its left edge, where no lime shows.
inline void AddLifeBarWidths() {
    QTest::addColumn<int>("width");
    QTest::newRow("full") << kFullLife;
    QTest::newRow("200") << 200;
    QTest::newRow("at the text's left edge") << TextArea().left();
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
