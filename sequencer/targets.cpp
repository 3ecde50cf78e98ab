#include "sequencer/targets.h"

#include "core/globals.h"
#include "core/system_file.h"
#include "sequencer/sequencer_globals.h"

short TempComd = 0;

namespace modControl {
// Stand-in until the full procedure is built: the target is the sample temperature.
void SetInitTc1TargetTemp() {
    TempComd = static_cast<short>(SysParamNum(kSp_SampleTemp));
    gTc1Target = TempComd;
}
// Stand-in until the full procedure is built: the target stays.
void NewTc1TargetTemp() {}
// Stand-in until the full procedure is built: set point and target stay as they are.
void AchieveSampleTemp() {}
}  // namespace modControl
