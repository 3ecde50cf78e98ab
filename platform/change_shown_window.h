#pragma once
// Stand-in until the one rule for windows a tick changes lands in windows_after_tick.h: the
// change is made at once.
#include <functional>

inline void ChangeShownWindow(std::function<void()> change) { change(); }
