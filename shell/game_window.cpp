#include "game_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>

namespace quendar {

namespace {

#include "quendar.xpm"

// The Windows key codes of the keys the game reads; 0 for the rest.
unsigned WindowsKeyCode(int key) {
    switch (key) {
        case Qt::Key_Left: return 37;
        case Qt::Key_Right: return 39;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        default: return 0;
    }
}

std::int32_t ClientCoordinate(qreal value) {
    return static_cast<std::int32_t>(std::floor(value));
}

QRect ToQRect(const Rect& r) {
    return QRect(r.x, r.y, r.w, r.h);
}

QColor ToQColor(Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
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

// While message boxes are open, keeps input from every box but the newest:
// modal by hand rather than by Qt, since a window under a Qt modal box never
// hears the window manager ask it to close, and closing the game ends it at
// any time. What reaches the game window is the game's to turn down.
class BoxInputFilter : public QObject {
public:
    // While `watching` a recording, the boxes take no input at all: they
    // close as recorded.
    BoxInputFilter(QWidget* game, const std::vector<QMessageBox*>& boxes, const bool& watching)
        : QObject(game), game_(game), boxes_(boxes), watching_(watching) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (boxes_.empty() || !watched->isWidgetType()) return false;
        QWidget* const window = static_cast<QWidget*>(watched)->window();
        QMessageBox* const newest = boxes_.back();
        if (window == newest && !watching_) return false;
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
                // A box under the newest one waits its turn; a watched one
                // closes as recorded.
                event->ignore();
                return true;
            default: return false;
        }
    }

private:
    QWidget* game_;
    const std::vector<QMessageBox*>& boxes_;
    const bool& watching_;
};

constexpr Qt::WindowStates kFillStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

QIcon GameIcon() {
    // Read straight from the compiled-in picture: loading it as a file would
    // look through every image plugin Qt has first.
    static const QIcon icon(QPixmap::fromImage(QImage(quendar)));
    return icon;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPoint FramePlace(QSize frame, const QRect& available) {
    if (frame.width() > available.width() || frame.height() > available.height())
        return available.topLeft();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, available).topLeft();
}

GameWindow::GameWindow(Session session, QWidget* parent)
    : QWidget(parent),
      game_(static_cast<Toolkit&>(*this)),
      frame_(kClientRect.w, kClientRect.h, QImage::Format_RGBA8888),
      boxFilter_(new BoxInputFilter(this, boxes_, watching_)) {
    Q_ASSERT(frame_.bytesPerLine() == kClientRect.w * 4);  // the rows Compose writes
    onWayland_ = OnWayland();
    setWindowTitle(ToQString(kWindowLayout.Caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(GameIcon());
    setFixedSize(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);

    // The scene covers the client area; the background shows only where a
    // compositor holds the window larger for a moment.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(kWindowLayout.Color));
    setPalette(palette);
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Where the font is missing, the nearest sans font of the same pixel size:
    // DejaVu Sans Condensed comes closest to its narrow letters, so the
    // maker's address still about fits its label.
    QFont font(ToQString(kWindowLayout.FontName));
    font.setFamilies({font.family(), QStringLiteral("DejaVu Sans Condensed")});
    font.setPixelSize(kWindowLayout.FontPixelHeight);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);

    // Every key comes to the window.
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button steer the paddle too.
    setMouseTracking(true);

    session_ = std::move(session);
    clock_.start();
    if (session_.recordTo) {
        recorder_.emplace(
            game_, [this] { return clock_.elapsed(); },
            [this](std::string_view text) {
                std::FILE* file = session_.recordTo;
                if (std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                    std::fflush(file) == 0)
                    return true;
                std::fprintf(stderr, "quendar: cannot write the recording '%s' after line %ld: %s\n",
                             qPrintable(session_.file), recorder_->Lines(), std::strerror(errno));
                status_ = 1;
                return false;
            },
            QUENDAR_VERSION);
        game_.SetObserver(&*recorder_);
    }
    if (session_.play) {
        watching_ = true;
        player_.emplace(game_, std::move(*session_.play));
        playTimer_ = new QTimer(this);
        playTimer_->setSingleShot(true);
        playTimer_->setTimerType(Qt::PreciseTimer);
        connect(playTimer_, &QTimer::timeout, this, &GameWindow::playNext);
    }
    buildTimers();
    game_.Create();
    scene_ = SceneOf(form());
    if (playing()) schedulePlay();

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
    // still pointer is no move, as on X11.
    if (event->type() == QEvent::Enter) {
        const QPointF at = static_cast<QEnterEvent*>(event)->position();
        game_.PointerMove(ClientCoordinate(at.x()), ClientCoordinate(at.y()));
        sync();
    }
    // The compositor's answer: a state it has applied.
    if (event->type() == QEvent::WindowStateChange) {
        QWindow* window = windowHandle();
        filled_ = window->windowStates() & kFillStates;
        if (filled_) {
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            QTimer::singleShot(0, this, [this] { askBackToNormal(1); });
        } else {
            setFixedSize(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Weston drops the request if it comes before the frame that applies the
// filled state, as a busy program's may; so it is made again every half
// second, a few times, until the normal state is applied.
void GameWindow::askBackToNormal(int asked) {
    constexpr int kMaxAsks = 10;
    if (!filled_) return;
    windowHandle()->setWindowStates(windowHandle()->windowStates() & ~kFillStates);
    if (asked < kMaxAsks) QTimer::singleShot(500, this, [this, asked] { askBackToNormal(asked + 1); });
}

GameWindow::~GameWindow() {
    if (cursorHidden_) QGuiApplication::restoreOverrideCursor();
}

void GameWindow::buildTimers() {
    for (const TimerId id : AllOf<TimerId>()) {
        const Timer& timer = form().TimerOf(id);
        auto* qtimer = new QTimer(this);
        qtimer->setInterval(timer.Interval());
        // The flight and the fast timers must keep their pace; the slow ones
        // may be batched with other wake-ups.
        qtimer->setTimerType(timer.Interval() < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        connect(qtimer, &QTimer::timeout, this, [this, id] {
            game_.Tick(id);
            sync();
            emit timerFired(id);
        });
        timers_[IndexOf(id)] = qtimer;
        // A recording being played brings every tick itself.
        if (timer.Enabled() && !playing()) qtimer->start();
    }
}

QRegion GameWindow::takeChanges() {
    const Scene now = SceneOf(form());
    QRegion changed;
    for (const Change& change : ChangesBetween(scene_, now))
        changed += QRegion(ToQRect(change.was)) + ToQRect(change.is);
    scene_ = now;
    return changed;
}

void GameWindow::sync() {
    update(takeChanges());
}

bool GameWindow::timerRunning(TimerId id) const {
    return timers_.at(IndexOf(id))->isActive();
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

void GameWindow::keyPressEvent(QKeyEvent* event) {
    if (playing()) return;  // the recording is the player
    game_.KeyDown(KeyOf(WindowsKeyCode(event->key())));
    sync();
}

void GameWindow::mousePressEvent(QMouseEvent* event) {
    if (playing()) return;
    game_.PointerDown(ClientCoordinate(event->position().x()),
                      ClientCoordinate(event->position().y()));
    sync();
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
    if (playing()) return;
    game_.PointerMove(ClientCoordinate(event->position().x()),
                      ClientCoordinate(event->position().y()));
    sync();
}

void GameWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    finishRecording();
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
    // The scene as it froze, painted before the box's own loop takes over.
    repaint(takeChanges());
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
    // The recording being played goes on beneath the box.
    if (playing()) schedulePlay();
    loop.exec();
    if (dismissing_ > 0) --dismissing_;
    boxes_.erase(std::find(boxes_.begin(), boxes_.end(), &box));
    if (boxes_.empty())
        QCoreApplication::instance()->removeEventFilter(boxFilter_);
    else
        boxes_.back()->activateWindow();  // the keyboard goes to the box beneath
}

void GameWindow::HideCursor() {
    if (cursorHidden_) return;
    // Application-wide, so it holds over the message boxes as well.
    if (onWayland_) {
        // Qt's Wayland client sends no image for the blank shape, so the
        // compositor keeps drawing the last one; a clear pixel hides it.
        QPixmap clear(1, 1);
        clear.fill(Qt::transparent);
        QGuiApplication::setOverrideCursor(QCursor(clear));
    } else {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    }
    cursorHidden_ = true;
}

std::uint32_t GameWindow::ClockSeed() {
    return static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

void GameWindow::TimerSwitched(TimerId id, bool enabled) {
    if (playing()) return;
    QTimer* timer = timers_.at(IndexOf(id));
    if (enabled)
        timer->start();
    else
        timer->stop();
}

void GameWindow::finishRecording() {
    if (recorder_) recorder_->Finish();
}

// One command of the recording, when its time has come. A command that opens
// a box runs the next ones from within that box's loop, through this timer.
void GameWindow::playNext() {
    const std::optional<std::int64_t> at = player_->NextAt();
    if (!at) return;
    // A box just dismissed closes once its loop returns; only then does the
    // ending go on, and the next command may need that.
    if (dismissing_ > 0 || *at > clock_.elapsed()) return schedulePlay();
    try {
        player_->RunNext([this] {
            ++dismissing_;
            boxes_.back()->done(QMessageBox::Ok);
        });
    } catch (const BadInput& e) {
        return stopPlaying(kBadInputStatus, e.what());
    } catch (const Mismatch& e) {
        return stopPlaying(kMismatchStatus, e.what());
    }
    sync();
    schedulePlay();
}

void GameWindow::schedulePlay() {
    if (status_ != 0) return;
    if (const std::optional<std::int64_t> at = player_->NextAt())
        playTimer_->start(static_cast<int>(std::clamp<std::int64_t>(*at - clock_.elapsed(), 0, 1000)));
    else
        setWindowTitle(ToQString(kWindowLayout.Caption) + tr(" - the recording has ended"));
}

void GameWindow::stopPlaying(int status, const std::string& why) {
    status_ = status;
    playTimer_->stop();
    std::fprintf(stderr, "quendar: '%s' line %ld: %s\n", qPrintable(session_.file),
                 player_->Line(), why.c_str());
    setWindowTitle(ToQString(kWindowLayout.Caption) + tr(" - the recording stopped at line %1")
                                                          .arg(player_->Line()));
}

}  // namespace quendar
