#pragma once
// The operator's pointer on a real X display (the platform xcb, on the virtual display of the
// scripts under Xvfb): each press and release goes through the X server, as an operator's does, and
// reaches the program in the order the platform delivers it. Needs xdotool.
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QWidget>

namespace XInput {

// The program runs on an X display and xdotool can drive its pointer.
inline bool Available() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

namespace detail {
inline void Pointer(QWidget& widget, const QPoint& place, const char* action, const char* button) {
    const QPoint at = widget.mapToGlobal(place);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QLatin1String(action), QLatin1String(button)});
    // The server has sent the event; the platform's reader thread takes it off the connection.
    QThread::msleep(100);
}
}  // namespace detail

// The pointer's left button pressed over the widget's centre, or released there.
inline void Press(QWidget& widget) { detail::Pointer(widget, widget.rect().center(), "mousedown", "1"); }
inline void Release(QWidget& widget) { detail::Pointer(widget, widget.rect().center(), "mouseup", "1"); }
// The same at a place of the widget's own (an up-down's arrow).
inline void Press(QWidget& widget, const QPoint& at) { detail::Pointer(widget, at, "mousedown", "1"); }
inline void Release(QWidget& widget, const QPoint& at) { detail::Pointer(widget, at, "mouseup", "1"); }
// One notch of the wheel turned towards the operator over a place of the widget's own.
inline void WheelDown(QWidget& widget, const QPoint& at) { detail::Pointer(widget, at, "click", "5"); }

// Keys pressed and released, as xdotool names them ("alt+F5"), with the pointer over the widget:
// without a window manager the keyboard's input goes to the window under the pointer.
inline void Key(QWidget& widget, const char* keys) {
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("key"), QLatin1String(keys)});
    QThread::msleep(100);
}

}  // namespace XInput
