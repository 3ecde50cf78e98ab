#include "platform/press_stamp.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/global_state.h"

namespace PressStamp {

namespace {

// The program's state as one stamp: what decides the starts first, then the parts added.
using Stamp = QByteArrayList;

struct Down {
    Stamp stamp;          // what the windows showed as it went down
    bool behind = false;  // ... before the changes of a tick: they wait for its release
};

std::function<QByteArray()> gStateOf;
// The parts added as their modules load: kept through every reset of the program's state.
std::vector<std::function<QByteArray()>>& Parts() {
    static std::vector<std::function<QByteArray()>> parts;
    return parts;
}
Stamp gShown;                // the program's state as the windows show it
bool gBehind = false;        // a tick moved the state; the windows show it after the held input
std::map<int, Down> gDowns;  // the buttons and keys down, by `which`
int gTicksHeld = 0;          // ticks returned while a press behind is held
// A press held while this many ticks return no longer holds the windows' changes back (a release
// that never comes must not keep the program's state off the screen): a tick's changes wait two
// ticks at most. Its release is still stamped as its press.
constexpr int kMostTicksHeld = 2;
Stamp gCurrent;  // the stamp of the input being handled
// An input is being handled while its window takes it: stamped, or sent past the window system.
enum class Handling { None, Stamped, Unvouched };
Handling gHandling = Handling::None;
quint64 gInputs = 0;  // the inputs delivered

// One part as it is now: 0 the state that decides the starts, then the parts added.
QByteArray PartNow(int part) {
    if (part > 0) return Parts().at(size_t(part - 1))();
    return gStateOf ? gStateOf() : QByteArray();
}

Stamp StateNow() {
    Stamp now;
    for (int part = 0; part <= int(Parts().size()); ++part) now << PartNow(part);
    return now;
}

void ResetPressStamp() {
    gShown.clear();
    gBehind = false;
    gDowns.clear();
    gTicksHeld = 0;
    gCurrent.clear();
    gHandling = Handling::None;
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetPressStamp);

// What the windows show as the input is given.
Stamp ShownNow() { return gBehind ? gShown : StateNow(); }

// The input's stamp holds while its window takes it: what the event loop runs after its delivery
// (a timer, a call of the program's own) is no input of the operator's.
void Handle(Stamp stamp, Handling how = Handling::Stamped) {
    gCurrent = std::move(stamp);
    gHandling = how;
    const quint64 input = ++gInputs;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [input] {
                if (gInputs == input) gHandling = Handling::None;
            },
            Qt::QueuedConnection);
}

void Press(int which, bool changesWait) {
    gDowns[which] = {ShownNow(), changesWait};
    if (changesWait) gTicksHeld = 0;
    Handle(gDowns[which].stamp);
}

}  // namespace

void SetProgramState(std::function<QByteArray()> state) { gStateOf = std::move(state); }

int AddStatePart(std::function<QByteArray()> part) {
    Parts().push_back(std::move(part));
    return int(Parts().size());
}

Seen WhatTheInputSaw(int part) {
    if (gHandling == Handling::None) return Seen::NoInput;
    if (gHandling == Handling::Unvouched || part >= gCurrent.size()) return Seen::Unvouched;
    return gCurrent.at(part) == PartNow(part) ? Seen::AsItIsNow : Seen::BeforeShown;
}

void TickBegins() {
    if (!gBehind) gShown = StateNow();
}

void TickReturned() {
    if (PressBehindHeld() && ++gTicksHeld >= kMostTicksHeld)
        for (auto& [which, down] : gDowns) down.behind = false;
    if (!gBehind && StateNow() != gShown) gBehind = true;
}

void StateShown() {
    gBehind = false;
    gShown = StateNow();
}

bool ShownStateBehind() { return gBehind; }

void Given(Input input, int which, bool changesWait) {
    const auto down = gDowns.find(which);
    switch (input) {
        case Input::Press:
            return Press(which, changesWait);
        case Input::Repeat:
            if (down == gDowns.end()) return Press(which, changesWait);
            return Handle(down->second.stamp);
        case Input::Release:
            // A release whose press went elsewhere (to another program) acts on what is shown.
            if (down == gDowns.end()) return Handle(ShownNow());
            Handle(down->second.stamp);
            gDowns.erase(down);
            return;
        case Input::Wheel:
            return Handle(ShownNow());
    }
}

void SentPastTheWindowSystem() {
    if (gHandling == Handling::None) Handle({}, Handling::Unvouched);
}

bool PressBehindHeld() {
    return std::any_of(gDowns.begin(), gDowns.end(), [](const auto& d) { return d.second.behind; });
}

}  // namespace PressStamp
