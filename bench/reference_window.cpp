// A yardstick for the real binary's figures: the least a Qt window can do
// that shows what the game shows. It has the game's size and colour, a bottom
// bar with one line of text in an 11-pixel font, and a 79 x 80 box that moves
// 2 pixels every 50 ms, as the skull does. Enter sets a 7 x 7 box flying,
// 5 pixels every 20 ms, as the ball does, for 4 s; then a message box ends
// the flight. The window probe drives and measures it exactly like the game,
// so the table shows how much of the game's start-up and CPU is Qt's and the
// X server's own on the machine at hand.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class ReferenceWindow : public QWidget {
public:
    ReferenceWindow() {
        setFixedSize(370, 392);
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
        setFocusPolicy(Qt::StrongFocus);

        skullTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&skullTimer_, &QTimer::timeout, this, [this] {
            Move(skull_, skull_.left() >= 240 ? 50 - skull_.left() : 2, 0);
        });
        skullTimer_.start(50);

        ballTimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ballTimer_, &QTimer::timeout, this, [this] {
            if (ball_.left() + dx_ < 0 || ball_.right() + dx_ >= width()) dx_ = -dx_;
            if (ball_.top() + dy_ < 0 || ball_.bottom() + dy_ >= 380) dy_ = -dy_;
            Move(ball_, dx_, dy_);
            if (++steps_ < 200) return;
            ballTimer_.stop();
            QMessageBox::information(this, QStringLiteral("Reference"), QStringLiteral("Over"));
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return && !ballTimer_.isActive()) {
            steps_ = 0;
            ballTimer_.start(20);
        }
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(192, 192, 192));
        painter.fillRect(ball_, Qt::white);
        painter.fillRect(skull_, Qt::black);
        const QRect bar(0, 380, 370, 12);
        if (event->rect().intersects(bar)) {
            painter.fillRect(bar, Qt::yellow);
            painter.drawText(bar.adjusted(130, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                             QStringLiteral("www.example.org"));
        }
    }

private:
    void Move(QRect& box, int dx, int dy) {
        const QRect before = box;
        box.translate(dx, dy);
        update(before.united(box));
    }

    QTimer skullTimer_, ballTimer_;
    QRect skull_{50, 62, 79, 80};
    QRect ball_{58, 355, 7, 7};
    int dx_ = 4, dy_ = -3, steps_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ReferenceWindow window;
    window.show();
    return QApplication::exec();
}
