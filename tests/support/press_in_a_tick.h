#pragma once
// The operator's click on a button given while a tick runs, at the clock's first step inside it:
// the tick holds it on the window system's queue until it has returned. Clicked there, or only
// pressed there and released once the tick has returned (the button down meanwhile); the latter
// also through a real X server, the program's posted calls run by the platform's event loop, so
// the input reaches the program in the order the X window system delivers it (skipped elsewhere),
// and offscreen in the order the real programs met under X: the press taken before the calls the
// tick posted, the held input's pass among them.
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/tick_mark.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"
#include "tests/support/x_input.h"

// How the click meets the tick.
enum class HeldAs {
    Click,
    PressedInTheTickReleasedAfter,
    PressedInTheTickTakenFirstReleasedAfter,
    PressedInTheTickReleasedAfterUnderX
};
inline const char* Name(HeldAs held) {
    switch (held) {
        case HeldAs::Click:
            return "ClickedInTheTick";
        case HeldAs::PressedInTheTickReleasedAfter:
            return "PressedInTheTickReleasedAfter";
        case HeldAs::PressedInTheTickTakenFirstReleasedAfter:
            return "PressedInTheTickTakenFirstReleasedAfter";
        case HeldAs::PressedInTheTickReleasedAfterUnderX:
            return "PressedInTheTickReleasedAfterUnderX";
    }
    return "";
}

// What a case given as `held` needs: the X window system for the real server's input, its posted
// calls then run by the platform's event loop while the returned scope lives.
inline std::unique_ptr<PostedCallsByTheEventLoop> UnderTheWindowSystem(HeldAs held) {
    if (held != HeldAs::PressedInTheTickReleasedAfterUnderX) return nullptr;
    return std::make_unique<PostedCallsByTheEventLoop>();
}
inline bool WindowSystemMissing(HeldAs held) {
    return held == HeldAs::PressedInTheTickReleasedAfterUnderX && !XInput::Available();
}

// The input queued during the tick taken by its windows as soon as the tick has returned, before
// the calls the tick posted as it returned (the held input's pass among them).
inline void TakeInputAsTheTickReturns() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            if (TickMark::InTick()) return TakeInputAsTheTickReturns();
            WindowInput::TakeQueuedInputFirst();
        },
        Qt::QueuedConnection);
}

// What the operator gives the widget, from inside a tick.
inline void GiveInATick(QWidget& widget, HeldAs held) {
    switch (held) {
        case HeldAs::Click:
            return WindowInput::Click(widget);
        case HeldAs::PressedInTheTickReleasedAfter:
            return WindowInput::Press(widget);
        case HeldAs::PressedInTheTickTakenFirstReleasedAfter:
            WindowInput::Press(widget);
            return TakeInputAsTheTickReturns();
        case HeldAs::PressedInTheTickReleasedAfterUnderX:
            return XInput::Press(widget);
    }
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
// `whileDown` looks at the windows once the event loop has taken the press, the button still down.
template <class Widget>
void ReleaseAfterTheTick(HeldAs held, const QPointer<Widget>& widget,
                         const std::function<void()>& whileDown = {}) {
    if (held == HeldAs::Click) return;
    WindowInput::Deliver();
    if (whileDown) whileDown();
    if (widget && held == HeldAs::PressedInTheTickReleasedAfterUnderX)
        XInput::Release(*widget);
    else if (widget)
        WindowInput::Release(*widget);
    WindowInput::Deliver();
    QCoreApplication::sendPostedEvents();
}
