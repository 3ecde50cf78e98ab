#pragma once
// The operator's click on a button given while a tick runs, at the clock's first step inside it:
// the tick holds it on the window system's queue until it has returned. Clicked there, or only
// pressed there and released once the tick has returned (the button down meanwhile).
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/clock.h"
#include "platform/tick_mark.h"
#include "tests/support/window_input.h"

// How the click meets the tick.
enum class HeldAs { Click, PressedInTheTickReleasedAfter };
inline const char* Name(HeldAs held) {
    return held == HeldAs::Click ? "ClickedInTheTick" : "PressedInTheTickReleasedAfter";
}

// What the operator gives the widget, from inside a tick.
inline void GiveInATick(QWidget& widget, HeldAs held) {
    if (held == HeldAs::Click)
        WindowInput::Click(widget);
    else
        WindowInput::Press(widget);
}

// The operator clicks the widget, or presses it, while the next tick runs. The flag says when it
// was given.
inline std::shared_ptr<bool> ClickDuringTheNextTick(VirtualClock& clock, QPointer<QWidget> widget,
                                                    HeldAs held = HeldAs::Click) {
    auto given = std::make_shared<bool>(false);
    clock.AddListener([given, widget, held](qint64) {
        if (*given || !widget || !TickMark::InTick()) return;
        *given = true;
        GiveInATick(*widget, held);
    });
    return given;
}

// The rest of a press given during the tick, once the tick has returned: the event loop takes the
// press, then the pointer's button comes up, and the event loop's next pass, before any timer,
// makes what the release let through.
template <class Widget>
void ReleaseAfterTheTick(HeldAs held, const QPointer<Widget>& widget) {
    if (held != HeldAs::PressedInTheTickReleasedAfter) return;
    WindowInput::Deliver();
    if (widget) WindowInput::Release(*widget);
    WindowInput::Deliver();
    QCoreApplication::sendPostedEvents();
}
