#pragma once
// A click no operator gave: the pointer's press and release sent to the widget by code, past the
// window system (the operator-input filter sees them unstamped).
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

inline void ClickSentByCode(QWidget& widget) {
    const QPoint at = widget.rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
}
