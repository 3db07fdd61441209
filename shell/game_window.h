// The game's one window on Linux, a thin Qt adapter over the core's session:
// it gives the session a box, a hidden pointer, a clock and a title, passes
// keys and pointer events in, runs the session when it is due on one timer,
// and paints the scene the core builds. It decides no rule of play.
#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform.h"
#include "scene.h"
#include "session.h"

class QMessageBox;

namespace quendar {

QString ToQString(std::string_view text);

// The program's icon.
QIcon GameIcon();

// Where a window's frame goes on first showing: centred on the available area
// when it fits, else at the area's top-left corner, so that the title bar and
// as much of the client area as fits are on screen.
QPoint FramePlace(QSize frame, const QRect& available);

class GameWindow : public QWidget, private Platform {
    Q_OBJECT

public:
    explicit GameWindow(Recording recording = {}, QWidget* parent = nullptr);
    ~GameWindow() override;

    const Game& game() const { return session_.game(); }
    Game& game() { return session_.game(); }
    const TForm1& form() const { return game().Form(); }
    // For tests and tools that set up a scene: change the form, then sync().
    TForm1& form() { return game().Form(); }

    // Repaints what changed since the last call: every layer of the scene
    // that differs, at its old place and its new one. Runs after each handler.
    void sync();

    // Whether the game's timer is counting.
    bool timerRunning(TimerId id) const { return game().Clock().Running(id); }

    // Ends the game as closing the window does (Session::Close), once, and
    // gives the exit status.
    int finish(int signal = 0);

    // The font a Text layer is drawn in: the window's, its letters closed up
    // where the line would not fit the layer's box.
    QFont textFont(const Layer& layer) const;

signals:
    // Emitted after the timer's handler has returned and its changes are
    // scheduled for painting.
    void timerFired(quendar::TimerId id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Platform
    void ShowMessage(std::string_view text) override;
    void CloseNewestBox() override;
    void HideCursor() override;
    std::int64_t Now() override { return clock_.elapsed(); }
    std::uint32_t ClockSeed() override;
    void SetTitle(std::string_view title) override;
    void Tell(std::string_view message) override;
    void Ticked(TimerId id) override;

    // After every event the session took: paint what changed, and wake
    // when it is next due.
    void settle();
    void runDue();
    // Where the scene differs from the one painted last; it becomes the one
    // to paint.
    QRegion takeChanges();
    void watchWaylandWindow();
    void hidePointerOver(QWidget& window) const;
    // Asks the compositor to take the window back from a maximised or full
    // screen state; `asked` counts the asks so far.
    void askBackToNormal(int asked);

    // First: the session reads it from its start.
    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    Session session_;
    QTimer wake_;  // the one timer: when the session is next due
    Pictures pictures_;
    Scene scene_;   // what is painted, or scheduled to be
    QImage frame_;  // the client area, composed for the parts being painted
    bool cursorHidden_ = false;
    bool onWayland_ = false;
    bool placed_ = false;
    bool filled_ = false;  // the compositor has it maximised or full screen
    std::vector<QMessageBox*> boxes_;  // the open message boxes, oldest first
    QObject* boxFilter_;               // keeps input from all but the newest box
    bool finished_ = false;
    int status_ = 0;
};

}  // namespace quendar
