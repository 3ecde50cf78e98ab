// Orvalis_MC's test time counts the manual set-point dialog; the older program's pauses
// for it (older/test_clock_older.cpp).
#include "instrument/chiller/setpt_dialog_clock.h"

namespace modUtils {

void PauseElapsedTime() {}
void ResumeElapsedTime() {}

}  // namespace modUtils
