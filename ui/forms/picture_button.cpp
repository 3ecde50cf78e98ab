#include "ui/forms/picture_button.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kSide = 20;  // the picture, in pixels

// A stack of two pages with lines of text.
void DrawDocuments(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x40, 0x60), 1));
    p.setBrush(QColor(0xD8, 0xE2, 0xF0));
    p.drawRect(QRectF(6.5, 1.5, 11, 15));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 11, 15));
    p.setPen(QPen(QColor(0x3A, 0x5A, 0x86), 1.2));
    for (double y : {8.0, 11.0, 14.0, 17.0}) p.drawLine(QPointF(4.5, y), QPointF(y < 16 ? 11.5 : 8.5, y));
}

// A pocket calculator: the display above three rows of keys.
void DrawCalculator(QPainter& p) {
    p.setPen(QPen(QColor(0x30, 0x40, 0x60), 1));
    p.setBrush(QColor(0x5C, 0x6C, 0x84));
    p.drawRoundedRect(QRectF(3.5, 0.5, 13, 19), 2, 2);
    p.setBrush(QColor(0xC8, 0xE8, 0xC0));
    p.drawRect(QRectF(5.5, 2.5, 9, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(5.5 + column * 3.3, 8.5 + row * 3.5, 2.4, 2.4));
}

QIcon Drawn(PictureButton::Picture picture) {
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (picture == PictureButton::Picture::Documents)
        DrawDocuments(p);
    else
        DrawCalculator(p);
    return QIcon(pixmap);  // the disabled look is the icon's own greyed mode
}

}  // namespace

PictureButton::PictureButton(Picture picture, const QString& toolTip, QWidget* parent) : QToolButton(parent) {
    setIcon(Drawn(picture));
    setIconSize(QSize(kSide, kSide));
    setToolTip(toolTip);
    setFixedSize(34, 28);
    setFocusPolicy(Qt::StrongFocus);
}
