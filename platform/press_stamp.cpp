#include "platform/press_stamp.h"

#include <QCoreApplication>

#include "platform/global_state.h"

namespace PressStamp {

namespace {

std::function<QByteArray()> gStateOf;
QByteArray gShown;          // the program's state as the windows show it
bool gBehind = false;       // a tick moved the state; the windows show it after the held input
QByteArray gPointerPress;   // the stamp of the pointer's last press
bool gPointerDown = false;  // ... not yet released
bool gDownBehind = false;   // ... held during a tick: the tick's changes wait for its release
int gTicksHeld = 0;         // ticks returned since, while it is held
// A button held longer than this many ticks no longer holds the windows' changes back (a release
// that never comes must not keep the program's state off the screen); its release is still
// stamped as its press.
constexpr int kMostTicksHeld = 2;
QByteArray gCurrent;     // the stamp of the input being handled
bool gHandling = false;  // ... while its window takes it
quint64 gInputs = 0;     // the presses and releases delivered

QByteArray StateNow() { return gStateOf ? gStateOf() : QByteArray(); }

void ResetPressStamp() {
    gShown.clear();
    gBehind = false;
    gPointerPress.clear();
    gPointerDown = gDownBehind = false;
    gTicksHeld = 0;
    gCurrent.clear();
    gHandling = false;
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetPressStamp);

// What the windows show as the press is given.
QByteArray ShownNow() { return gBehind ? gShown : StateNow(); }

// The input's stamp holds while its window takes it: what the event loop runs after its delivery
// (a timer, a call of the program's own) is no press of the operator's.
void Handling(QByteArray stamp) {
    gCurrent = std::move(stamp);
    gHandling = true;
    const quint64 input = ++gInputs;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [input] {
                if (gInputs == input) gHandling = false;
            },
            Qt::QueuedConnection);
}

}  // namespace

void SetProgramState(std::function<QByteArray()> state) { gStateOf = std::move(state); }

bool GivenBeforeStateShown() { return gHandling && gCurrent != StateNow(); }

void TickBegins() {
    if (!gBehind) gShown = StateNow();
}

bool TickReturned() {
    if (gDownBehind && ++gTicksHeld > kMostTicksHeld) gDownBehind = false;
    if (!gBehind && StateNow() != gShown) gBehind = true;
    return gBehind;
}

void StateShown() {
    gBehind = false;
    gShown = StateNow();
}

bool ShownStateBehind() { return gBehind; }

void Pressed(bool pointer, bool heldFromTick) {
    Handling(ShownNow());
    if (!pointer) return;
    gPointerPress = gCurrent;
    gPointerDown = true;
    gDownBehind = heldFromTick;
    gTicksHeld = 0;
}

void Released() {
    // Seen again as it passes to the widget's parents: the stamp stays its press's.
    if (!gPointerDown) return;
    Handling(gPointerPress);
    gPointerDown = gDownBehind = false;
}

bool PressBehindHeld() { return gPointerDown && gDownBehind; }

}  // namespace PressStamp
