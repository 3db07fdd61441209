#include "boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include "session.h"

namespace quendar {

namespace {

// How wide a dialog must be for a window manager to show `caption` in full:
// the caption in a bold title font a point larger than the desktop's, beside
// four buttons (icon or menu, minimise, maximise, close) about as wide as the
// title bar is high, and a margin either side.
int CaptionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + 1);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 10;
    return metrics.horizontalAdvance(caption) + 4 * button + 2 * metrics.height();
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

void CentredMessageBox::showEvent(QShowEvent* event) {
    // Qt sizes the box for its caption in the game's small font; window
    // managers draw captions larger and bold beside their buttons. The box
    // sizes itself to its layout, so the room goes in there.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !widened_) {
        grid->addItem(new QSpacerItem(CaptionWidth(windowTitle()) - grid->contentsMargins().left() -
                                          grid->contentsMargins().right(),
                                      0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
        widened_ = true;
    }
    QMessageBox::showEvent(event);
    if (OnWayland()) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

bool BoxInputFilter::eventFilter(QObject* watched, QEvent* event) {
    if (boxes_.empty() || !watched->isWidgetType()) return false;
    QWidget* const window = static_cast<QWidget*>(watched)->window();
    QMessageBox* const newest = boxes_.back();
    if (window == newest && !session_.Playing()) return false;
    if (event->type() == QEvent::WindowActivate) {
        if (window == newest) return false;
        // The newest box keeps the keyboard.
        if (newest->isVisible()) newest->activateWindow();
        return false;
    }
    if (window == game_) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu: return true;
        case QEvent::Close:
            // A box under the newest one waits its turn; a recorded one
            // closes as recorded.
            event->ignore();
            return true;
        default: return false;
    }
}

}  // namespace quendar
