#include "sequencer/targets.h"

namespace modControl {

// Stand-in until the full procedure is built: the core target stays as it is.
void NewTc1TargetTemp() {}

// Stand-in until the full procedure is built: set point and target stay as they are.
void AchieveSampleTemp() {}

}  // namespace modControl
