#pragma once
// What the operator saw when a press was given. A click or a key given while a tick runs waits on
// the window system's queue and reaches its window once the tick has returned, before the tick's
// changes are shown (platform/windows_after_tick.h): the window still shows the program as it was
// before the tick, while the program itself has moved on. What such a press starts must act on
// the state the operator saw, so every press is stamped, as the window system delivers it, with
// the program's state the windows showed then; a handler asks whether the input it runs for was
// given before the state it would act on was shown. A release (a button acts on the release of
// the pointer) carries the stamp of its press.
#include <QByteArray>
#include <functional>

namespace PressStamp {

// The program's state that decides what a press starts (whether a test, a calibration step, an
// end runs ...), as a value that differs whenever that state does. Installed once by the program's
// logic; without one every press counts as given on the state it acts on.
void SetProgramState(std::function<QByteArray()> state);

// The input being handled (a press, or the release of a press, while its window takes it) was given
// before the state it would act on was shown: the program's state has changed since the windows
// showed what the operator pressed on. False when no press is being handled.
bool GivenBeforeStateShown();

// ---- The windows' side (platform/windows_after_tick, the operator-input filter) ----------------
// The outermost tick begins: unless a tick's changes still wait to be shown, the windows show the
// program's state as it is now.
void TickBegins();
// The outermost tick has returned. True when the tick changed the program's state: the windows show
// it only once the input held during the tick has been delivered (StateShown).
bool TickReturned();
// The tick's changes have been made: the windows show the program's state as it is now.
void StateShown();
// The program's state moved in a tick and the windows do not show it yet.
bool ShownStateBehind();

// The window system delivers a press of a pointer's button (pointer) or of a key; heldFromTick: it
// was given during a tick, and the tick's changes wait for it.
void Pressed(bool pointer, bool heldFromTick);
// It delivers the release of a pointer's button: the release acts with its press's stamp.
void Released();
// A pointer's button pressed during a tick and not yet released: its release must reach the window as
// it showed it when pressed, so the tick's changes wait (for a few ticks at most).
bool PressBehindHeld();
}  // namespace PressStamp
