// A reference for the real binary's figures: the least a Qt window can do
// that shows what the game shows at rest. It is the game's size and colour
// and moves one 79 x 80 box by 2 pixels every 50 ms, as the skull does, and
// nothing else. The window probe measures it like the game, so the table
// shows how much of the game's start-up and CPU at rest is Qt's and the X
// server's own on this machine.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class FloorWindow : public QWidget {
public:
    FloorWindow() {
        setFixedSize(370, 392);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            const QRect before = box_;
            box_.moveLeft(box_.left() >= 240 ? 50 : box_.left() + 2);
            update(before.united(box_));
        });
        timer_.start(50);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(192, 192, 192));
        painter.fillRect(box_, Qt::black);
    }

private:
    QTimer timer_;
    QRect box_{50, 62, 79, 80};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FloorWindow window;
    window.show();
    return QApplication::exec();
}
