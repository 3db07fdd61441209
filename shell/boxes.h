// The game's message boxes on Qt: each a small window of its own, centred,
// nesting over the ones before while the game goes on beneath.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <vector>

namespace quendar {

class Session;

// A message box centred on the screen, wide enough for a window manager to
// show its caption. A Wayland client cannot place its windows: there the box
// stays a dialog of the game window and the compositor puts it.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool widened_ = false;
};

// While message boxes are open, keeps input from every box but the newest:
// modal by hand rather than by Qt, since a window under a Qt modal box never
// hears the window manager ask it to close, and closing the game ends it at
// any time. What reaches the game window is the game's to turn down. While
// a recording is shown, no box takes input at all: they close as recorded.
class BoxInputFilter : public QObject {
public:
    BoxInputFilter(QWidget* game, const std::vector<QMessageBox*>& boxes, const Session& session)
        : QObject(game), game_(game), boxes_(boxes), session_(session) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* game_;
    const std::vector<QMessageBox*>& boxes_;
    const Session& session_;
};

}  // namespace quendar
