#include "game_window.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "element_view.h"

namespace quendar {

namespace {

// Key codes as the game knows them (the desktop's virtual-key codes).
std::uint16_t VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Left: return kKeyLeft;
        case Qt::Key_Right: return kKeyRight;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kKeyEnter;
        case Qt::Key_Up: return 38;
        case Qt::Key_Down: return 40;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Space: return 32;
        default: break;
    }
    // Digits and letters share their codes.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint16_t>(key);
    return 0;
}

// The shift-state bits in the original toolkit's order: Shift, Alt, Ctrl,
// then the left, right and middle buttons.
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {}) {
    ShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1u << 0;
    if (modifiers & Qt::AltModifier) shift |= 1u << 1;
    if (modifiers & Qt::ControlModifier) shift |= 1u << 2;
    if (buttons & Qt::LeftButton) shift |= 1u << 3;
    if (buttons & Qt::RightButton) shift |= 1u << 4;
    if (buttons & Qt::MiddleButton) shift |= 1u << 5;
    return shift;
}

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

std::int32_t ClientCoordinate(qreal value) {
    return static_cast<std::int32_t>(std::floor(value));
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A message box centred on the screen. It can only be placed once its show
// event has settled its size. A Wayland client cannot place its windows: there
// the box stays a dialog of the game window and the compositor puts it.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Qt sizes the box for its caption in the game's small font; window
        // managers draw captions larger and bold beside their buttons. The box
        // sizes itself to its layout, so the room goes in there.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !widened_) {
            grid->addItem(new QSpacerItem(CaptionWidth(windowTitle()) -
                                              grid->contentsMargins().left() -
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

private:
    bool widened_ = false;
};

// While message boxes are open, keeps input from every window but the newest
// box: modal by hand rather than by Qt, since a window under a Qt modal box
// never hears the window manager ask it to close, and closing the game ends
// it at any time.
class BoxInputFilter : public QObject {
public:
    BoxInputFilter(QWidget* game, const std::vector<QMessageBox*>& boxes)
        : QObject(game), game_(game), boxes_(boxes) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (boxes_.empty() || !watched->isWidgetType()) return false;
        QWidget* const window = static_cast<QWidget*>(watched)->window();
        QMessageBox* const newest = boxes_.back();
        if (window == newest) return false;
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
                // Closing the game window ends the game, boxes or not; a box
                // under the newest one waits its turn.
                if (window == game_) return false;
                event->ignore();
                return true;
            case QEvent::WindowActivate:
                // The newest box keeps the keyboard.
                if (newest->isVisible()) newest->activateWindow();
                return false;
            default: return false;
        }
    }

private:
    QWidget* game_;
    const std::vector<QMessageBox*>& boxes_;
};

constexpr Qt::WindowStates kFillStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

QPoint FramePlace(QSize frame, const QRect& available) {
    if (frame.width() > available.width() || frame.height() > available.height())
        return available.topLeft();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, available).topLeft();
}

GameWindow::GameWindow(QWidget* parent)
    : QWidget(parent),
      form_(static_cast<Toolkit&>(*this)),
      boxFilter_(new BoxInputFilter(this, boxes_)) {
    onWayland_ = OnWayland();
    setWindowTitle(ToQString(kWindowLayout.Caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/quendar.xpm")));
    setFixedSize(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kWindowLayout.Color));
    setPalette(palette);
    setAutoFillBackground(true);

    // Where the font is missing, the nearest sans font of the same pixel size:
    // DejaVu Sans Condensed comes closest to its narrow letters, so the
    // maker's address still about fits its label.
    QFont font(ToQString(kWindowLayout.FontName));
    font.setFamilies({font.family(), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(kWindowLayout.FontPixelHeight);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    // No element takes the focus, so every key comes to the window.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button steer the paddle too.
    setMouseTracking(true);

    buildElements();
    buildTimers();
    form_.FormCreate();
    sync();

    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));

    if (onWayland_) watchWaylandWindow();
}

// On Wayland the window's own events are watched for two things the
// compositor does differently.
//
// Qt draws the frame itself on Wayland and offers maximise there whatever the
// window's flags say. A compositor that maximises a window ends the client if
// its next frame is not the size it asked for, and Qt holds a fixed-size window
// to its size. So while a maximised or full-screen state is asked for, the
// window may take the compositor's size; once the compositor has applied it,
// the window asks to be back to normal, and only then is held to its size
// again. The game itself keeps its place in the window's top left corner.
// A maximise the compositor starts by itself never gets this far: the program
// turns it down before Qt applies it (wayland_maximise.cpp).
void GameWindow::watchWaylandWindow() {
    QWindow* window = windowHandle();
    if (!window) {
        create();
        window = windowHandle();
    }
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (state & kFillStates) setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    });
    window->installEventFilter(this);
}

bool GameWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) return QWidget::eventFilter(watched, event);
    // A Wayland compositor tells where the pointer came into the window but
    // sends no move until it moves again; the paddle follows it from here.
    // Only the window's own entry counts: an element moving away from under a
    // still pointer is no move, as on X11. Over an element the move would not
    // have reached the window.
    if (event->type() == QEvent::Enter && boxes_.empty()) {
        const QPointF at = static_cast<QEnterEvent*>(event)->position();
        if (!childAt(at.toPoint())) {
            form_.FormMouseMove(ShiftOf(QGuiApplication::keyboardModifiers(),
                                        QGuiApplication::mouseButtons()),
                                ClientCoordinate(at.x()), ClientCoordinate(at.y()));
            sync();
        }
    }
    // The compositor's answer: a state it has applied.
    if (event->type() == QEvent::WindowStateChange) {
        QWindow* window = windowHandle();
        if (window->windowStates() & kFillStates) {
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            QTimer::singleShot(0, this, [this] {
                windowHandle()->setWindowStates(windowHandle()->windowStates() & ~kFillStates);
            });
        } else {
            setFixedSize(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
        }
    }
    return QWidget::eventFilter(watched, event);
}

GameWindow::~GameWindow() {
    if (cursorHidden_) QGuiApplication::restoreOverrideCursor();
}

void GameWindow::buildElements() {
    std::map<std::string_view, QWidget*> byName;
    // Created in the stored order, so each is stacked over the ones before.
    for (const LayoutEntry& entry : kLayout) {
        if (entry.kind == Kind::Timer) continue;
        QWidget* parent = entry.Parent.empty() ? this : byName.at(entry.Parent);
        byName[entry.Name] = new ElementView(entry, parent);
    }
    for (const ElementId id : AllOf<ElementId>())
        bindings_.push_back({byName.at(NameOf(id)), &form_.ElementOf(id)});
}

void GameWindow::buildTimers() {
    for (const TimerId id : AllOf<TimerId>()) {
        const Timer& timer = form_.TimerOf(id);
        auto* qtimer = new QTimer(this);
        qtimer->setInterval(timer.Interval());
        // The flight and the fast timers must keep their pace; the slow ones
        // may be batched with other wake-ups.
        qtimer->setTimerType(timer.Interval() < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        connect(qtimer, &QTimer::timeout, this, [this, id] {
            form_.RunTimer(id);
            sync();
            emit timerFired(id);
        });
        timers_[IndexOf(id)] = qtimer;
        if (timer.Enabled()) qtimer->start();
    }
}

void GameWindow::sync() {
    for (const Binding& binding : bindings_) {
        const Element& e = *binding.element;
        binding.widget->setGeometry(e.Left, e.Top, e.Width, e.Height);
        binding.widget->setVisible(e.Visible);
    }
}

bool GameWindow::timerRunning(TimerId id) const {
    return timers_.at(IndexOf(id))->isActive();
}

void GameWindow::keyPressEvent(QKeyEvent* event) {
    form_.FormKeyDown(VirtualKey(event->key()), ShiftOf(event->modifiers()));
    sync();
}

void GameWindow::mousePressEvent(QMouseEvent* event) {
    MouseButton button;
    switch (event->button()) {
        case Qt::LeftButton: button = MouseButton::Left; break;
        case Qt::RightButton: button = MouseButton::Right; break;
        case Qt::MiddleButton: button = MouseButton::Middle; break;
        default: return;  // the game knows only these three
    }
    form_.FormMouseDown(button, ShiftOf(event->modifiers(), event->buttons()),
                        ClientCoordinate(event->position().x()),
                        ClientCoordinate(event->position().y()));
    sync();
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
    form_.FormMouseMove(ShiftOf(event->modifiers(), event->buttons()),
                        ClientCoordinate(event->position().x()),
                        ClientCoordinate(event->position().y()));
    sync();
}

void GameWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Ends every event loop, the message boxes' nested ones included, so the
    // program ends at once.
    QCoreApplication::exit(0);
}

bool GameWindow::event(QEvent* event) {
    // The window manager's frame is known by the first paint. A frame larger
    // than the screen would have been centred off it: put its title bar on.
    if (event->type() == QEvent::Paint && !placed_) {
        placed_ = true;
        const QRect area = screen()->availableGeometry();
        const QRect frame = frameGeometry();
        const QPoint place = FramePlace(frame.size(), area);
        if (!area.contains(frame) && place != frame.topLeft())
            setGeometry(QRect(place + (geometry().topLeft() - frame.topLeft()), size()));
    }
    return QWidget::event(event);
}

void GameWindow::ShowMessage(std::string_view text) {
    // Endings left alone go on opening boxes over the open ones; past the
    // bound an ending goes on without its box.
    if (boxes_.size() >= static_cast<std::size_t>(kMaxOpenMessages)) return;
    // The scene as it froze, painted before the box's own loop takes over.
    sync();
    repaint();
    CentredMessageBox box(QMessageBox::NoIcon, ToQString(kWindowLayout.ApplicationTitle),
                          ToQString(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::NonModal);
    if (boxes_.empty()) QCoreApplication::instance()->installEventFilter(boxFilter_);
    boxes_.push_back(&box);
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.activateWindow();
    loop.exec();
    boxes_.erase(std::find(boxes_.begin(), boxes_.end(), &box));
    if (boxes_.empty())
        QCoreApplication::instance()->removeEventFilter(boxFilter_);
    else
        boxes_.back()->activateWindow();  // the keyboard goes to the box beneath
}

void GameWindow::Randomize() {
    rng_.Seed(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
}

std::int32_t GameWindow::Random(std::int32_t range) {
    return rng_.Next(range);
}

void GameWindow::SetScreenCursor(int shape) {
    const bool hide = shape == kEmptyCursor;
    if (hide == cursorHidden_) return;
    // Application-wide, so it holds over the message boxes as well.
    if (hide && onWayland_) {
        // Qt's Wayland client sends no image for the blank shape, so the
        // compositor keeps drawing the last one; a clear pixel hides it.
        QPixmap clear(1, 1);
        clear.fill(Qt::transparent);
        QGuiApplication::setOverrideCursor(QCursor(clear));
    } else if (hide)
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    cursorHidden_ = hide;
}

void GameWindow::TimerSwitched(TimerId id, bool enabled) {
    QTimer* timer = timers_.at(IndexOf(id));
    if (enabled)
        timer->start();
    else
        timer->stop();
}

}  // namespace quendar
