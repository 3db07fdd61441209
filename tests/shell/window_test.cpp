// The window as the player sees it: its settings, where every element sits,
// what the pictures and the bottom bar look like, what each change repaints,
// and where keys and pointer events go.
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <set>

#include "game.h"
#include "game_window.h"
#include "layout.h"
#include "support.h"

using quendar::AllOf;
using quendar::ElementId;
using quendar::GameWindow;
using quendar::kWindowLayout;
using quendar::LayoutOf;
using quendar::NameOf;
using quendar::TimerId;
using quendar::test::Freeze;
using quendar::test::Grab;
using quendar::test::OnScreen;
using quendar::test::RectOf;
using quendar::test::SceneMismatches;
using quendar::test::ShowAndWait;
using quendar::test::StoredBox;
using quendar::test::Where;

namespace {

// Each test builds its own GameWindow, sets the live form up through it and compares what comes
// out with the stored layout, with fixed colours or with what the core computes. A change made
// straight to the form reaches the painting only through sync(), so tests call that before Grab,
// which needs no shown window. Tests that read the screen or send real input first show the window
// and Freeze it, so that timers don't move the scene under them. A slot ending in _data fills the
// table that its namesake then reads row by row.
const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);

// An element's box as the layout stores it.
QRect BoxOf(ElementId id) {
    return StoredBox(LayoutOf(id));
}

// Where FormCreate rests the ball: on the paddle's top, at its offset.
QPoint RestingBall() {
    // The ball's height is taken off the paddle's top, so the ball's last row is the one just
    // above the paddle: a ball 7 high fills the rows from top - 7 to top - 1.
    const QRect board = BoxOf(ElementId::Board);
    return QPoint(board.left() + quendar::kBallRestOffset,
                  board.top() - BoxOf(ElementId::Ball).height());
}

// A point inside a stored element's box, `dx` and `dy` from its corner.
QPoint In(ElementId id, int dx, int dy) {
    return BoxOf(id).topLeft() + QPoint(dx, dy);
}

// A left click at window point `where`, sent as Qt sends it to the window.
// (QTest would take the top-left pixel, a null point, for the middle.)
void Click(GameWindow& window, QPoint where) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons held are those after the event, so the press carries the left button and the
        // release carries none, while both name the left button as their cause.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // An event carries both the local and the global position, and the two have to agree, so
        // the global one is worked out from the window's present place.
        QMouseEvent event(type, where, window.mapToGlobal(where), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }
}

// A move without a button, delivered the way the platform delivers one.
void MoveTo(GameWindow& window, QPoint where) {
    // The real cursor is moved, so the move comes back through the platform's event queue and
    // isn't there until events are processed. Due timers fire in that same call, so callers stop
    // the ones that would disturb the scene first.
    QCursor::setPos(window.mapToGlobal(where));
    QCoreApplication::processEvents();
}

// The regions of the window's paint events while it lives.
class PaintRecorder : public QObject {
public:
    // The filter sees only events sent to this one widget. Qt drops it when the recorder is
    // destroyed, so the recorder's scope sets which paints are counted.
    explicit PaintRecorder(QWidget& window) { window.installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Several paint events may come from one action; their regions are united, so neither
        // their number nor their order matters to the comparison.
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the window still paints as usual while it is watched.
        return false;
    }
};

using Action = std::function<void(GameWindow&)>;

}  // namespace

// Lets QTest keep an Action in a data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Action)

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
    void stacking_data();
    void stacking();
    void bottomBar_data();
    void bottomBar();
    void addressFits_data();
    void addressFits();
    void repaintsOnlyChanges_data();
    void repaintsOnlyChanges();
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
    const QSize client(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvel Software - Quendar 2.0"));
    QCOMPARE(window.size(), client);
    // With the minimum and the maximum both equal to the size, the window can't be resized.
    QCOMPARE(window.minimumSize(), window.size());
    QCOMPARE(window.maximumSize(), window.size());

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    // Centres are whole pixels, so an odd and an even length can't share one exactly. The
    // Manhattan length adds up both axes, so the limit allows one pixel on one axis, not one on
    // each.
    const QPoint offCentre =
        window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1, "the window is not centred on the screen");

    QCOMPARE(window.palette().color(QPalette::Window), kSilver);
    QCOMPARE(window.font().pixelSize(), kWindowLayout.FontPixelHeight);
    QCOMPARE(window.font().family(), QStringLiteral("Tahoma"));
    QVERIFY(!window.windowIcon().isNull());

    // The timers stored as on count from creation on; the others wait.
    for (const TimerId id : AllOf<TimerId>())
        QVERIFY2(window.timerRunning(id) == LayoutOf(id).Enabled, NameOf(id).data());
}

// Where the stored layout puts the elements once FormCreate has filled the
// life bar and put the ball on the paddle, and the window showing them there,
// stacked in the stored order.
void WindowTest::elementsFromLayout() {
    // Nothing is synced or shown here: the checks are on the state that the constructor alone
    // leaves behind.
    GameWindow window;
    const quendar::TForm1& form = window.form();
    const QRect board = BoxOf(ElementId::Board), ball = BoxOf(ElementId::Ball);
    QRect lifeBar = BoxOf(ElementId::Panel2);
    // Only the width differs from the stored box; position and height still have to be the stored
    // ones.
    lifeBar.setWidth(quendar::kFullLife);
    struct Expected {
        ElementId id;
        QRect box;
        bool visible;
    };
    const Expected expected[] = {
        {ElementId::Board, board, true},
        {ElementId::Ball, QRect(RestingBall(), ball.size()), true},
        {ElementId::Image1, BoxOf(ElementId::Image1), true},
        {ElementId::Image2, BoxOf(ElementId::Image2), false},
        {ElementId::Panel1, BoxOf(ElementId::Panel1), true},
        {ElementId::Panel2, lifeBar, true},
    };
    // The form's numbers are checked before the picture, so a wrong position is reported under its
    // element's name and not as a list of pixels.
    for (const Expected& e : expected) {
        const quendar::Element& element = form.ElementOf(e.id);
        QVERIFY2(RectOf(element) == e.box, NameOf(e.id).data());
        QVERIFY2(element.Visible == e.visible, NameOf(e.id).data());
    }

    // On screen: every element's picture or colour where the form has it.
    const QImage shot = Grab(window);
    // The labels' lines are left out of this comparison, which is why the line is looked for
    // separately below.
    const QStringList wrong = SceneMismatches(shot, form);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));

    // The labels' line starts at its label's place in the bar.
    const QRect text = quendar::test::TextArea();
    // Columns are searched from the left, and the first with a bright enough pixel ends both
    // loops. The full life bar is black behind lime text, so green of 128 or more means a pixel at
    // least about half covered by a letter. Without any ink the value stays -1 and fails the check
    // below.
    int firstInk = -1;
    for (int x = text.left(); x <= text.right() && firstInk < 0; ++x)
        for (int y = text.top(); y <= text.bottom(); ++y)
            if (shot.pixelColor(x, y).green() >= 128) {
                firstInk = x;
                break;
            }
    // Two columns of slack allow for the blank space a font may leave before its first letter and
    // for a faint, smoothed edge.
    QVERIFY2(firstInk >= text.left() && firstInk <= text.left() + 2,
             qPrintable(QStringLiteral("the line starts at x = %1").arg(firstInk)));
}

void WindowTest::storedPictures_data() {
    // The column holds an int because the icon is not an element and so has no ElementId; any
    // negative value selects it.
    QTest::addColumn<int>("element");  // -1: the icon
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRgb>>("colours");  // every opaque pixel is one of these
    QTest::addColumn<bool>("masked");

    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), silver = qRgb(192, 192, 192),
               grey = qRgb(128, 128, 128), olive = qRgb(128, 128, 0), red = qRgb(255, 0, 0),
               yellow = qRgb(255, 255, 0), navy = qRgb(0, 0, 128), blue = qRgb(0, 0, 255),
               cyan = qRgb(0, 255, 255);
    // White is listed as an opaque colour of the ball, and no clear pixel is expected, because
    // StoredPicture switches colour keying off. On screen those same white corners are
    // see-through, which ballDisc checks.
    QTest::newRow("ball") << int(ElementId::Ball) << QSize(7, 7) << QList<QRgb>{navy, white}
                          << false;
    QTest::newRow("skull") << int(ElementId::Image1) << QSize(32, 32)
                           << QList<QRgb>{black, white, silver, grey, olive} << false;
    QTest::newRow("flame") << int(ElementId::Image2) << QSize(32, 32)
                           << QList<QRgb>{red, yellow, navy, blue, black} << true;
    QTest::newRow("icon") << -1 << QSize(32, 32) << QList<QRgb>{navy, blue, cyan, white, grey}
                          << true;
}

void WindowTest::storedPictures() {
    QFETCH(int, element);
    QFETCH(QSize, size);
    QFETCH(QList<QRgb>, colours);
    QFETCH(bool, masked);

    // Both sources end up as ARGB32, so the pixels read below are plain, unpremultiplied values
    // that can be compared with qRgb colours.
    const QImage image =
        element < 0 ? QImage(QStringLiteral(":/quendar.xpm")).convertToFormat(QImage::Format_ARGB32)
                    : quendar::test::StoredPicture(static_cast<ElementId>(element));
    QCOMPARE(image.size(), size);
    bool anyClear = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A clear pixel's colour is of no account, so only its presence is noted. Every other
            // pixel has to be fully opaque; a half-clear one fails even if its colour is in the
            // list.
            if (qAlpha(pixel) == 0) {
                anyClear = true;
                continue;
            }
            QVERIFY2(qAlpha(pixel) == 255 && colours.contains(pixel), qPrintable(Where(x, y)));
        }
    // Works both ways: a masked picture needs at least one clear pixel, and an unmasked one may
    // have none.
    QCOMPARE(anyClear, masked);
    if (masked) QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

// Fifteen one-colour rows, stretched from 60 to the paddle's 105 pixels.
void WindowTest::paddleRows() {
    GameWindow window;
    const quendar::Element& board = window.form().Board;
    const QImage shot = Grab(window);
    // Each pair is red and blue, with green at 0. The blend runs from red down to its bluest at
    // row 10, then turns back, so rows 11 to 14 repeat rows 9 to 6.
    const int rows[15][2] = {{233, 16},  {213, 30}, {190, 46}, {165, 65}, {139, 84},
                             {112, 103}, {86, 122}, {62, 139}, {40, 155}, {22, 168},
                             {9, 178},   {22, 168}, {40, 155}, {62, 139}, {86, 122}};
    for (int row = 0; row < 15; ++row) {
        const int y = board.Top + row;
        const QColor colour(rows[row][0], 0, rows[row][1]);
        for (int x = board.Left; x < board.Left + board.Width; ++x)
            QVERIFY2(shot.pixelColor(x, y) == colour, qPrintable(Where(x, y)));
        // The columns just outside the box must be background, so stripes stretched one pixel too
        // far on either side fail.
        QCOMPARE(shot.pixelColor(board.Left - 1, y), kSilver);
        QCOMPARE(shot.pixelColor(board.Left + board.Width, y), kSilver);
    }
}

// The navy disc is drawn; its white corners let what lies beneath show.
void WindowTest::ballDisc() {
    GameWindow window;
    quendar::TForm1& form = window.form();
    // Four rows down, the ball's 7 rows cover paddle rows 4 to 10 and lie wholly on the stripes,
    // so a clear corner has something other than background to show.
    form.Ball.Left = form.Board.Left + 20;  // over the paddle's stripes
    form.Ball.Top = form.Board.Top + 4;
    form.Ball.Visible = false;
    window.sync();
    // Taken with the ball hidden, as the reference for its see-through pixels. The sync before
    // each Grab is needed because Grab paints the scene that the window already holds.
    const QImage beneath = Grab(window);
    form.Ball.Visible = true;
    window.sync();
    const QImage shot = Grab(window);

    const char* rows[] = {"WWNNNWW", "WNNNNNW", "NNNNNNN", "NNNNNNN",
                          "NNNNNNN", "WNNNNNW", "WWNNNWW"};
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const int x = form.Ball.Left + column, y = form.Ball.Top + row;
            // W marks a pixel that must match the picture without the ball. At the top-left corner
            // that is paddle row 4, so (139, 0, 84) is expected and not white.
            const QColor want = rows[row][column] == 'N' ? kNavy : beneath.pixelColor(x, y);
            QVERIFY2(shot.pixelColor(x, y) == want, qPrintable(Where(x, y)));
        }
    // Guards the setup: over plain silver, a corner filled with the background colour would pass
    // as clear.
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
    // The picture before stretching, 32 by 32, which the 79 by 79 square on screen is measured
    // against.
    const QImage stored = quendar::test::StoredPicture(ElementId::Image1);

    // The middle of each stored pixel's block on screen.
    for (int sy = 0; sy < 32; ++sy)
        for (int sx = 0; sx < 32; ++sx) {
            // One stored pixel spans 79/32, about 2.47, screen pixels, and its middle lies at (2 *
            // sx + 1) * 79 / 64, rounded down. Column 0 gives 1 and column 31 gives 77, both well
            // inside their blocks, so rounding at block edges doesn't affect the test.
            const int x = skull.Left + (2 * sx + 1) * 79 / 64;
            const int y = skull.Top + (2 * sy + 1) * 79 / 64;
            QVERIFY2(shot.pixel(x, y) == stored.pixel(sx, sy), qPrintable(Where(x, y)));
        }
    // Nearest-neighbour only: no colour on screen that the picture lacks.
    QSet<QRgb> own;
    // Middles alone would miss smoothing at the edges between blocks, so every pixel of the square
    // is also looked up among the picture's own colours.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) own.insert(stored.pixel(x, y));
    for (int y = skull.Top; y < skull.Top + 79; ++y)
        for (int x = skull.Left; x < skull.Left + 79; ++x)
            QVERIFY2(own.contains(shot.pixel(x, y)), qPrintable(Where(x, y)));
    // The square is 79 high, so offset 79 is the first row below it. A picture stretched to fill
    // the whole box would colour this row.
    for (int x = skull.Left; x < skull.Left + skull.Width; ++x)
        QVERIFY2(shot.pixelColor(x, skull.Top + 79) == kSilver,
                 qPrintable(Where(x, skull.Top + 79)));
}

void WindowTest::flameOverSkull() {
    GameWindow window;
    quendar::TForm1& form = window.form();
    form.Image1.Left = 100;
    form.Image1.Top = 100;
    // Places the flame's box inside the skull's square, which covers 100 to 178 both ways, so that
    // the flame's clear pixels have skull behind them.
    form.Image2.Left = 120;
    form.Image2.Top = 110;
    window.sync();
    const QImage withoutFlame = Grab(window);
    form.Image2.Visible = true;
    window.sync();
    const QImage shot = Grab(window);
    const QImage flame = quendar::test::StoredPicture(ElementId::Image2);

    int skullShowsThrough = 0;
    for (int dy = 0; dy < form.Image2.Height; ++dy)
        for (int dx = 0; dx < form.Image2.Width; ++dx) {
            const int x = form.Image2.Left + dx, y = form.Image2.Top + dy;
            // The flame is drawn at its own size, so offsets in the box are picture coordinates.
            // The box can reach beyond the 32 by 32 picture, and the bounds are tested first so
            // that pixel() is not asked for a place outside it.
            const bool painted = dx < 32 && dy < 32 && qAlpha(flame.pixel(dx, dy)) == 255;
            const QRgb want = painted ? flame.pixel(dx, dy) : withoutFlame.pixel(x, y);
            QVERIFY2(shot.pixel(x, y) == want, qPrintable(Where(x, y)));
            if (!painted && withoutFlame.pixelColor(x, y) != kSilver) ++skullShowsThrough;
        }
    // Without this the test could pass with nothing but silver behind the clear pixels, which
    // would say nothing about the skull.
    QVERIFY(skullShowsThrough > 0);
}

void WindowTest::stacking_data() {
    QTest::addColumn<int>("beneath");    // the element hidden and shown
    QTest::addColumn<QRect>("covered");  // where another element lies over it
    QTest::addColumn<QRect>("skull");
    QTest::addColumn<QRect>("ball");
    QTest::addColumn<QRect>("flame");  // an empty one stays hidden

    // The skull's picture is 79 by 79 at its box's corner.
    QTest::newRow("skull over the ball")
        << int(ElementId::Ball) << QRect(175, 150, 4, 7) << QRect(100, 100, 79, 80)
        << QRect(175, 150, 7, 7) << QRect();
    QTest::newRow("bar over the ball")
        << int(ElementId::Ball) << QRect(200, 380, 7, 3) << QRect(100, 100, 79, 80)
        << QRect(200, 376, 7, 7) << QRect();
    QTest::newRow("bar over the skull")
        << int(ElementId::Image1) << QRect(100, 380, 79, 12) << QRect(100, 340, 79, 80)
        << QRect(300, 200, 7, 7) << QRect();
    QTest::newRow("bar over the flame")
        << int(ElementId::Image2) << QRect(200, 380, 33, 12) << QRect(100, 100, 79, 80)
        << QRect(300, 200, 7, 7) << QRect(200, 360, 33, 33);
}

// Each element is painted over the ones stored before it, and the bar over
// every picture: hiding the one beneath changes nothing where the other
// covers it, though it shows beside.
void WindowTest::stacking() {
    // Skip
    QFETCH(int, beneath);
    QFETCH(QRect, covered);
    QFETCH(QRect, skull);
    QFETCH(QRect, ball);
    QFETCH(QRect, flame);

    GameWindow window;
    quendar::TForm1& form = window.form();
    auto place = [](quendar::Element& e, const QRect& box) {
        // An empty box leaves the element as the layout has it, which for the flame means hidden.
        if (box.isEmpty()) return;
        // Sets the whole element, visibility included, so the result doesn't depend on what the
        // layout stored for it.
        e = {box.x(), box.y(), box.width(), box.height(), true};
    };
    place(form.Image1, skull);
    place(form.Ball, ball);
    place(form.Image2, flame);
    // A reference into the live form, so hiding it below takes effect at the next sync.
    quendar::Element& under = form.ElementOf(static_cast<ElementId>(beneath));
    window.sync();
    const QImage shown = Grab(window);
    under.Visible = false;
    window.sync();
    const QImage hidden = Grab(window);

    bool showsBeside = false;
    // Clipped to the picture because an element may reach past the window's edge, where there is
    // no pixel to read.
    const QRect box = RectOf(under) & shown.rect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // Inside the covered area a single differing pixel fails the test. Outside it a
            // difference is wanted, but one is enough, as clear pixels and pixels of the same
            // colour don't change when the element is hidden.
            if (covered.contains(x, y))
                QVERIFY2(shown.pixel(x, y) == hidden.pixel(x, y), qPrintable(Where(x, y)));
            else if (shown.pixel(x, y) != hidden.pixel(x, y))
                showsBeside = true;
        }
    // Rules out an empty success: an element that was never drawn would also change nothing where
    // it is covered.
    QVERIFY(showsBeside);
}

void WindowTest::bottomBar_data() {
    quendar::test::AddLifeBarWidths();
}

void WindowTest::bottomBar() {
    QFETCH(int, width);
    GameWindow window;
    window.form().Panel2.Width = width;
    window.sync();
    const QImage shot = Grab(window);

    const QRect bar = BoxOf(ElementId::Panel1), text = quendar::test::TextArea();
    // textEnd is one past the last text column, so that it can be compared with widths. TextArea
    // is already cut off at the bar's edge.
    const int textLeft = text.left(), textEnd = text.left() + text.width();
    int lime = 0, darkOnYellow = 0;
    bool blackAtEnd = false, yellowPastEnd = false;
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool text = x >= textLeft && x < textEnd;
            // A column's x is compared directly with the life bar's width, which relies on the
            // life bar starting at x = 0. At width 200, column 199 is the last black one and
            // column 200 the first yellow one.
            if (x < width) {
                // black, lime, or shades between the two
                QVERIFY2(c.red() == 0 && c.blue() == 0, qPrintable(Where(x, y)));
                // Shades between background and letter are allowed only in the text's columns;
                // elsewhere the background must be pure.
                if (!text) QVERIFY2(c.green() == 0, qPrintable(Where(x, y)));
                if (c.green() >= 128) ++lime;
                // One pure pixel in the boundary column is enough, since a letter may cross that
                // column and colour some of its rows. The same holds for the yellow side.
                if (x == width - 1 && c == Qt::black) blackAtEnd = true;
            } else {
                // yellow, black, or shades between the two
                QVERIFY2(c.blue() == 0 && c.red() == c.green(), qPrintable(Where(x, y)));
                if (!text) QVERIFY2(c.red() == 255, qPrintable(Where(x, y)));
                if (c.red() < 128) ++darkOnYellow;
                if (x == width && c == Qt::yellow) yellowPastEnd = true;
            }
        }
    // Lime shows only if the life bar reaches past the text's first column, and dark letters on
    // yellow only if it stops before the text's end. At 200, inside the line, both must appear; at
    // the left edge the width equals textLeft, so there may be no lime.
    QCOMPARE(lime > 0, width > textLeft);
    QCOMPARE(darkOnYellow > 0, width < textEnd);
    QVERIFY(blackAtEnd);
    // A life bar as wide as the whole bar leaves no yellow column, so none is then expected.
    QCOMPARE(yellowPastEnd, width < bar.width());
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
    const quendar::Scene scene = quendar::SceneOf(window.form());
    // The result points into `scene`, which therefore has to outlive it. It is null if the label
    // has no layer, so it is checked before use.
    const quendar::Layer* layer = quendar::test::LayerNamed(scene, label.toStdString());
    QVERIFY(layer);
    // The full width of the text's box is used here, not the layer's clip.
    const int width = layer->textBox.w;
    // The font is the one the window picks for this layer. The result is already in logical
    // pixels: at ratio 2, ink in device column 399 counts as column 199.
    const int inkRight = quendar::test::TextInkRight(window.textFont(*layer),
                                                     quendar::ToQString(layer->text), ratio);
    QCOMPARE(quendar::ToQString(layer->text), quendar::ToQString(quendar::kMakerAddress));
    // A blank or far too narrow line would fit any label; this makes sure that real ink was
    // measured.
    QVERIFY(inkRight > width / 2);
    // Columns count from 0, so the last one inside a label is width - 1. Ink at x = width would
    // already be cut off.
    QVERIFY2(
        inkRight < width,
        qPrintable(QStringLiteral("ink up to x = %1 in a label %2 wide").arg(inkRight).arg(width)));
}

// After each handler, the window repaints the elements that changed, where
// they were and where they are, and nothing else; the screen then shows what
// a full repaint would.
void WindowTest::repaintsOnlyChanges_data() {
    // The column's type is exactly Action, so lambdas and the results of the helpers are wrapped
    // in Action before they go into a row. A bare lambda has a type of its own and would not
    // match.
    QTest::addColumn<Action>("setUp");
    QTest::addColumn<Action>("act");

    const Action none = [](GameWindow&) {};
    // Runs the timer's handler once, through the window's own timer.
    auto oneTick = [](TimerId id) {
        return [id](GameWindow& window) {
            int ticks = 0;
            const QMetaObject::Connection watch =
                QObject::connect(&window, &GameWindow::timerFired, [&](TimerId fired) {
                    // Stopping the timer as soon as it fires keeps the count at one, however long
                    // the event loop below goes on running. Signals from other timers are ignored.
                    if (fired != id) return;
                    ++ticks;
                    window.form().TimerOf(id).SetEnabled(false);
                });
            window.form().TimerOf(id).SetEnabled(true);
            // Runs the event loop until the tick has come or the wait times out. On a timeout the
            // macro returns from this lambda only, not from the test.
            QTRY_COMPARE(ticks, 1);
            // The slot writes to the local `ticks`, so once the tick has been seen the connection
            // is cut.
            QObject::disconnect(watch);
        };
    };
    auto key = [](Qt::Key key) {
        return [key](GameWindow& window) { QTest::keyClick(window.windowHandle(), key); };
    };

    QTest::newRow("Right: the paddle and the resting ball") << none << Action(key(Qt::Key_Right));
    QTest::newRow("Enter: nothing moves") << none << Action(key(Qt::Key_Return));
    QTest::newRow("pointer move") << none << Action([](GameWindow& window) {
        QTest::mouseMove(window.windowHandle(), QPoint(200, 300));
    });
    // Launching starts Timer1, so the setup stops it again; otherwise a step could run before the
    // old positions are recorded. The action then lets exactly one through.
    QTest::newRow("a flight step") << Action([](GameWindow& window) {
        window.form().LaunchBall();
        window.form().Timer1.SetEnabled(false);
    }) << Action(oneTick(TimerId::Timer1));
    QTest::newRow("a skull step") << none << Action(oneTick(TimerId::Timer2));
    QTest::newRow("a flame let go") << none << Action([](GameWindow& window) {
        window.game().Tick(TimerId::Timer5);
        window.sync();
    });
    // The flame's position may change here, but as it is hidden before and after, the test expects
    // no paint at all.
    QTest::newRow("a hidden flame falls") << none << Action([](GameWindow& window) {
        window.form().Image2.Visible = false;
        window.game().Tick(TimerId::Timer4);
        window.sync();
    });
    QTest::newRow("the bar shortens") << none << Action([](GameWindow& window) {
        window.form().Panel2.Width -= quendar::kLifePerHit;
        window.sync();
    });
}

void WindowTest::repaintsOnlyChanges() {
    QFETCH(Action, setUp);
    QFETCH(Action, act);

    GameWindow window;
    // There is no backing store worth reading until the window is exposed, and the key rows also
    // need it to be active.
    ShowAndWait(window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Freeze(window);
    setUp(window);
    window.sync();
    // The image is thrown away: the call is made to finish paints still pending from showing and
    // setting up, which would otherwise count as the action's.
    OnScreen(window);
    quendar::TForm1& form = window.form();
    // Copies, not references, since the action changes the elements in place.
    std::vector<quendar::Element> before;
    for (const ElementId id : AllOf<ElementId>()) before.push_back(form.ElementOf(id));

    QRegion painted;
    {
        // The recorder lives only in this block. The updates are flushed inside it so that their
        // paints are caught, and it is gone before Grab below paints the whole window.
        PaintRecorder recorder(window);
        act(window);
        OnScreen(window);
        painted = recorder.painted;
    }

    const QRect client(0, 0, kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
    QRegion changed;
    for (const ElementId id : AllOf<ElementId>()) {
        // The copies were pushed in AllOf's order, and IndexOf has to give the same order for old
        // and new to belong to one element.
        const quendar::Element& was = before[quendar::IndexOf(id)];
        const quendar::Element& now = form.ElementOf(id);
        if (was == now || (!was.Visible && !now.Visible)) continue;
        // Both the old and the new box count: the old one must be cleared and the new one drawn.
        // Moving the 105-wide paddle by 10 thus gives a strip 115 wide. An element that appears or
        // vanishes adds only the box where it was visible.
        if (was.Visible) changed += RectOf(was) & client;
        if (now.Visible) changed += RectOf(now) & client;
    }
    auto show = [](const QRegion& region) {
        QStringList rects;
        for (const QRect& r : region)
            rects << QStringLiteral("%1,%2 %3x%4")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        return rects.isEmpty() ? QStringLiteral("nothing") : rects.join(QStringLiteral(" + "));
    };
    // The regions must be equal, so painting too much fails just as painting too little does.
    QVERIFY2(
        painted == changed,
        qPrintable(QStringLiteral("painted %1, changed %2").arg(show(painted), show(changed))));
    // The right region may still have been painted with stale content, so the pixels are compared
    // as well.
    QVERIFY2(OnScreen(window) == Grab(window), "the screen differs from a full repaint");
}

void WindowTest::framePlace_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("place");
    const QRect desk(0, 0, 1280, 800);
    // Half the space left over on each axis: (1280 - 380) / 2 = 450 and (800 - 420) / 2 = 190. In
    // the next row the area's own top is added: 30 + (770 - 420) / 2 = 205.
    QTest::newRow("fits: centred") << QSize(380, 420) << desk << QPoint(450, 190);
    QTest::newRow("fits a panelled area")
        << QSize(380, 420) << QRect(0, 30, 1280, 770) << QPoint(450, 205);
    QTest::newRow("exactly fits") << QSize(1280, 800) << desk << QPoint(0, 0);
    // One pixel too many on one axis gives up centring on both: the width alone would fit and be
    // centred at 450, yet x is 0.
    QTest::newRow("too high") << QSize(380, 801) << desk << QPoint(0, 0);
    QTest::newRow("too wide") << QSize(1281, 420) << desk << QPoint(0, 0);
    QTest::newRow("twice the size on 1280x800, under a top panel")
        << QSize(750, 814) << QRect(0, 28, 1280, 772) << QPoint(0, 28);
    // The area's corner is not the desktop's: the height of 420 exceeds 400, so the frame goes to
    // this screen's own left edge at 1280.
    QTest::newRow("second screen, too small")
        << QSize(380, 420) << QRect(1280, 0, 640, 400) << QPoint(1280, 0);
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

    // With the layout as it starts: the ball resting on the paddle, the
    // flame hidden.
    const QPoint ball = RestingBall();
    const QPoint text = quendar::test::TextArea().topLeft();
    QTest::newRow("press on the skull") << true << In(ElementId::Image1, 39, 38) << false;
    // Routing goes by an element's box, not by what is painted. The skull's bottom row shows
    // background and the ball's corner is clear, yet both keep the press from the form.
    QTest::newRow("press on the skull's bottom row")
        << true << In(ElementId::Image1, 39, BoxOf(ElementId::Image1).height() - 1) << false;
    QTest::newRow("press on the resting ball") << true << ball + QPoint(3, 3) << false;
    QTest::newRow("press on the ball's clear corner") << true << ball << false;
    QTest::newRow("press on the paddle") << true << In(ElementId::Board, 52, 7) << false;
    QTest::newRow("press on the bar's text") << true << text + QPoint(20, 4) << false;
    QTest::newRow("press on the bar") << true << In(ElementId::Panel1, 300, 10) << false;
    QTest::newRow("press on the background") << true << QPoint(250, 250) << true;
    // A hidden element takes no part in routing, so the same kind of box lets the event through.
    QTest::newRow("press where the flame hides") << true << In(ElementId::Image2, 10, 16) << true;
    QTest::newRow("move over the paddle") << false << In(ElementId::Board, 52, 7) << false;
    QTest::newRow("move over the bar") << false << In(ElementId::Panel1, 200, 5) << false;
    QTest::newRow("move over the skull") << false << In(ElementId::Image1, 39, 38) << false;
    QTest::newRow("move over the background") << false << QPoint(200, 300) << true;
    QTest::newRow("move where the flame hides") << false << In(ElementId::Image2, 10, 16) << true;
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
    // The core's rule is checked against the table first, so a failure here points to the rule and
    // a later one to the window's handling.
    QCOMPARE(quendar::ReachesForm(form, where.x(), where.y()), reaches);

    if (press) {
        Click(window, where);
        // A press that reaches the form launches the ball, seen by Timer1 being on. The form's
        // flag and the window's real timer are checked separately, as one could change without the
        // other.
        QCOMPARE(form.Timer1.Enabled(), reaches);
        QCOMPARE(window.timerRunning(TimerId::Timer1), reaches);
        QCOMPARE(form.Board.Left, boardLeft);
    } else {
        MoveTo(window, where);
        // A move that reaches the form puts the paddle's left edge at the pointer's x; one that
        // doesn't leaves it where it was.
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
    // The ball is placed from the paddle's position, so this comes after the paddle has been
    // moved.
    form.RestBall();
    window.sync();
    // Copies of the starting state, put back after each point so that every point is tried against
    // the same scene.
    const quendar::Element board = form.Board, ball = form.Ball;
    const quendar::Variables vars = form.vars;

    // A coarse grid plus both sides of every element's edges.
    const int width = kWindowLayout.ClientWidth, height = kWindowLayout.ClientHeight;
    // Sets drop the duplicates that arise where an edge falls on the grid, so no column or row is
    // tried twice.
    std::set<int> xs, ys;
    for (int v = 0; v < width; v += 3) xs.insert(v);
    for (int v = 0; v < height; v += 3) ys.insert(v);
    for (const ElementId id : AllOf<ElementId>()) {
        const quendar::Element* e = &form.ElementOf(id);
        // The last column outside and the first inside, on both sides. The flame, at 170 and 33
        // wide, adds 169, 170, 202 and 203, so a box off by one is noticed even between grid
        // points.
        for (int x : {e->Left - 1, e->Left, e->Left + e->Width - 1, e->Left + e->Width})
            if (x >= 0 && x < width) xs.insert(x);
        for (int y : {e->Top - 1, e->Top, e->Top + e->Height - 1, e->Top + e->Height})
            if (y >= 0 && y < height) ys.insert(y);
    }

    QStringList wrong;
    int reached = 0;
    for (int y : ys)
        for (int x : xs) {
            const bool expected = quendar::ReachesForm(form, x, y);
            reached += expected;

            Click(window, QPoint(x, y));
            const bool pressed = form.Timer1.Enabled();
            // Has to come before MoveTo, which processes events: with Timer1 still on, the
            // launched ball could take a step. The launch may also have changed the variables, so
            // those are restored too.
            form.Timer1.SetEnabled(false);
            form.vars = vars;

            MoveTo(window, QPoint(x, y));
            const bool moved = form.Board.Left != board.Left;
            form.Board = board;
            // A resting ball follows the paddle, so both are put back, and sync brings the window
            // in line before the next point.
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
    // If the rule turned every point down and the window did the same, the two would agree without
    // testing anything.
    QVERIFY(reached > 0);
}

void WindowTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("moves");  // the paddle, from its stored place
    QTest::addColumn<bool>("launches");
    QTest::newRow("Right") << int(Qt::Key_Right) << 10 << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << -10 << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 0 << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false;
    QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
}

// Keys reach the game through the window's own input, after a press on the
// skull that the game turned down.
void WindowTest::keys() {
    // Skip
    QFETCH(int, key);
    QFETCH(int, moves);
    QFETCH(bool, launches);

    GameWindow window;
    ShowAndWait(window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Freeze(window);
    // The press must not take the keyboard away from the window, or the key sent next would not
    // arrive.
    QTest::mouseClick(&window, Qt::LeftButton, {}, In(ElementId::Image1, 39, 38));
    const quendar::TForm1& form = window.form();
    QVERIFY(!form.Timer1.Enabled());

    QTest::keyClick(window.windowHandle(), Qt::Key(key));
    // Worked out from the stored layout and not from the form, so a paddle moved by the earlier
    // press would show up too.
    const int boardLeft = BoxOf(ElementId::Board).left() + moves;
    QCOMPARE(form.Board.Left, boardLeft);
    QCOMPARE(form.Timer1.Enabled(), launches);
    QCOMPARE(window.timerRunning(TimerId::Timer1), launches);
    // Holds for the launching keys as well: a launch only starts Timer1, and the ball stays put
    // until its first step.
    QCOMPARE(form.Ball.Left, boardLeft + quendar::kBallRestOffset);
    // A resting ball rides on the paddle, on screen too.
    const QStringList wrong = SceneMismatches(OnScreen(window), form);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

// Supplies a main that creates the QApplication the windows need and runs the private slots in the
// order they are declared.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
