// The game's one window. It builds its elements and timers from the stored
// layout, hands keys, pointer events and timer ticks to the core's handlers,
// and after each handler shows the elements where the core has put them.
// It decides no rule of play.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "main.h"
#include "rng.h"

class QMessageBox;
class QTimer;

namespace quendar {

// Where a window's frame goes on first showing: centred on the available area
// when it fits, else at the area's top-left corner, so that the title bar and
// as much of the client area as fits are on screen.
QPoint FramePlace(QSize frame, const QRect& available);

class GameWindow : public QWidget, private Toolkit {
    Q_OBJECT

public:
    explicit GameWindow(QWidget* parent = nullptr);
    ~GameWindow() override;

    const TForm1& form() const { return form_; }
    // For tests and tools that set up a scene: change the form, then sync().
    TForm1& form() { return form_; }

    // Puts every element widget where the form's element is, shown or hidden.
    void sync();

    // Whether the Qt timer behind a game timer is counting.
    bool timerRunning(TimerId id) const;

signals:
    // Emitted after the timer's handler has returned.
    void timerFired(quendar::TimerId id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Toolkit
    void ShowMessage(std::string_view text) override;
    void Randomize() override;
    std::int32_t Random(std::int32_t range) override;
    void SetScreenCursor(int shape) override;
    void TimerSwitched(TimerId id, bool enabled) override;

    void buildElements();
    void buildTimers();
    void watchWaylandWindow();

    struct Binding {
        QWidget* widget;
        const Element* element;
    };

    Rng rng_;
    TForm1 form_;
    std::array<QTimer*, kTimerCount> timers_{};
    std::vector<Binding> bindings_;
    bool cursorHidden_ = false;
    bool onWayland_ = false;
    bool placed_ = false;
    std::vector<QMessageBox*> boxes_;  // the open message boxes, oldest first
    QObject* boxFilter_;               // keeps input from all but the newest box
};

}  // namespace quendar
