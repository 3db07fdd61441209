// The game window asked to fill the screen on a real Wayland compositor (run
// by weston.sh and sway.sh): what the frame's maximise button or a full-screen
// request does. A compositor ends a client whose frame does not match a
// maximised state, so this passing at all is half the test; the window must
// also come back to normal at its fixed size, and the game keep running.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "game_window.h"
#include "layout.h"
#include "wayland_exit.h"

using quendar::GameWindow;
using quendar::kWindowLayout;

class WaylandStatesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    void fillRequestLeavesTheGameAtItsSize_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("maximised") << Qt::WindowMaximized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }

    void fillRequestLeavesTheGameAtItsSize() {
        QFETCH(Qt::WindowState, state);
        const QSize fixed(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
        GameWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));

        QSignalSpy skullSteps(&window, &GameWindow::timerFired);
        QWindow* handle = window.windowHandle();
        bool filled = false;
        connect(handle, &QWindow::windowStateChanged, this,
                [&](Qt::WindowState now) { filled = filled || now == state; });
        // What the frame's button does.
        handle->setWindowStates(state);
        QVERIFY(filled);
        // Back to normal once the compositor has answered, and held there.
        QTRY_COMPARE_WITH_TIMEOUT(handle->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen),
                                  Qt::WindowStates(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window.size(), fixed, 10000);
        QTest::qWait(500);
        QCOMPARE(window.size(), fixed);
        QCOMPARE(window.minimumSize(), fixed);
        QCOMPARE(window.maximumSize(), fixed);
        // The game still runs: its timers keep firing.
        skullSteps.clear();
        QTRY_VERIFY_WITH_TIMEOUT(skullSteps.count() >= 3, 5000);
    }
};

// Ends as the game does on Wayland, whose way out this test shares.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    WaylandStatesTest test;
    const int status = QTest::qExec(&test, argc, argv);
    quendar::EndOnWayland(status);
    return status;
}
#include "states_test.moc"
