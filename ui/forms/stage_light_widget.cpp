/*
 * Paints a stage light as an antialiased circle inset 2 pixels from the widget's edge, with a grey
 * outline and colour_ as the fill; SetColour repaints only when the colour actually changes.
 */
#include "ui/forms/stage_light_widget.h"

#include <QPainter>

StageLightWidget::StageLightWidget(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

void StageLightWidget::SetColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void StageLightWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
}
