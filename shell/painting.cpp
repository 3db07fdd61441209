// Painting the core's scene into the window: the fills and pictures composed
// in client pixels and scaled by whole blocks, the labels' text at the
// screen's own density.
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "game_window.h"

namespace quendar {

namespace {

#include "quendar.xpm"

QRect ToQRect(const Rect& r) { return QRect(r.x, r.y, r.w, r.h); }

QColor ToQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

}  // namespace

QIcon GameIcon() {
    // Read straight from the compiled-in picture: loading it as a file would
    // look through every image plugin Qt has first.
    static const QIcon icon(QPixmap::fromImage(QImage(quendar)));
    return icon;
}

QRegion GameWindow::takeChanges() {
    const Scene now = SceneOf(form());
    QRegion changed;
    for (const Change& change : ChangesBetween(scene_, now))
        changed += QRegion(ToQRect(change.was)) + ToQRect(change.is);
    scene_ = now;
    return changed;
}

QFont GameWindow::textFont(const Layer& layer) const {
    // The stand-in for the layout's font runs a little wider than the label
    // was made for; its letters close up just enough for the whole line to
    // show, with a pixel to spare for the last letter's ink.
    QFont fitted = font();
    const QString text = ToQString(layer.text);
    const qreal over = QFontMetricsF(fitted).horizontalAdvance(text) - (layer.textBox.w - 1);
    if (over > 0 && !text.isEmpty())
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, -over / text.size());
    return fitted;
}

void GameWindow::paintEvent(QPaintEvent* event) {
    const QRegion client(ToQRect(kClientRect));
    const QRegion region = event->region();
    QPainter painter(this);
    for (const QRect& r : region - client) painter.fillRect(r, palette().window());

    // Composed in logical pixels and scaled nearest-neighbour, so that a
    // screen of a whole higher ratio shows each pixel as a block of one colour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    auto* pixels = reinterpret_cast<std::uint32_t*>(frame_.bits());
    for (const QRect& r : region & client) {
        Compose(scene_, pictures_, {r.x(), r.y(), r.width(), r.height()}, pixels);
        painter.drawImage(r, frame_, r);
    }

    // The labels' text, at the screen's own density.
    for (const Layer& layer : scene_) {
        const QRect clip = ToQRect(layer.clip);
        if (layer.kind != LayerKind::Text || !region.intersects(clip)) continue;
        painter.setClipRect(clip);
        painter.setFont(textFont(layer));
        painter.setPen(ToQColor(layer.textColor));
        painter.drawText(ToQRect(layer.textBox), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         ToQString(layer.text));
    }
}

}  // namespace quendar
