#include "sequencer/sequencer_globals.h"

#include "platform/global_state.h"

// ---- Test state machine ------------------------------------------------------------
std::array<int32_t, kStateTickSlots> gStateTicks;
float gCyclePeriod;
int32_t gStage2Limit;
int32_t gStage3Limit;
int32_t gStage4Time;
int32_t gStage4Deadline;
QString gElapsedMinText;
int32_t gElapsedSec;
QDateTime gTestStartTime;
std::array<float, 8> gCoreTempHistory;
std::array<float, 6> gBaseTempHistory;
bool gbTermDialogShown;

void ResetStateMachineGlobals() {
    gStateTicks.fill(0);
    gCyclePeriod = 1.25f;
    gStage2Limit = gStage3Limit = gStage4Time = gStage4Deadline = 0;
    gElapsedMinText = QStringLiteral("0.0");
    gElapsedSec = 0;
    gTestStartTime = QDateTime();
    gCoreTempHistory.fill(0);
    gBaseTempHistory.fill(0);
    gbTermDialogShown = false;
}
namespace {
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStateMachineStart = RegisterGlobals(&ResetStateMachineGlobals);
}  // namespace

double TimeInState(short state) {
    const int slot = state + 5;
    if (slot < 0 || slot >= kStateTickSlots) return 0;
    return double(gStateTicks[slot]) * double(gCyclePeriod);
}

// ---- Targets and results -------------------------------------------------------------
float gTc1Target;
float gTslope;
float gFinalR;
bool gbNoFlow;

void ResetTargetGlobals() {
    gTc1Target = gTslope = gFinalR = 0;
    gbNoFlow = false;
}
namespace {
[[maybe_unused]] const bool kTargetStart = RegisterGlobals(&ResetTargetGlobals);
}  // namespace

// ---- Power loop and equilibrium ----------------------------------------------------
float gPowerCmd;

void ResetPowerLoopGlobals() { gPowerCmd = 0; }
namespace {
[[maybe_unused]] const bool kPowerLoopStart = RegisterGlobals(&ResetPowerLoopGlobals);
}  // namespace

// ---- Termination ---------------------------------------------------------------------
bool gbHeaterPower;
bool gbPCMBaking;
bool gLampOn;

void ResetTerminationGlobals() { gbHeaterPower = gbPCMBaking = gLampOn = false; }
namespace {
[[maybe_unused]] const bool kTerminationStart = RegisterGlobals(&ResetTerminationGlobals);
}  // namespace
