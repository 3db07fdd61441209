// The game's one window, a thin Qt adapter over the core's contract: it gives
// the game a box, a hidden pointer, a seed and five QTimers, hands it keys,
// pointer events and ticks, and paints the scene the core builds. It decides
// no rule of play.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <cstdio>
#include <optional>

#include "frontend.h"
#include "record.h"
#include "scene.h"

class QMessageBox;
class QTimer;

namespace quendar {

QString ToQString(std::string_view text);

// The program's icon.
QIcon GameIcon();

// Where a window's frame goes on first showing: centred on the available area
// when it fits, else at the area's top-left corner, so that the title bar and
// as much of the client area as fits are on screen.
QPoint FramePlace(QSize frame, const QRect& available);

// What the window does besides being played.
struct Session {
    std::FILE* recordTo = nullptr;  // write the game here as it is played
    std::optional<std::string> play;  // or play this recording instead
    QString file;                     // the file of either, for messages
};

class GameWindow : public QWidget, private Toolkit {
    Q_OBJECT

public:
    explicit GameWindow(Session session = {}, QWidget* parent = nullptr);
    ~GameWindow() override;

    const Game& game() const { return game_; }
    Game& game() { return game_; }
    const TForm1& form() const { return game_.Form(); }
    // For tests and tools that set up a scene: change the form, then sync().
    TForm1& form() { return game_.Form(); }

    // Repaints what changed since the last call: every layer of the scene
    // that differs, at its old place and its new one. Runs after each handler.
    void sync();

    // Whether the Qt timer behind a game timer is counting.
    bool timerRunning(TimerId id) const;

    // Writes a recording's closing check; nothing is recorded after it.
    void finishRecording();
    // 0, or what went wrong with the recording or the playback: 1 for a
    // recording that could not be written, the replay's statuses for a
    // recording that could not be played.
    int status() const { return status_; }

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
    // Toolkit
    void ShowMessage(std::string_view text) override;
    void HideCursor() override;
    std::uint32_t ClockSeed() override;
    void TimerSwitched(TimerId id, bool enabled) override;

    void buildTimers();
    bool playing() const { return watching_; }
    void playNext();
    void schedulePlay();
    void stopPlaying(int status, const std::string& why);
    // Where the scene differs from the one painted last; it becomes the one
    // to paint.
    QRegion takeChanges();
    void watchWaylandWindow();
    // Asks the compositor to take the window back from a maximised or full
    // screen state; `asked` counts the asks so far.
    void askBackToNormal(int asked);

    Game game_;
    Pictures pictures_;
    Scene scene_;   // what is painted, or scheduled to be
    QImage frame_;  // the client area, composed for the parts being painted
    std::array<QTimer*, kTimerCount> timers_{};
    bool cursorHidden_ = false;
    bool onWayland_ = false;
    bool placed_ = false;
    bool filled_ = false;              // the compositor has it maximised or full screen
    bool watching_ = false;            // a recording plays instead of the player
    std::vector<QMessageBox*> boxes_;  // the open message boxes, oldest first
    QObject* boxFilter_;               // keeps input from all but the newest box

    Session session_;
    QElapsedTimer clock_;  // since the game began, for recordings
    std::optional<Recorder> recorder_;
    std::optional<Player> player_;
    QTimer* playTimer_ = nullptr;
    int dismissing_ = 0;  // boxes the playback closed whose loops have yet to return
    int status_ = 0;
};

}  // namespace quendar
