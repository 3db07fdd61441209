#include "element_view.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace quendar {

namespace {

QString ResourceOf(PictureId id) {
    switch (id) {
        case PictureId::Paddle: return QStringLiteral(":/paddle.xpm");
        case PictureId::Ball: return QStringLiteral(":/ball.xpm");
        case PictureId::Skull: return QStringLiteral(":/skull.xpm");
        case PictureId::Flame: return QStringLiteral(":/flame.xpm");
        case PictureId::None: break;
    }
    return {};
}

}  // namespace

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToQColor(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

QPixmap LoadPicture(const LayoutEntry& entry) {
    QImage image(ResourceOf(entry.picture));
    // A picture with no mask of its own is keyed on the colour of its
    // bottom-left pixel.
    if (entry.Transparent && !image.isNull() && !image.hasAlphaChannel()) {
        const QRgb key = image.pixel(0, image.height() - 1);
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == key) image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return QPixmap::fromImage(image);
}

ElementView::ElementView(const LayoutEntry& entry, QWidget* parent)
    : QWidget(parent), entry_(entry) {
    setObjectName(ToQString(entry.Name));
    // Elements have no handlers: a press or move over one is lost rather than
    // handed on to the window.
    setAttribute(Qt::WA_NoMousePropagation);
    if (entry.kind == Kind::Picture) picture_ = LoadPicture(entry);
    if (entry.kind == Kind::Label) fitText();
    setGeometry(entry.Left, entry.Top, entry.Width, entry.Height);
    setVisible(entry.Visible);
}

void ElementView::fitText() {
    // The stand-in for the layout's font runs a little wider than it did; its
    // letters close up just enough for the whole line to show, with a pixel to
    // spare for the last letter's ink.
    QFont fitted = font();
    const QString text = ToQString(entry_.Caption);
    const qreal over = QFontMetricsF(fitted).horizontalAdvance(text) - (entry_.Width - 1);
    if (over > 0 && !text.isEmpty())
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, -over / text.size());
    setFont(fitted);
}

QRect ElementView::pictureRect() const {
    switch (entry_.fit) {
        case Fit::Stretch: return rect();
        case Fit::Proportional:
            return QRect(QPoint(0, 0), picture_.size().scaled(size(), Qt::KeepAspectRatio));
        case Fit::OneToOne:
        case Fit::None: break;
    }
    return QRect(QPoint(0, 0), picture_.size());
}

void ElementView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pixel art: nearest neighbour only, at every scale, so it stays crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    switch (entry_.kind) {
        case Kind::Picture: {
            // Fitted in logical pixels first: scaling straight to a denser
            // screen's device pixels would pick other source pixels.
            const QRect place = pictureRect();
            if (fitted_.size() != place.size())
                fitted_ =
                    picture_.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawPixmap(place.topLeft(), fitted_);
            break;
        }
        case Kind::Panel: painter.fillRect(rect(), ToQColor(entry_.Color)); break;
        case Kind::Label:
            painter.fillRect(rect(), ToQColor(entry_.Color));
            painter.setPen(ToQColor(entry_.FontColor));
            painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             ToQString(entry_.Caption));
            break;
        case Kind::Timer: break;
    }
}

}  // namespace quendar
