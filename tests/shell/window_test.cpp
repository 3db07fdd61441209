// The window as the player sees it: its settings, where every element sits,
// what the pictures and the bottom bar look like, and where keys and pointer
// events go.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <set>

#include "game_window.h"
#include "layout.h"
#include "game.h"
#include "support.h"

using quendar::AllOf;
using quendar::GameWindow;
using quendar::NameOf;
using quendar::TimerId;
using quendar::test::Freeze;
using quendar::test::RectOf;

namespace {

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);

QImage Grab(GameWindow& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Stored(const char* resource) {
    return QImage(QString::fromLatin1(resource)).convertToFormat(QImage::Format_ARGB32);
}

QString Where(int x, int y) {
    return QStringLiteral("at (%1, %2)").arg(x).arg(y);
}

// A left click at window point `where`, sent as Qt sends it: to the widget
// under the point, from where it may be handed on to the window. (QTest would
// take the top-left pixel, a null point, for the widget's middle.)
void Click(GameWindow& window, QPoint where) {
    QWidget* target = window.childAt(where);
    if (!target) target = &window;
    const QPoint local = target->mapFrom(&window, where);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

// A move without a button, delivered the way the platform delivers one.
void MoveTo(GameWindow& window, QPoint where) {
    QCursor::setPos(window.mapToGlobal(where));
    QCoreApplication::processEvents();
}

void ShowAndWait(GameWindow& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowSettings();
    void elementsFromLayout();
    void storedPictures_data();
    void storedPictures();
    void paddleRows();
    void ballDisc();
    void skullKeepsItsSquare();
    void flameOverSkull();
    void bottomBar_data();
    void bottomBar();
    void addressFits_data();
    void addressFits();
    void framePlace_data();
    void framePlace();
    void pointerRouting_data();
    void pointerRouting();
    void routingMatchesCore();
    void keys_data();
    void keys();
};

void WindowTest::windowSettings() {
    GameWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvel Software - Quendar 2.0"));
    QCOMPARE(window.size(), QSize(370, 392));
    QCOMPARE(window.minimumSize(), window.size());
    QCOMPARE(window.maximumSize(), window.size());

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    const QPoint offCentre =
        window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1, "the window is not centred on the screen");

    QCOMPARE(window.palette().color(QPalette::Window), kSilver);
    QCOMPARE(window.font().pixelSize(), 11);
    QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
    QVERIFY(!window.windowIcon().isNull());

    // Timer2, Timer3 and Timer5 count from creation on; Timer1 and Timer4 wait.
    const bool running[] = {false, true, true, false, true};
    for (const TimerId id : AllOf<TimerId>())
        QVERIFY2(window.timerRunning(id) == running[quendar::IndexOf(id)],
                 NameOf(id).data());
}

void WindowTest::elementsFromLayout() {
    GameWindow window;
    struct Expected {
        const char* name;
        const char* parent;
        QRect box;
        bool visible;
    };
    // Where the stored layout puts them once FormCreate has filled the life
    // bar and put the ball on the paddle.
    const Expected expected[] = {
        {"Board", "", {8, 362, 105, 15}, true},  {"Ball", "", {58, 355, 7, 7}, true},
        {"Image1", "", {58, 62, 79, 80}, true},  {"Image2", "", {80, 174, 33, 33}, false},
        {"Panel1", "", {0, 380, 370, 12}, true}, {"Label2", "Panel1", {130, 0, 119, 13}, true},
        {"Panel2", "", {0, 380, 370, 12}, true}, {"Label1", "Panel2", {130, 0, 119, 13}, true},
    };
    for (const Expected& e : expected) {
        auto* widget = window.findChild<QWidget*>(QString::fromLatin1(e.name));
        QVERIFY2(widget, e.name);
        QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(e.parent));
        QCOMPARE(widget->geometry(), e.box);
        QCOMPARE(!widget->isHidden(), e.visible);
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }

    // Later siblings are stacked over earlier ones: the pictures in the
    // stored order, both panels over them, Panel2 over Panel1.
    QStringList stacking;
    for (QObject* child : window.children())
        if (child->isWidgetType()) stacking << child->objectName();
    QCOMPARE(stacking, QStringList({"Board", "Ball", "Image1", "Image2", "Panel1", "Panel2"}));
}

void WindowTest::storedPictures_data() {
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("colours");  // every opaque pixel is one of these
    QTest::addColumn<bool>("masked");

    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), silver = qRgb(192, 192, 192),
               grey = qRgb(128, 128, 128), olive = qRgb(128, 128, 0), red = qRgb(255, 0, 0),
               yellow = qRgb(255, 255, 0), navy = qRgb(0, 0, 128), blue = qRgb(0, 0, 255),
               cyan = qRgb(0, 255, 255);
    QTest::newRow("ball") << ":/ball.xpm" << QSize(7, 7) << QList<QRgb>{navy, white} << false;
    QTest::newRow("skull") << ":/skull.xpm" << QSize(32, 32)
                           << QList<QRgb>{black, white, silver, grey, olive} << false;
    QTest::newRow("flame") << ":/flame.xpm" << QSize(32, 32)
                           << QList<QRgb>{red, yellow, navy, blue, black} << true;
    QTest::newRow("icon") << ":/quendar.xpm" << QSize(32, 32)
                          << QList<QRgb>{navy, blue, cyan, white, grey} << true;
}

void WindowTest::storedPictures() {
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, colours);
    QFETCH(bool, masked);

    const QImage image = Stored(qPrintable(resource));
    QCOMPARE(image.size(), size);
    bool anyClear = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                anyClear = true;
                continue;
            }
            QVERIFY2(qAlpha(pixel) == 255 && colours.contains(pixel), qPrintable(Where(x, y)));
        }
    QCOMPARE(anyClear, masked);
    if (masked) QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

// Fifteen one-colour rows, stretched from 60 to the paddle's 105 pixels.
void WindowTest::paddleRows() {
    GameWindow window;
    const quendar::Element& board = window.form().Board;
    const QImage shot = Grab(window);
    const int rows[15][2] = {{233, 16},  {213, 30}, {190, 46}, {165, 65}, {139, 84},
                             {112, 103}, {86, 122}, {62, 139}, {40, 155}, {22, 168},
                             {9, 178},   {22, 168}, {40, 155}, {62, 139}, {86, 122}};
    for (int row = 0; row < 15; ++row) {
        const int y = board.Top + row;
        const QColor colour(rows[row][0], 0, rows[row][1]);
        for (int x = board.Left; x < board.Left + board.Width; ++x)
            QVERIFY2(shot.pixelColor(x, y) == colour, qPrintable(Where(x, y)));
        QCOMPARE(shot.pixelColor(board.Left - 1, y), kSilver);
        QCOMPARE(shot.pixelColor(board.Left + board.Width, y), kSilver);
    }
}

// The navy disc is drawn; its white corners let what lies beneath show.
void WindowTest::ballDisc() {
    GameWindow window;
    quendar::TForm1& form = window.form();
    form.Ball.Left = form.Board.Left + 20;  // over the paddle's stripes
    form.Ball.Top = form.Board.Top + 4;
    form.Ball.Visible = false;
    window.sync();
    const QImage beneath = Grab(window);
    form.Ball.Visible = true;
    window.sync();
    const QImage shot = Grab(window);

    const char* rows[] = {"WWNNNWW", "WNNNNNW", "NNNNNNN", "NNNNNNN",
                          "NNNNNNN", "WNNNNNW", "WWNNNWW"};
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const int x = form.Ball.Left + column, y = form.Ball.Top + row;
            const QColor want = rows[row][column] == 'N' ? kNavy : beneath.pixelColor(x, y);
            QVERIFY2(shot.pixelColor(x, y) == want, qPrintable(Where(x, y)));
        }
    QVERIFY(beneath.pixelColor(form.Ball.Left, form.Ball.Top) != kSilver);
}

// Drawn 79 by 79 at the box's top-left, crisp, with the box's bottom row
// showing the background.
void WindowTest::skullKeepsItsSquare() {
    GameWindow window;
    quendar::Element& skull = window.form().Image1;
    skull.Left = 100;
    skull.Top = 100;
    window.sync();
    const QImage shot = Grab(window);
    const QImage stored = Stored(":/skull.xpm");

    // The middle of each stored pixel's block on screen.
    for (int sy = 0; sy < 32; ++sy)
        for (int sx = 0; sx < 32; ++sx) {
            const int x = skull.Left + (2 * sx + 1) * 79 / 64;
            const int y = skull.Top + (2 * sy + 1) * 79 / 64;
            QVERIFY2(shot.pixel(x, y) == stored.pixel(sx, sy), qPrintable(Where(x, y)));
        }
    // Nearest-neighbour only: no colour on screen that the picture lacks.
    QSet<QRgb> own;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) own.insert(stored.pixel(x, y));
    for (int y = skull.Top; y < skull.Top + 79; ++y)
        for (int x = skull.Left; x < skull.Left + 79; ++x)
            QVERIFY2(own.contains(shot.pixel(x, y)), qPrintable(Where(x, y)));
    for (int x = skull.Left; x < skull.Left + skull.Width; ++x)
        QVERIFY2(shot.pixelColor(x, skull.Top + 79) == kSilver,
                 qPrintable(Where(x, skull.Top + 79)));
}

void WindowTest::flameOverSkull() {
    GameWindow window;
    quendar::TForm1& form = window.form();
    form.Image1.Left = 100;
    form.Image1.Top = 100;
    form.Image2.Left = 120;
    form.Image2.Top = 110;
    window.sync();
    const QImage withoutFlame = Grab(window);
    form.Image2.Visible = true;
    window.sync();
    const QImage shot = Grab(window);
    const QImage flame = Stored(":/flame.xpm");

    int skullShowsThrough = 0;
    for (int dy = 0; dy < form.Image2.Height; ++dy)
        for (int dx = 0; dx < form.Image2.Width; ++dx) {
            const int x = form.Image2.Left + dx, y = form.Image2.Top + dy;
            const bool painted = dx < 32 && dy < 32 && qAlpha(flame.pixel(dx, dy)) == 255;
            const QRgb want = painted ? flame.pixel(dx, dy) : withoutFlame.pixel(x, y);
            QVERIFY2(shot.pixel(x, y) == want, qPrintable(Where(x, y)));
            if (!painted && withoutFlame.pixelColor(x, y) != kSilver) ++skullShowsThrough;
        }
    QVERIFY(skullShowsThrough > 0);
}

void WindowTest::bottomBar_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("full") << 370;
    QTest::newRow("200") << 200;
    QTest::newRow("130") << 130;
}

// Lime text on black up to the life bar's end, black text on yellow beyond.
void WindowTest::bottomBar() {
    QFETCH(int, width);
    GameWindow window;
    window.form().Panel2.Width = width;
    window.sync();
    const QImage shot = Grab(window);

    const int textLeft = 130, textEnd = 130 + 119;
    int lime = 0, darkOnYellow = 0;
    bool blackAtEnd = false, yellowPastEnd = false;
    for (int y = 380; y < 392; ++y)
        for (int x = 0; x < 370; ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool text = x >= textLeft && x < textEnd;
            if (x < width) {
                // black, lime, or shades between the two
                QVERIFY2(c.red() == 0 && c.blue() == 0, qPrintable(Where(x, y)));
                if (!text) QVERIFY2(c.green() == 0, qPrintable(Where(x, y)));
                if (c.green() >= 128) ++lime;
                if (x == width - 1 && c == Qt::black) blackAtEnd = true;
            } else {
                // yellow, black, or shades between the two
                QVERIFY2(c.blue() == 0 && c.red() == c.green(), qPrintable(Where(x, y)));
                if (!text) QVERIFY2(c.red() == 255, qPrintable(Where(x, y)));
                if (c.red() < 128) ++darkOnYellow;
                if (x == width && c == Qt::yellow) yellowPastEnd = true;
            }
        }
    QCOMPARE(lime > 0, width > textLeft);
    QCOMPARE(darkOnYellow > 0, width < textEnd);
    QVERIFY(blackAtEnd);
    QCOMPARE(yellowPastEnd, width < 370);
}

void WindowTest::addressFits_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("ratio");  // device pixels per logical pixel
    for (const char* label : {"Label1", "Label2"})
        for (int ratio : {1, 2})
            QTest::addRow("%s at %d", label, ratio) << QString::fromLatin1(label) << ratio;
}

// The whole address shows inside its label, last letter included, with the
// fonts the game installs, on screens of either supported density.
void WindowTest::addressFits() {
    QFETCH(QString, label);
    QFETCH(int, ratio);
    GameWindow window;
    const QWidget* widget = window.findChild<QWidget*>(label);
    QVERIFY(widget);
    const int inkRight = quendar::test::TextInkRight(
        *widget, QString::fromUtf8(quendar::kMakerAddress.data(),
                                   static_cast<int>(quendar::kMakerAddress.size())),
        ratio);
    QVERIFY(inkRight > widget->width() / 2);
    QVERIFY2(inkRight < widget->width(),
             qPrintable(QStringLiteral("ink up to x = %1 in a label %2 wide")
                            .arg(inkRight)
                            .arg(widget->width())));
}

void WindowTest::framePlace_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");
    const QRect desk(0, 0, 1280, 800);
    QTest::newRow("fits: centred") << QSize(380, 420) << desk << QPoint(450, 190);
    QTest::newRow("fits a panelled area") << QSize(380, 420) << QRect(0, 30, 1280, 770)
                                          << QPoint(450, 205);
    QTest::newRow("exactly fits") << QSize(1280, 800) << desk << QPoint(0, 0);
    QTest::newRow("too high") << QSize(380, 801) << desk << QPoint(0, 0);
    QTest::newRow("too wide") << QSize(1281, 420) << desk << QPoint(0, 0);
    QTest::newRow("twice the size on 1280x800, under a top panel")
        << QSize(750, 814) << QRect(0, 28, 1280, 772) << QPoint(0, 28);
    QTest::newRow("second screen, too small") << QSize(380, 420) << QRect(1280, 0, 640, 400)
                                              << QPoint(1280, 0);
}

// A frame that fits is centred; one that does not starts at the top-left of
// the available area, title bar on screen.
void WindowTest::framePlace() {
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, place);
    QCOMPARE(quendar::FramePlace(frame, available), place);
}

void WindowTest::pointerRouting_data() {
    QTest::addColumn<bool>("press");  // else a move
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<bool>("reaches");

    // With the layout as it starts: skull at (58, 62), ball resting at
    // (58, 355) on the paddle at (8, 362), flame hidden at (80, 174).
    QTest::newRow("press on the skull") << true << QPoint(97, 100) << false;
    QTest::newRow("press on the skull's bottom row") << true << QPoint(97, 141) << false;
    QTest::newRow("press on the resting ball") << true << QPoint(61, 358) << false;
    QTest::newRow("press on the ball's clear corner") << true << QPoint(58, 355) << false;
    QTest::newRow("press on the paddle") << true << QPoint(60, 369) << false;
    QTest::newRow("press on the bar's text") << true << QPoint(150, 384) << false;
    QTest::newRow("press on the bar") << true << QPoint(300, 390) << false;
    QTest::newRow("press on the background") << true << QPoint(250, 250) << true;
    QTest::newRow("press where the flame hides") << true << QPoint(90, 190) << true;
    QTest::newRow("move over the paddle") << false << QPoint(60, 369) << false;
    QTest::newRow("move over the bar") << false << QPoint(200, 385) << false;
    QTest::newRow("move over the skull") << false << QPoint(97, 100) << false;
    QTest::newRow("move over the background") << false << QPoint(200, 300) << true;
    QTest::newRow("move where the flame hides") << false << QPoint(90, 190) << true;
}

void WindowTest::pointerRouting() {
    QFETCH(bool, press);
    QFETCH(QPoint, where);
    QFETCH(bool, reaches);

    GameWindow window;
    ShowAndWait(window);
    Freeze(window);
    const quendar::TForm1& form = window.form();
    const int boardLeft = form.Board.Left;
    QCOMPARE(quendar::ReachesForm(form, where.x(), where.y()), reaches);

    if (press) {
        Click(window, where);
        QCOMPARE(form.Timer1.Enabled(), reaches);
        QCOMPARE(window.timerRunning(TimerId::Timer1), reaches);
        QCOMPARE(form.Board.Left, boardLeft);
    } else {
        MoveTo(window, where);
        QCOMPARE(form.Board.Left, reaches ? where.x() : boardLeft);
        QVERIFY(!form.Timer1.Enabled());
    }
}

// Presses and moves all over a busy scene go where the core's rule says.
void WindowTest::routingMatchesCore() {
    GameWindow window;
    ShowAndWait(window);
    Freeze(window);
    quendar::TForm1& form = window.form();
    form.Panel2.Width = 200;
    form.Image1.Left = 150;
    form.Image1.Top = 120;
    form.Image2 = {170, 160, 33, 33, true};  // over the skull's lower part
    form.Board.Left = 300;                   // partly beyond the right edge
    form.RestBall();
    window.sync();
    const quendar::Element board = form.Board, ball = form.Ball;
    const quendar::Variables vars = form.vars;

    // A coarse grid plus both sides of every element's edges.
    std::set<int> xs, ys;
    for (int v = 0; v < 370; v += 3) xs.insert(v);
    for (int v = 0; v < 392; v += 3) ys.insert(v);
    for (const quendar::Element* e :
         {&form.Board, &form.Ball, &form.Image1, &form.Image2, &form.Panel1, &form.Panel2}) {
        for (int x : {e->Left - 1, e->Left, e->Left + e->Width - 1, e->Left + e->Width})
            if (x >= 0 && x < 370) xs.insert(x);
        for (int y : {e->Top - 1, e->Top, e->Top + e->Height - 1, e->Top + e->Height})
            if (y >= 0 && y < 392) ys.insert(y);
    }

    QStringList wrong;
    int reached = 0;
    for (int y : ys)
        for (int x : xs) {
            const bool expected = quendar::ReachesForm(form, x, y);
            reached += expected;

            Click(window, QPoint(x, y));
            const bool pressed = form.Timer1.Enabled();
            form.Timer1.SetEnabled(false);
            form.vars = vars;

            MoveTo(window, QPoint(x, y));
            const bool moved = form.Board.Left != board.Left;
            form.Board = board;
            form.Ball = ball;
            window.sync();

            if ((pressed != expected || moved != expected) && wrong.size() < 10)
                wrong << QStringLiteral("(%1, %2): core %3, press %4, move %5")
                             .arg(x)
                             .arg(y)
                             .arg(expected)
                             .arg(pressed)
                             .arg(moved);
        }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    QVERIFY(reached > 0);
}

void WindowTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("boardLeft");
    QTest::addColumn<bool>("launches");
    QTest::newRow("Right") << int(Qt::Key_Right) << 18 << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << -2 << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << 8 << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 8 << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << 8 << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << 8 << false;
    QTest::newRow("A") << int(Qt::Key_A) << 8 << false;
}

// Keys reach the game through the window's own input, with the pointer's
// last press on an element that takes no focus.
void WindowTest::keys() {
    QFETCH(int, key);
    QFETCH(int, boardLeft);
    QFETCH(bool, launches);

    GameWindow window;
    ShowAndWait(window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Freeze(window);
    QWidget* skull = window.findChild<QWidget*>(QStringLiteral("Image1"));
    QTest::mouseClick(skull, Qt::LeftButton);

    QTest::keyClick(window.windowHandle(), Qt::Key(key));
    const quendar::TForm1& form = window.form();
    QCOMPARE(form.Board.Left, boardLeft);
    QCOMPARE(form.Timer1.Enabled(), launches);
    QCOMPARE(window.timerRunning(TimerId::Timer1), launches);
    // A resting ball rides on the paddle, on screen too.
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("Board"))->x(), boardLeft);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("Ball"))->geometry(), RectOf(form.Ball));
    QCOMPARE(form.Ball.Left, boardLeft + quendar::kBallRestOffset);
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
