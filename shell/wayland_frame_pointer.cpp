// The pointer over the frame Qt draws on Wayland.
//
// Where the compositor draws no frame (weston, mutter), Qt draws the title bar
// and its buttons into the window's own surface, and over them it shows the
// window's cursor: the blank one the game sets over its client area would
// leave the player aiming at the close button blind. So on Wayland a window's
// cursor is set only while the pointer is over its client area: Qt says the
// pointer left the window when it moves onto the frame, and the cursor is
// taken back until it comes in again.
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include "desktops.h"

namespace quendar {

namespace {

// On each window: whether the pointer is over its client area, and the cursor
// it set, kept while the pointer is elsewhere.
constexpr char kInside[] = "quendarPointerInside";
constexpr char kKept[] = "quendarCursorKept";

class FramePointer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::CursorChange)
            return false;
        if (changing_ || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        changing_ = true;
        if (type == QEvent::Enter) {
            window->setProperty(kInside, true);
            const QVariant kept = window->property(kKept);
            window->setProperty(kKept, QVariant());
            if (kept.isValid()) window->setCursor(kept.value<QCursor>());
        } else if (type == QEvent::Leave || !window->property(kInside).toBool()) {
            // Onto the frame or away, or a cursor set while the pointer is
            // there, which the window takes when the pointer comes in. (The
            // game never goes back to the arrow.)
            window->setProperty(kInside, false);
            if (window->cursor().shape() != Qt::ArrowCursor) {
                window->setProperty(kKept, QVariant::fromValue(window->cursor()));
                window->unsetCursor();
            }
        }
        changing_ = false;
        return false;
    }

private:
    bool changing_ = false;  // the filter's own change of cursor
};

}  // namespace

void ShowPointerOverQtFrames() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FramePointer(app));
}

}  // namespace quendar
