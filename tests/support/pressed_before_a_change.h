#pragma once
// A button of a window pressed while the windows show the program as it is, and released once
// `meanwhile` (a tick) has changed what the window would show: `onRelease` runs as the window takes
// the release, which carries its press's stamp. Logic tests give it so where a window's real input
// is not needed.
#include <Qt>
#include <functional>

#include "platform/windows_after_tick.h"

inline void PressedBeforeAChange(const std::function<void()>& meanwhile,
                                 const std::function<void()>& onRelease) {
    InputGiven(PressStamp::Input::Press, -Qt::LeftButton);
    meanwhile();
    InputGiven(PressStamp::Input::Release, -Qt::LeftButton);
    onRelease();
}
