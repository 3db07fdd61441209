// The window on a screen of twice the density (run with QT_SCALE_FACTOR=2):
// twice as many device pixels each way, every picture and the bar drawn as
// 2 by 2 blocks of what the window shows at ratio 1, the text drawn at the
// full density, and the game still counting in logical pixels.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "game.h"
#include "game_window.h"
#include "support.h"

using quendar::GameWindow;
using quendar::kWindowLayout;
using quendar::test::Freeze;
using quendar::test::Grab;
using quendar::test::SceneMismatches;
using quendar::test::Where;

namespace {

constexpr int kRatio = 2;

// Where the maker's address may be drawn.
const QRect kTextArea = quendar::test::TextArea();

// The window as it looks at ratio 1, whatever the screen's ratio.
QImage AtRatioOne(GameWindow& window) {
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    window.render(&image);
    return image;
}

struct Scene {
    const char* name;
    void (*setUp)(quendar::TForm1&);
};

const Scene kScenes[] = {
    {"as it starts", [](quendar::TForm1&) {}},
    {"ball over the paddle, bar at 200",
     [](quendar::TForm1& f) {
         f.Ball.Left = f.Board.Left + 20;
         f.Ball.Top = f.Board.Top + 4;
         f.Panel2.Width = 200;
     }},
    {"flame over the skull at odd places, bar at 130",
     [](quendar::TForm1& f) {
         f.Image1.Left = 101;
         f.Image1.Top = 77;
         f.Image2 = {121, 93, 33, 33, true};
         f.Panel2.Width = 130;
     }},
    {"ball behind the bar, paddle past the right edge, bar at 10",
     [](quendar::TForm1& f) {
         f.Board.Left = 301;
         f.Ball.Left = 203;
         f.Ball.Top = 377;
         f.Panel2.Width = 10;
     }},
};

}  // namespace

class ScaleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void deviceSize();
    void blockForBlock_data();
    void blockForBlock();
    void textAtFullDensity_data();
    void textAtFullDensity();
    void pointerInLogicalPixels_data();
    void pointerInLogicalPixels();
};

void ScaleTest::initTestCase() {
    QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), qreal(kRatio)),
             "run with QT_SCALE_FACTOR=2 on the offscreen platform");
}

// Twice as many device pixels each way, the size and layout still in
// logical pixels: every element shown where the form has it.
void ScaleTest::deviceSize() {
    GameWindow window;
    quendar::test::ShowAndWait(window);
    const QSize client(kWindowLayout.ClientWidth, kWindowLayout.ClientHeight);
    QCOMPARE(window.windowHandle()->devicePixelRatio(), qreal(kRatio));
    QCOMPARE(window.size(), client);
    QCOMPARE(window.form().ClientWidth, client.width());
    QCOMPARE(window.form().ClientHeight, client.height());
    const QPixmap shot = window.grab();
    QCOMPARE(shot.devicePixelRatio(), qreal(kRatio));
    QCOMPARE(shot.toImage().size(), client * kRatio);
    const QStringList wrong =
        SceneMismatches(quendar::test::OnScreen(window), window.form(), kRatio);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void ScaleTest::blockForBlock_data() {
    QTest::addColumn<int>("scene");
    for (int i = 0; i < int(std::size(kScenes)); ++i) QTest::newRow(kScenes[i].name) << i;
}

// Outside the text, each pixel of the window at ratio 1 is a block of one
// colour on screen: the pictures (stretched, keyed and masked ones alike),
// the background and the bar.
void ScaleTest::blockForBlock() {
    QFETCH(int, scene);
    GameWindow window;
    Freeze(window);
    kScenes[scene].setUp(window.form());
    window.sync();
    const QImage one = AtRatioOne(window);
    const QImage two = Grab(window);
    QCOMPARE(two.size(), one.size() * kRatio);

    QStringList wrong;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            if (kTextArea.contains(x, y)) continue;
            for (int dy = 0; dy < kRatio; ++dy)
                for (int dx = 0; dx < kRatio; ++dx)
                    if (two.pixel(kRatio * x + dx, kRatio * y + dy) != one.pixel(x, y) &&
                        wrong.size() < 10)
                        wrong << Where(x, y) + QStringLiteral(" +(%1, %2)").arg(dx).arg(dy);
        }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void ScaleTest::textAtFullDensity_data() {
    quendar::test::AddLifeBarWidths();
}

// The address is drawn with the font at twice its pixel size, not blown up
// from ratio 1: finer than a logical pixel, still in the bar's two colour
// pairs, and changing colour exactly where the black ends.
void ScaleTest::textAtFullDensity() {
    QFETCH(int, width);
    GameWindow window;
    Freeze(window);
    window.form().Panel2.Width = width;
    window.sync();
    const QImage one = AtRatioOne(window);
    const QImage two = Grab(window);
    QCOMPARE(two.size(), one.size() * kRatio);

    const QRect area(kTextArea.topLeft() * kRatio, kTextArea.size() * kRatio);
    const int edge = width * kRatio;  // device column where the yellow starts
    int lime = 0, dark = 0, mixedBlocks = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = two.pixelColor(x, y);
            if (x < edge) {  // black, lime, or shades between the two
                QVERIFY2(c.red() == 0 && c.blue() == 0, qPrintable(Where(x, y)));
                lime += c.green() >= 128;
            } else {  // yellow, black, or shades between the two
                QVERIFY2(c.blue() == 0 && c.red() == c.green(), qPrintable(Where(x, y)));
                dark += c.red() < 128;
            }
            if ((x - area.left()) % kRatio == 0 && (y - area.top()) % kRatio == 0) {
                const QRgb corner = two.pixel(x, y);
                mixedBlocks += two.pixel(x + 1, y) != corner || two.pixel(x, y + 1) != corner ||
                               two.pixel(x + 1, y + 1) != corner;
            }
        }
    QCOMPARE(lime > 0, width > kTextArea.left());
    QCOMPARE(dark > 0, width < kTextArea.right() + 1);
    QVERIFY2(mixedBlocks > 0, "the text is a blown-up copy of its ratio-1 drawing");

    // The same text as at ratio 1: it is there in the same rows, no lower.
    auto rowsWithText = [](const QImage& image, int ratio, int edge) {
        QList<int> rows;
        for (int y = kTextArea.top() * ratio; y < (kTextArea.bottom() + 1) * ratio; ++y)
            for (int x = kTextArea.left() * ratio; x < (kTextArea.right() + 1) * ratio; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (x < edge ? c.green() >= 128 : c.red() < 128) {
                    rows << y / ratio;
                    break;
                }
            }
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    };
    const QList<int> rowsOne = rowsWithText(one, 1, width);
    const QList<int> rowsTwo = rowsWithText(two, kRatio, edge);
    QVERIFY(!rowsOne.isEmpty());
    QVERIFY2(
        qAbs(rowsTwo.first() - rowsOne.first()) <= 1 && qAbs(rowsTwo.last() - rowsOne.last()) <= 1,
        qPrintable(QStringLiteral("text rows %1-%2 at ratio 1, %3-%4 at ratio 2")
                       .arg(rowsOne.first())
                       .arg(rowsOne.last())
                       .arg(rowsTwo.first())
                       .arg(rowsTwo.last())));
}

void ScaleTest::pointerInLogicalPixels_data() {
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<int>("boardLeft");  // -1: the move is lost
    QTest::newRow("background") << QPoint(150, 300) << 150;
    const quendar::LayoutEntry& board = quendar::LayoutOf(quendar::ElementId::Board);
    QTest::newRow("background's last column")
        << QPoint(kWindowLayout.ClientWidth - 1, 250) << kWindowLayout.ClientWidth - board.Width;
    const quendar::LayoutEntry& skull = quendar::LayoutOf(quendar::ElementId::Image1);
    const quendar::LayoutEntry& bar = quendar::LayoutOf(quendar::ElementId::Panel1);
    QTest::newRow("the paddle") << QPoint(board.Left + 52, board.Top + 7) << -1;
    QTest::newRow("the skull's bottom row")
        << QPoint(skull.Left + 39, skull.Top + skull.Height - 1) << -1;
    QTest::newRow("the bar") << QPoint(300, bar.Top + 5) << -1;
}

// A move reaches the game in logical pixels, over the same areas as at
// ratio 1, and the paddle and the ball are shown where the game puts them.
void ScaleTest::pointerInLogicalPixels() {
    QFETCH(QPoint, where);
    QFETCH(int, boardLeft);
    GameWindow window;
    Freeze(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    quendar::TForm1& form = window.form();
    const int before = form.Board.Left;
    QCOMPARE(quendar::ReachesForm(form, where.x(), where.y()), boardLeft >= 0);

    // Through the platform's way in, which turns device pixels into logical
    // ones for the window.
    QTest::mouseMove(window.windowHandle(), where);
    QCOMPARE(form.Board.Left, boardLeft >= 0 ? boardLeft : before);
    const QStringList wrong = SceneMismatches(quendar::test::OnScreen(window), form, kRatio);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

QTEST_MAIN(ScaleTest)
#include "scale_test.moc"
