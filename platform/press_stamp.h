#pragma once
// What the operator saw when an input was given. A click or a key given while a tick runs waits on
// the window system's queue and reaches its window once the tick has returned, before the tick's
// changes are shown (platform/windows_after_tick.h): the window still shows the program as it was
// before the tick, while the program itself has moved on. What such an input starts must act on
// the state the operator saw, so every input is stamped, as the window system delivers it, with
// the program's state the windows showed then; a handler asks whether the input it runs for was
// given before the state it would act on was shown. A release (a button acts on the release of
// the pointer or of Space) carries the stamp of its press; a wheel's notch acts as it comes.
#include <QByteArray>
#include <QByteArrayList>
#include <functional>

namespace PressStamp {

// The program's state that decides what a press starts (whether a test, a calibration step, an
// end runs ...), as a value that differs whenever that state does. Installed once by the program's
// logic; without one every press counts as given on the state it acts on.
void SetProgramState(std::function<QByteArray()> state);
// Another part of the state the windows show, that decides what one window's button does (what a
// dialog's Yes does, which question a window asks): a value that differs whenever that part does.
// Each is added once, as its module loads; the number it hands back names it to WhatTheInputSaw.
// The stamp is one: every part is stamped with every input, and shown with the tick's changes.
int AddStatePart(std::function<QByteArray()> part);

// What the input being handled (a press, a release, a wheel's notch, while its window takes it) saw
// of one part of the state the windows show (0: the state that decides the starts; else a number
// from AddStatePart). Each check decides for each answer: input the stamp cannot vouch for acts on
// nothing, while the program's own actions go on.
enum class Seen {
    AsItIsNow,    // the windows showed the part as it is now when the operator gave it
    BeforeShown,  // ... showed it otherwise: the state moved before the windows showed it
    Unvouched,    // input reached a window past the window system's delivery (sent by code), or the
                  // stamp lacks the part: nothing tells what the operator saw
    NoInput,      // no input is being handled: the program's own action (a timer, a window that
                  // closes itself, a queued call)
};
Seen WhatTheInputSaw(int part = 0);

// ---- The windows' side (platform/windows_after_tick, the operator-input filter) ----------------
// The outermost tick begins: unless a tick's changes still wait to be shown, the windows show the
// program's state as it is now.
void TickBegins();
// The outermost tick has returned. True when the tick changed the program's state: the windows show
// it only once the input held during the tick has been delivered (StateShown).
void TickReturned();
// The tick's changes have been made: the windows show the program's state as it is now.
void StateShown();
// The program's state moved in a tick and the windows do not show it yet.
bool ShownStateBehind();

// What the window system delivers. `which` tells the pointer's buttons and the keys apart, so a
// release finds its press.
enum class Input {
    Press,    // a pointer's button or a key goes down: stamped with what the windows show
    Repeat,   // the same press again (a key's repeat, a double click): its press's stamp
    Release,  // it comes up: its press's stamp
    Wheel,    // a notch of the wheel, a press and its release at once
};
// changesWait: the windows do not show the changes a tick made yet; a press given now was given on
// the windows as they were, and its release must reach them so: the changes wait for it.
void Given(Input input, int which, bool changesWait);
// An input reached a window that the window system did not deliver (an event sent by code): it is
// stamped as one the check cannot vouch for, unless an input's own handling sent it (the shortcut
// its key fires, a notch passed on to a parent), which it is part of.
void SentPastTheWindowSystem();
// A press given while the changes waited is still down: its release must reach the window as it
// showed it when pressed, so the changes go on waiting (for a few ticks at most).
bool PressBehindHeld();
}  // namespace PressStamp
