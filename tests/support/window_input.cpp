/*
 * Turns test calls into mouse, key, wheel, close and activation events queued with asynchronous
 * delivery on the window system interface, so each call returns before any widget sees its event.
 * Every event targets the native window of the widget's top-level window, with places mapped from
 * the widget into that window and then to screen coordinates. Press, Release and Click all go
 * through Mouse, and every key call goes through KeyEvent. Deliver and TakeQueuedInputFirst drain
 * the queue, and InputWaiting reports whether it still holds input.
 */
#include "window_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace WindowInput {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The native handle exists only once the top-level window has been shown; a debug build stops here
// otherwise.
QWindow* WindowOf(QWidget& widget) {
    QWindow* window = widget.window()->windowHandle();
    Q_ASSERT_X(window, "WindowInput", "the widget's window is not shown");
    return window;
}

// For a press, state equals button, so the leading move carries no button; for a release, state is
// NoButton. Clicking left therefore queues a move with no button, a press holding LeftButton,
// another move, then a release holding nothing.
void Mouse(QWidget& widget, const QPoint& at, QEvent::Type type, Qt::MouseButton button,
           Qt::MouseButtons state) {
    QWindow* window = WindowOf(widget);
    const QPointF local = QPointF(widget.mapTo(widget.window(), at));
    const QPointF global = QPointF(window->mapToGlobal(local.toPoint()));
    // The pointer comes to the place first, as a real one does.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, state & ~button, Qt::NoButton,
                                                     QEvent::MouseMove);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, state, button, type);
}

}  // namespace

void Press(QWidget& widget, Qt::MouseButton button) { Press(widget, widget.rect().center(), button); }

void Release(QWidget& widget, Qt::MouseButton button) { Release(widget, widget.rect().center(), button); }

void Press(QWidget& widget, const QPoint& at, Qt::MouseButton button) {
    Mouse(widget, at, QEvent::MouseButtonPress, button, button);
}

void Release(QWidget& widget, const QPoint& at, Qt::MouseButton button) {
    Mouse(widget, at, QEvent::MouseButtonRelease, button, Qt::NoButton);
}

void Click(QWidget& widget, Qt::MouseButton button) { Click(widget, widget.rect().center(), button); }

void Click(QWidget& widget, const QPoint& at, Qt::MouseButton button) {
    Mouse(widget, at, QEvent::MouseButtonPress, button, button);
    Mouse(widget, at, QEvent::MouseButtonRelease, button, Qt::NoButton);
}

namespace {
void KeyEvent(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
              bool repeat = false) {
    // The text a keyboard gives with the key: a letter is small unless Shift is held.
    QString text;
    // Text is given only for printable ASCII keys with no modifier other than Shift: Key_A alone
    // gives "a", with Shift "A", and with Ctrl no text.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & ~Qt::ShiftModifier))
        text = modifiers & Qt::ShiftModifier ? QString(QChar(key)) : QString(QChar(key)).toLower();
    QWindowSystemInterface::handleKeyEvent<Queued>(WindowOf(widget), type, key, modifiers, text, repeat);
}
}  // namespace

void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    KeyEvent(widget, QEvent::KeyPress, key, modifiers);
    KeyEvent(widget, QEvent::KeyRelease, key, modifiers);
}

void KeyDown(QWidget& widget, int key) { KeyEvent(widget, QEvent::KeyPress, key, Qt::NoModifier); }

void KeyUp(QWidget& widget, int key) { KeyEvent(widget, QEvent::KeyRelease, key, Qt::NoModifier); }

// The release comes before the press, both marked as repeats, in the order auto-repeat produces
// them.
void KeyRepeat(QWidget& widget, int key) {
    KeyEvent(widget, QEvent::KeyRelease, key, Qt::NoModifier, true);
    KeyEvent(widget, QEvent::KeyPress, key, Qt::NoModifier, true);
}

void WheelDown(QWidget& widget, const QPoint& at) {
    QWindow* window = WindowOf(widget);
    const QPointF local = QPointF(widget.mapTo(widget.window(), at));
    const QPointF global = QPointF(window->mapToGlobal(local.toPoint()));
    // The pointer moves there first; the angle delta below is in eighths of a degree, so -120 is
    // one 15-degree notch.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, local, global, Qt::NoButton, Qt::NoButton,
                                                     QEvent::MouseMove);
    // Queued as the window system queues it (the default delivery).
    QWindowSystemInterface::handleWheelEvent(window, local, global, QPoint(), QPoint(0, -120));
}

void CloseBox(QWidget& widget) { QWindowSystemInterface::handleCloseEvent<Queued>(WindowOf(widget)); }

void Activate(QWidget& widget) {
    QWindowSystemInterface::handleWindowActivated<Queued>(WindowOf(widget), Qt::ActiveWindowFocusReason);
}

void Deliver(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        // AllEvents excludes no user input, so queued input is delivered here; the do-while makes
        // at least one pass when ms is 0.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } while (timer.elapsed() < ms);
}

void TakeQueuedInputFirst() { QWindowSystemInterface::sendWindowSystemEvents(QEventLoop::AllEvents); }

bool InputWaiting() { return QWindowSystemInterface::windowSystemEventsQueued() > 0; }

}  // namespace WindowInput
