#include "game_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "boxes.h"
#include "files.h"

namespace quendar {

namespace {

// Qt's keys that are the game's.
constexpr std::array<std::pair<int, Key>, 4> kKeyTable{{
    {Qt::Key_Left, Key::Left},
    {Qt::Key_Right, Key::Right},
    {Qt::Key_Return, Key::Enter},
    {Qt::Key_Enter, Key::Enter},
}};

std::optional<Key> GameKey(int qtKey) {
    for (const auto& [qt, key] : kKeyTable)
        if (qt == qtKey) return key;
    return std::nullopt;
}

std::int32_t ClientCoordinate(qreal value) {
    return static_cast<std::int32_t>(std::floor(value));
}

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

constexpr Qt::WindowStates kFillStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPoint FramePlace(QSize frame, const QRect& available) {
    if (frame.width() > available.width() || frame.height() > available.height())
        return available.topLeft();
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, available).topLeft();
}

GameWindow::GameWindow(Recording recording, QWidget* parent)
    : QWidget(parent),
      session_(static_cast<Platform&>(*this)),
      frame_(kClientRect.w, kClientRect.h, QImage::Format_RGBA8888),
      boxFilter_(new BoxInputFilter(this, boxes_, session_)) {
    Q_ASSERT(frame_.bytesPerLine() == kClientRect.w * 4);  // the rows Compose writes
    onWayland_ = OnWayland();
    setWindowTitle(ToQString(session_.Title()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(GameIcon());
    setFixedSize(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);

    // The scene covers the client area; the background shows only where a
    // compositor holds the window larger for a moment.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(kWindowLayout.Color.r, kWindowLayout.Color.g,
                                              kWindowLayout.Color.b));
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

    // The flight's 20 ms must keep its pace.
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, &GameWindow::runDue);

    session_.Start(std::move(recording));
    scene_ = SceneOf(form());
    settle();

    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));

    if (onWayland_) watchWaylandWindow();
}

GameWindow::~GameWindow() = default;

void GameWindow::hidePointerOver(QWidget& window) const {
    // Over the client areas only: the frame, whether the desktop or Qt draws
    // it, keeps its own pointer, so the close button is never aimed at blind.
    // Qt's Wayland client sends no image for the blank shape, so the
    // compositor keeps drawing the last one; a clear pixel hides it.
    QCursor hidden(Qt::BlankCursor);
    if (onWayland_) {
        QPixmap clear(1, 1);
        clear.fill(Qt::transparent);
        hidden = QCursor(clear);
    }
    window.setCursor(hidden);
    // A box's parts may ask for a pointer of their own, as a label of
    // selectable text does.
    for (QWidget* part : window.findChildren<QWidget*>()) part->setCursor(hidden);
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
        session_.PointerMove(ClientCoordinate(at.x()), ClientCoordinate(at.y()));
        settle();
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

void GameWindow::settle() {
    sync();
    const std::optional<std::int64_t> due = session_.NextDue();
    if (!due) {
        wake_.stop();
        return;
    }
    wake_.start(static_cast<int>(std::clamp<std::int64_t>(*due - Now(), 0, 1 << 30)));
}

void GameWindow::runDue() {
    session_.RunDue();
    settle();
}

void GameWindow::Ticked(TimerId id) {
    sync();
    emit timerFired(id);
}

void GameWindow::sync() {
    update(takeChanges());
}

void GameWindow::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<Key> key = GameKey(event->key())) {
        session_.KeyDown(*key);
        settle();
    }
}

void GameWindow::mousePressEvent(QMouseEvent* event) {
    session_.PointerDown(ClientCoordinate(event->position().x()),
                         ClientCoordinate(event->position().y()));
    settle();
}

void GameWindow::mouseMoveEvent(QMouseEvent* event) {
    session_.PointerMove(ClientCoordinate(event->position().x()),
                         ClientCoordinate(event->position().y()));
    settle();
}

int GameWindow::finish(int signal) {
    if (!finished_) {
        finished_ = true;
        wake_.stop();
        status_ = session_.Close(signal);
    }
    return status_;
}

void GameWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Ends every event loop, the message boxes' nested ones included, so the
    // program ends at once.
    QCoreApplication::exit(finish());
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
    if (cursorHidden_) hidePointerOver(box);
    QEventLoop loop;
    connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.activateWindow();
    // The game goes on beneath the box.
    settle();
    loop.exec();
    boxes_.erase(std::find(boxes_.begin(), boxes_.end(), &box));
    if (boxes_.empty())
        QCoreApplication::instance()->removeEventFilter(boxFilter_);
    else
        boxes_.back()->activateWindow();  // the keyboard goes to the box beneath
}

void GameWindow::CloseNewestBox() {
    if (!boxes_.empty()) boxes_.back()->done(QMessageBox::Ok);
}

void GameWindow::HideCursor() {
    if (cursorHidden_) return;
    cursorHidden_ = true;
    hidePointerOver(*this);
    for (QMessageBox* box : boxes_) hidePointerOver(*box);
}

std::uint32_t GameWindow::ClockSeed() {
    return static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch());
}

void GameWindow::SetTitle(std::string_view title) {
    setWindowTitle(ToQString(title));
}

void GameWindow::Tell(std::string_view message) {
    WriteError("quendar: " + std::string(message) + '\n');
}

}  // namespace quendar
