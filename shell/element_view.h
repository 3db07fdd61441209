// One placed element of the window (picture, panel or label), drawn the way
// its entry in the stored layout says.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <string_view>

#include "layout.h"

namespace quendar {

class ElementView : public QWidget {
public:
    ElementView(const LayoutEntry& entry, QWidget* parent);

    const LayoutEntry& entry() const { return entry_; }
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pictureRect() const;
    void fitText();

    const LayoutEntry& entry_;
    QPixmap picture_;
    // The picture scaled to its place in logical pixels, so that a screen of
    // a whole higher ratio shows each of its pixels as a block of one colour.
    QPixmap fitted_;
};

QColor ToQColor(Rgb rgb);
QString ToQString(std::string_view text);

// The stored picture as the window shows it, transparency applied.
QPixmap LoadPicture(const LayoutEntry& entry);

}  // namespace quendar
