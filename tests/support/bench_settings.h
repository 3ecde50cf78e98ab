#pragma once
// The settings of a test on the bench, shared by the whole-test rigs and the whole-test
// benchmark: the sample to be held at 50 °C, a chiller under serial control at its
// default 18 °C within 10..35 °C.
#include "core/system_file.h"

inline void UseBenchTestSettings() {
    SysParams[kSp_SampleTemp] = 50.0;
    SysParams[kSp_ChillerDefaultTemp] = 18.0;
    SysParams[kSp_ChillerFixedTemp] = 1.0;
    SysParams[kSp_ChillerControl] = 1.0;
    SysParams[kSp_ChillerMin] = 10.0;
    SysParams[kSp_ChillerMax] = 35.0;
}
