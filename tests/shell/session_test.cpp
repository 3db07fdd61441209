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
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <functional>

#include "game.h"
#include "game_window.h"
#include "support.h"

using quendar::GameWindow;
using quendar::test::Freeze;
using quendar::test::RectOf;
using quendar::test::ShowAndWait;

namespace {

// Whether the screen shows the form as it is.
bool ShowsForm(GameWindow& window) {
    return quendar::test::SceneMismatches(quendar::test::OnScreen(window), window.form()).isEmpty();
}

enum class Ending { LostBall, Burnt, Won };

void Provoke(Ending ending, quendar::TForm1& form) {
    switch (ending) {
        case Ending::LostBall: quendar::test::LoseBall(form); break;
        case Ending::Burnt: quendar::test::DropFlameOnPaddle(form); break;
        case Ending::Won: quendar::test::WinGame(form); break;
    }
}

// The width a window manager needs to show `caption` in full in a dialog's
// title bar, from the fonts installed: the caption in the bold face of the
// common title-bar size (9 points, xfwm4's default; openbox's is 8), beside
// four buttons (menu or icon, minimise, maximise, close) as wide as the bar
// is high.
int CaptionRoom(const QString& caption) {
    QFont font = QApplication::font();
    font.setPointSize(9);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * bar;
}

// Looks at each message box from inside its own event loop as it opens, and
// dismisses it once the skull's timer has ticked a few times under it.
class BoxWatcher {
public:
    struct Box {
        QString title, text;
        bool onlyOk = false, centred = false;
        bool captionFits = false;  // wide enough for a window manager's caption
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
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && !open_.contains(box)) {
                record(box);
                return;
            }
        }
        // Only the newest box takes input, as with a modal one.
        QMessageBox* box = nullptr;
        for (auto it = open_.begin(); it != open_.end(); ++it)
            if (!box || it->index > open_[box].index) box = it.key();
        if (!box) return;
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
        b.captionFits = box->width() >= CaptionRoom(b.title);
        b.centred = (box->frameGeometry().center() - box->screen()->availableGeometry().center())
                        .manhattanLength() <= 1;
        b.flightStopped = !form.Timer1.Enabled() && !window_.timerRunning(quendar::TimerId::Timer1);
        b.fallStopped = !form.Timer4.Enabled() && !window_.timerRunning(quendar::TimerId::Timer4);
        b.sceneShown = ShowsForm(window_);
        // Over the box and each of its parts, which may ask for a pointer
        // of their own.
        b.pointerBlank = box->cursor().shape() == Qt::BlankCursor;
        for (const QWidget* part : box->findChildren<QWidget*>())
            b.pointerBlank = b.pointerBlank && part->cursor().shape() == Qt::BlankCursor;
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

// Asks the window to close as the window manager does: through the platform,
// where a window under a modal box would not hear it.
void CloseLikeTheDesktop(QWidget& window) {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle());
}

bool AnyBoxShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) return true;
    return false;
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
    void inputUnderBox();
    void boxBound();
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
        if (!ShowsForm(window)) ++outOfStep;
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
    QVERIFY(box.captionFits);
    QVERIFY(box.centred);
    QVERIFY(box.flightStopped);
    QVERIFY(box.fallStopped);
    QVERIFY(box.sceneShown);
    QVERIFY(box.pointerBlank);
    QVERIFY2(box.ticksWhileOpen >= 3, "the skull's timer stopped under the box");

    // Once dismissed: the bar full, the flame hidden, nothing in flight.
    QVERIFY(!AnyBoxShown());
    QCOMPARE(form.Panel2.Width, quendar::kFullLife);
    QVERIFY(!form.Image2.Visible);
    QVERIFY2(ShowsForm(window), "the screen is behind the game");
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

// While a box is open the game window takes no keys or pointer events and
// cannot take the keyboard from the box.
void SessionTest::inputUnderBox() {
    GameWindow window;
    ShowAndWait(window);
    Freeze(window);
    quendar::TForm1& form = window.form();
    BoxWatcher watcher(window);
    watcher.mayDismiss = [&](int) { return false; };
    QRect boardUnderBox, ballUnderBox;
    QString activeAfter;
    watcher.onOpen = [&](int) {
        QWindow* game = window.windowHandle();
        // The ball lies below the window: a move would put it back on the
        // paddle, a press or Enter would launch it.
        QTest::keyClick(game, Qt::Key_Right);
        QTest::keyClick(game, Qt::Key_Return);
        QTest::mouseMove(game, QPoint(250, 250));
        QTest::mouseClick(game, Qt::LeftButton, {}, QPoint(250, 250));
        boardUnderBox = RectOf(form.Board);
        ballUnderBox = RectOf(form.Ball);
        window.activateWindow();
        QTest::qWait(200);
        if (QWidget* active = QApplication::activeWindow())
            activeAfter = QString::fromLatin1(active->metaObject()->className());
        QCoreApplication::exit(0);
    };
    const QRect board = RectOf(form.Board);
    QTimer::singleShot(0, &window, [&] { quendar::test::LoseBall(form); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);

    QCOMPARE(watcher.boxes.size(), 1);
    QCOMPARE(boardUnderBox, board);
    QVERIFY2(ballUnderBox.top() > form.ClientHeight, "the ball came back under the box");
    QVERIFY(!window.timerRunning(quendar::TimerId::Timer1));
    QVERIFY2(activeAfter.contains(QStringLiteral("MessageBox")), qPrintable(activeAfter));
}

// Endings left alone stack at most kMaxOpenMessages boxes; one more ending
// does all the rest of its work without a box.
void SessionTest::boxBound() {
    GameWindow window;
    ShowAndWait(window);
    Freeze(window, {quendar::TimerId::Timer3, quendar::TimerId::Timer5});
    quendar::TForm1& form = window.form();
    BoxWatcher watcher(window);
    watcher.mayDismiss = [](int) { return false; };
    bool extraEnded = false;
    int boxesAfterExtra = 0;
    watcher.onOpen = [&](int index) {
        quendar::test::DropFlameOnPaddle(form);
        if (index + 1 == quendar::kMaxOpenMessages) {
            // The flame that lands now would open one box too many.
            form.Panel2.Width = 100;
            QTimer::singleShot(0, &window, [&] {
                QTRY_VERIFY_WITH_TIMEOUT(!form.Timer4.Enabled(), 5000);
                extraEnded = !form.Image2.Visible && form.Panel2.Width == quendar::kFullLife &&
                             !window.timerRunning(quendar::TimerId::Timer1) &&
                             !window.timerRunning(quendar::TimerId::Timer4);
                QCoreApplication::processEvents();
                boxesAfterExtra = static_cast<int>(watcher.boxes.size());
                CloseLikeTheDesktop(window);
            });
        }
        window.sync();
    };
    QTimer::singleShot(0, &window, [&] { quendar::test::LoseBall(form); });
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);
    QCOMPARE(QCoreApplication::exec(), 0);

    QCOMPARE(watcher.boxes.size(), quendar::kMaxOpenMessages);
    QCOMPARE(boxesAfterExtra, quendar::kMaxOpenMessages);
    QVERIFY(extraEnded);
    QCOMPARE(watcher.boxes.last().othersOpen, quendar::kMaxOpenMessages - 1);
}

// Hidden over the client area from the window's creation on (the boxes are
// checked in `endings`), and never application-wide, which would hide it over
// a frame Qt draws as well.
void SessionTest::blankPointer() {
    GameWindow window;
    QCOMPARE(window.cursor().shape(), Qt::BlankCursor);
    ShowAndWait(window);
    QCOMPARE(window.cursor().shape(), Qt::BlankCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void SessionTest::closing_data() {
    QTest::addColumn<int>("boxesOpen");
    QTest::newRow("no box") << 0;
    QTest::newRow("one box") << 1;
    QTest::newRow("two boxes") << 2;
    QTest::newRow("the most boxes") << quendar::kMaxOpenMessages;
}

// Closing, as the desktop asks it, ends the event loop with status 0 at once,
// from inside any message boxes too.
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
            CloseLikeTheDesktop(window);
        }
    };
    QTimer::singleShot(0, &window, [&] {
        if (boxesOpen == 0)
            CloseLikeTheDesktop(window);
        else
            quendar::test::LoseBall(form);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(30000);

    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(watcher.boxes.size(), boxesOpen);
    QVERIFY(watcher.dismissed.isEmpty());
    QVERIFY(!window.isVisible());
    QVERIFY(!AnyBoxShown());
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
