#pragma once
// The operator's clicks and keys as the window system gives them: each call puts the event
// on the platform's input queue (the queue the offscreen platform, like a display server's,
// hands its input to) and returns at once. The event loop delivers it when it next takes
// user input, so a wait that lets in no user input (a tick) holds it, as it holds a real
// operator's click. Nothing here sends an event to a widget directly.
#include <QPoint>
#include <Qt>

class QWidget;

namespace WindowInput {

// The pointer's button pressed over the widget's centre, and released. The widget must be shown.
void Press(QWidget& widget, Qt::MouseButton button = Qt::LeftButton);
void Release(QWidget& widget, Qt::MouseButton button = Qt::LeftButton);
// The same at a place of the widget's own (an up-down's arrow).
void Press(QWidget& widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
void Release(QWidget& widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton);
// Press then release, both queued now.
void Click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton);
// The same at a place of the widget's own (a tab of a tab bar).
void Click(QWidget& widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton);

// A key pressed and released in the window that holds the widget (the key goes to its focus).
void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Only pressed, or only released (a button takes Space on its release).
void KeyDown(QWidget& widget, int key);
void KeyUp(QWidget& widget, int key);
// A key held down repeats once (the keyboard's auto-repeat: a release and a press, both repeats).
void KeyRepeat(QWidget& widget, int key);

// One notch of the wheel turned towards the operator over a place of the widget's own.
void WheelDown(QWidget& widget, const QPoint& at);

// The window manager's close box: a close request for the widget's window.
void CloseBox(QWidget& widget);

// The window system makes the widget's window the active one (as a click on it would).
void Activate(QWidget& widget);

// Lets the event loop run for `ms` milliseconds of wall time, taking every event, user
// input included (at least one pass).
void Deliver(int ms = 0);

// The input queued so far taken by its windows now, before anything posted to the event loop runs
// (the order in which X hands the real programs a press read while a tick ran).
void TakeQueuedInputFirst();

// True while the queue still holds input the event loop has not taken.
bool InputWaiting();

}  // namespace WindowInput
