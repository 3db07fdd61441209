// Build-time tool: blows a pixel-art picture up by a whole factor, each
// pixel becoming a square block of its colour, and saves it as PNG.
//
// usage: quendar-icon-scale INPUT FACTOR OUTPUT.png
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT FACTOR OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    bool ok = false;
    const int factor = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    if (!ok || factor < 1 || factor > 64) {
        std::fprintf(stderr, "%s: FACTOR must be a whole number from 1 to 64\n", argv[0]);
        return 2;
    }

    QImage image(input);
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // Straight (not premultiplied) alpha, so the clear pixels come out as
    // they are stored.
    image = image.convertToFormat(QImage::Format_ARGB32)
                .scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    if (!QDir().mkpath(QFileInfo(output).absolutePath()) || !image.save(output, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
