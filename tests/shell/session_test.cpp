// The window over time: its timers driving the handlers, the end-of-game
// message boxes with the timers ticking under them, the hidden pointer, and
// closing the window.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "game_window.h"
#include "main.h"
#include "support.h"

using quendar::GameWindow;
using quendar::test::Freeze;
using quendar::test::RectOf;

namespace {

enum class Ending { LostBall, Burnt, Won };

void Provoke(Ending ending, quendar::TForm1& form) {
    switch (ending) {
        case Ending::LostBall: quendar::test::LoseBall(form); break;
        case Ending::Burnt: quendar::test::DropFlameOnPaddle(form); break;
        case Ending::Won: quendar::test::WinGame(form); break;
    }
}

QWidget* Child(GameWindow& window, const char* name) {
    return window.findChild<QWidget*>(QString::fromLatin1(name));
}

// Looks at each message box from inside its own event loop as it opens, and
// dismisses it once the skull's timer has ticked a few times under it.
class BoxWatcher {
public:
    struct Box {
        QString title, text;
        bool onlyOk = false, modal = false, centred = false;
        bool flightStopped = false, fallStopped = false;  // when it opened
        bool sceneShown = false;  // the elements on screen where the game left them
        bool pointerBlank = false;
        int othersOpen = 0;  // boxes open beneath it
        int ticksWhileOpen = -1;
    };

    explicit BoxWatcher(GameWindow& window) : window_(window) {
        QObject::connect(&window, &GameWindow::timerFired, &poll_, [this](quendar::TimerId id) {
            if (id == quendar::TimerId::Timer2) ++ticks_;
        });
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(5);
    }

    // Called as box `index` (0 for the first) opens.
    std::function<void(int index)> onOpen = [](int) {};
    std::function<bool(int index)> mayDismiss = [](int) { return true; };
    bool useCloseBox = false;  // else the OK button

    QList<Box> boxes;      // in the order they opened
    QList<int> dismissed;  // indices, in the order they were dismissed

private:
    struct Open {
        int index;
        int ticksAtOpen;
        QElapsedTimer age;
    };

    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (!open_.contains(box)) {
            record(box);
            return;
        }
        Open& open = open_[box];
        const bool ticked = ticks_ - open.ticksAtOpen >= 3;
        // Never leave a box open for good, whatever the test wanted.
        const bool stale = open.age.elapsed() > 5000;
        if (!((ticked && mayDismiss(open.index)) || stale)) return;
        boxes[open.index].ticksWhileOpen = ticks_ - open.ticksAtOpen;
        dismissed << open.index;
        open_.remove(box);
        if (useCloseBox)
            box->close();
        else
            box->button(QMessageBox::Ok)->click();
    }

    void record(QMessageBox* box) {
        const quendar::TForm1& form = window_.form();
        Box b;
        b.title = box->windowTitle();
        b.text = box->text();
        b.onlyOk = box->buttons().size() == 1 && box->button(QMessageBox::Ok);
        b.modal = box->isModal();
        b.centred = (box->frameGeometry().center() - box->screen()->availableGeometry().center())
                        .manhattanLength() <= 1;
        b.flightStopped = !form.Timer1.Enabled() && !window_.timerRunning(quendar::TimerId::Timer1);
        b.fallStopped = !form.Timer4.Enabled() && !window_.timerRunning(quendar::TimerId::Timer4);
        b.sceneShown = Child(window_, "Ball")->geometry() == RectOf(form.Ball) &&
                       Child(window_, "Image2")->geometry() == RectOf(form.Image2) &&
                       Child(window_, "Image2")->isVisible() == form.Image2.Visible &&
                       Child(window_, "Panel2")->width() == form.Panel2.Width;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        b.pointerBlank = cursor && cursor->shape() == Qt::BlankCursor;
        b.othersOpen = static_cast<int>(open_.size());
        const int index = static_cast<int>(boxes.size());
        boxes << b;
        open_[box] = Open{index, ticks_, {}};
        open_[box].age.start();
        onOpen(index);
    }

    GameWindow& window_;
    QTimer poll_;
    int ticks_ = 0;
    QHash<QMessageBox*, Open> open_;
};

bool AnyBoxShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return true;
    return false;
}

void ShowAndWait(GameWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

Q_DECLARE_METATYPE(Ending)

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void flightTimer();
    void endings_data();
    void endings();
    void secondBoxOverFirst();
    void blankPointer();
    void closing_data();
    void closing();
};

void SessionTest::initTestCase() {
    // Only the window itself may end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Each tick of Timer1 is one step of the flight, on screen by the time the
// tick is reported; stopping the timer takes effect at once.
void SessionTest::flightTimer() {
    GameWindow window;
    ShowAndWait(window);
    Freeze(window);
    quendar::TForm1& form = window.form();
    int steps = 0, outOfStep = 0;
    QObject::connect(&window, &GameWindow::timerFired, &window, [&](quendar::TimerId id) {
        QCOMPARE(id, quendar::TimerId::Timer1);
        ++steps;
        if (form.vars.Step != steps) ++outOfStep;
        if (Child(window, "Ball")->geometry() != RectOf(form.Ball)) ++outOfStep;
    });
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QVERIFY(window.timerRunning(quendar::TimerId::Timer1));
    QTRY_VERIFY(steps >= 5);
    QCOMPARE(outOfStep, 0);

    form.Timer1.SetEnabled(false);
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer1));
    const int stepsWhenStopped = steps;
    QTest::qWait(100);
    QCOMPARE(steps, stepsWhenStopped);
}

void SessionTest::endings_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("ball lost") << Ending::LostBall << "Game Over" << false;
    QTest::newRow("burnt") << Ending::Burnt << "Game Over!" << false;
    QTest::newRow("won") << Ending::Won << "Congratulations. You win!" << false;
    QTest::newRow("won, box closed") << Ending::Won << "Congratulations. You win!" << true;
}

void SessionTest::endings() {
    QFETCH(Ending, ending);
    QFETCH(QString, text);
    QFETCH(bool, byCloseBox);

    GameWindow window;
    ShowAndWait(window);
    Freeze(window, {quendar::TimerId::Timer3, quendar::TimerId::Timer5});  // the skull keeps wandering under the box
    quendar::TForm1& form = window.form();
    BoxWatcher watcher(window);
    watcher.useCloseBox = byCloseBox;
    Provoke(ending, form);
    window.sync();

    QTRY_COMPARE(watcher.dismissed.size(), 1);
    const BoxWatcher::Box& box = watcher.boxes.at(0);
    QCOMPARE(box.title, QStringLiteral("Quendar"));
    QCOMPARE(box.text, text);
    QVERIFY(box.onlyOk);
    QVERIFY(box.modal);
    QVERIFY(box.centred);
    QVERIFY(box.flightStopped);
    QVERIFY(box.fallStopped);
    QVERIFY(box.sceneShown);
    QVERIFY(box.pointerBlank);
    QVERIFY2(box.ticksWhileOpen >= 3, "the skull's timer stopped under the box");

    // Once dismissed: the bar full, the flame hidden, nothing in flight.
    QVERIFY(!AnyBoxShown());
    QCOMPARE(form.Panel2.Width, quendar::kFullLife);
    QCOMPARE(Child(window, "Panel2")->width(), quendar::kFullLife);
    QVERIFY(!form.Image2.Visible);
    QVERIFY(Child(window, "Image2")->isHidden());
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer1));
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer4));
}

// A flame that lands while the first box is open opens a second over it.
void SessionTest::secondBoxOverFirst() {
    GameWindow window;
    ShowAndWait(window);
    Freeze(window, {quendar::TimerId::Timer3, quendar::TimerId::Timer5});
    quendar::TForm1& form = window.form();
    BoxWatcher watcher(window);
    watcher.onOpen = [&](int index) {
        if (index == 0) {
            quendar::test::DropFlameOnPaddle(form);
            window.sync();
        }
    };
    watcher.mayDismiss = [&](int index) { return index > 0 || watcher.boxes.size() > 1; };
    quendar::test::LoseBall(form);
    window.sync();

    QTRY_COMPARE(watcher.dismissed.size(), 2);
    QCOMPARE(watcher.boxes.size(), 2);
    QCOMPARE(watcher.boxes[0].text, QStringLiteral("Game Over"));
    QCOMPARE(watcher.boxes[1].text, QStringLiteral("Game Over!"));
    QCOMPARE(watcher.boxes[1].othersOpen, 1);
    QVERIFY(watcher.boxes[1].fallStopped);
    QVERIFY(watcher.boxes[1].sceneShown);
    QCOMPARE(watcher.dismissed, QList<int>({1, 0}));
    for (const BoxWatcher::Box& box : watcher.boxes) QVERIFY(box.ticksWhileOpen >= 3);

    QVERIFY(!AnyBoxShown());
    QCOMPARE(form.Panel2.Width, quendar::kFullLife);
    QVERIFY(!form.Image2.Visible);
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer1));
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer4));
}

// Hidden from the window's creation on, over every window of the program
// (the boxes are checked in `endings`), and given back with the window.
void SessionTest::blankPointer() {
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        GameWindow window;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::BlankCursor);
        ShowAndWait(window);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void SessionTest::closing_data() {
    QTest::addColumn<int>("boxesOpen");
    QTest::newRow("no box") << 0;
    QTest::newRow("one box") << 1;
    QTest::newRow("two boxes") << 2;
}

// Closing ends the event loop with status 0 at once, from inside any
// message boxes too.
void SessionTest::closing() {
    QFETCH(int, boxesOpen);

    GameWindow window;
    ShowAndWait(window);
    Freeze(window, {quendar::TimerId::Timer3, quendar::TimerId::Timer5});
    quendar::TForm1& form = window.form();
    BoxWatcher watcher(window);
    watcher.mayDismiss = [](int) { return false; };
    watcher.onOpen = [&](int index) {
        if (index + 1 < boxesOpen) {
            quendar::test::DropFlameOnPaddle(form);
            window.sync();
        } else {
            window.close();
        }
    };
    QTimer::singleShot(0, &window, [&] {
        if (boxesOpen == 0)
            window.close();
        else
            quendar::test::LoseBall(form);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(watcher.boxes.size(), boxesOpen);
    QVERIFY(watcher.dismissed.isEmpty());
    QVERIFY(!window.isVisible());
    QVERIFY(!AnyBoxShown());
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
