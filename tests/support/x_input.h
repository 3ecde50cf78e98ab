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
inline void Pointer(QWidget& widget, const char* action) {
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QLatin1String(action), QStringLiteral("1")});
    // The server has sent the event; the platform's reader thread takes it off the connection.
    QThread::msleep(100);
}
}  // namespace detail

// The pointer's left button pressed over the widget's centre, or released there.
inline void Press(QWidget& widget) { detail::Pointer(widget, "mousedown"); }
inline void Release(QWidget& widget) { detail::Pointer(widget, "mouseup"); }

}  // namespace XInput
