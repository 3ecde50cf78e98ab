/*
 * Defines the sequencer's global state in blocks, each paired with a reset procedure that assigns
 * every start value of its block and is handed to RegisterGlobals through a namespace-scope
 * constant during static initialisation. No reset is called here. TimeInState is the only
 * computation, turning a state's tick count into seconds with the measured tick period.
 */
#include "sequencer/sequencer_globals.h"

#include "platform/global_state.h"

// ---- Read-set processing ----
std::array<std::array<float, 31>, 6> gTcHistory;
std::array<std::array<float, 6>, 4> gReadings;
std::array<std::array<float, 31>, 3> gVIHistory;
std::array<std::array<float, 6>, 3> gVIReadings;
std::array<float, 7> gPowerReadings;
float gGaugedThickness;
float gThickness;
float gGaugeRaw;
float gGaugeLinear;
std::array<float, 2> gHeadTempRecord;
modFileUtils::TcErrorTable gTcErrTable;
UtilState gUtilState;
float gThickTempAdj;
std::array<float, 201> gThickAdjHistory;
std::array<int32_t, kStateTickSlots> gStateTicks;
float gCyclePeriod;
int32_t gElapsedSec;

void ResetReadSetProcessingGlobals() {
    // Each nested array is filled one column at a time because fill only reaches the outer array's
    // elements.
    for (auto& column : gTcHistory) column.fill(0);
    for (auto& column : gReadings) column.fill(0);
    for (auto& column : gVIHistory) column.fill(0);
    for (auto& column : gVIReadings) column.fill(0);
    gPowerReadings.fill(0);
    gGaugedThickness = gThickness = gGaugeRaw = gGaugeLinear = 0;
    gHeadTempRecord.fill(0);
    // Leaves the error table with one value-initialised row rather than empty.
    gTcErrTable.assign(1, {});
    // Braced in declaration order: LastCalibState, LastPowerCmd and InvalidTcCount are 0,
    // ThickAdjStep starts at 1, ThickAdjSum and ThickAdjDue are 0, and every later field takes its
    // default member initialiser.
    gUtilState = UtilState{0, 0, 0, 1, 0, 0};
    gThickTempAdj = 0;
    gThickAdjHistory.fill(0);
    gStateTicks.fill(0);
    gCyclePeriod = 1.25f;  // until a tick interval has been measured
    gElapsedSec = 0;
}
// Each block's reset is the one place that states its start values; they are given at load.
namespace {
[[maybe_unused]] const bool kReadSetProcessingStart = RegisterGlobals(&ResetReadSetProcessingGlobals);
}  // namespace

// ---- Test state machine ------------------------------------------------------------
int32_t gStage2Limit;
int32_t gStage3Limit;
int32_t gStage4Time;
int32_t gStage4Deadline;
QString gElapsedMinText;
QDateTime gTestStartTime;
std::array<float, 8> gCoreTempHistory;
std::array<float, 6> gBaseTempHistory;
bool gbTermDialogShown;

void ResetStateMachineGlobals() {
    gStage2Limit = gStage3Limit = gStage4Time = gStage4Deadline = 0;
    // The minutes text starts as "0.0", not as an empty string.
    gElapsedMinText = QStringLiteral("0.0");
    // A default-constructed QDateTime is null until the test clock is reset.
    gTestStartTime = QDateTime();
    gCoreTempHistory.fill(0);
    gBaseTempHistory.fill(0);
    gbTermDialogShown = false;
}
namespace {
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStateMachineStart = RegisterGlobals(&ResetStateMachineGlobals);
}  // namespace

// Slot = state + 5 maps state -5 to slot 0 and 50 to slot 55, and any other state returns 0
// without indexing. The current period is applied to every past tick; e.g. 40 ticks in state 3 at
// the initial 1.25 s give 50 s.
double TimeInState(short state) {
    const int slot = state + 5;
    if (slot < 0 || slot >= kStateTickSlots) return 0;
    return double(gStateTicks[slot]) * double(gCyclePeriod);
}

// ---- Targets and results -------------------------------------------------------------
float gTc1Target;
float gFinalR;
bool gbNoFlow;
float gFinalRA;
QString gCalcRestimates;
float gKThickness;
float gNetRCoreToSample;
float gNetRHeaterToSample;
float gNetRSampleToCoolant;
float gNetRRatio;
short gPCMMeltTemp;
short TempComd;

void ResetTargetGlobals() {
    gTc1Target = gFinalR = gFinalRA = gKThickness = 0;
    gCalcRestimates.clear();
    gbNoFlow = false;
    gNetRCoreToSample = gNetRHeaterToSample = gNetRSampleToCoolant = gNetRRatio = 0;
    gPCMMeltTemp = 0;
    TempComd = 0;
}
namespace {
[[maybe_unused]] const bool kTargetStart = RegisterGlobals(&ResetTargetGlobals);
}  // namespace

// ---- Power loop and equilibrium ----
float gPowerCmd;
float gTslope;
modFileUtils::PowerHistoryTable gPowerHistory;
short gPowerHistRows;
float gPowAve;
PowerLoopState gPowerLoop;
float gConvergence;
std::array<float, kConvergenceSlots> gConvergenceHistory;
float gNetRTotal;

void ResetPowerLoopGlobals() {
    gPowerCmd = 0;
    gTslope = 0;
    // Sized kPowerHistMaxRows + 1 because rows are used from 1; a zero row count marks the table
    // empty.
    gPowerHistory.assign(kPowerHistMaxRows + 1, {});
    gPowerHistRows = 0;
    gPowAve = 0;
    // In field order: integral 0, linear control off, previous power 0, the three flags false,
    // last logged power 0, and empty search commands.
    gPowerLoop = PowerLoopState{0, false, 0, false, false, false, 0, {}};
    // Starts at 15, the not-converged value, although the history it averages starts as zeros.
    gConvergence = 15;
    gConvergenceHistory.fill(0);
    gNetRTotal = 0;
}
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

// ---- Baseline data -------------------------------------------------------------------
std::array<std::array<float, 4>, 11> gInternalRTable;

void ResetBaselineGlobals() {
    // Row 0 is cleared along with the baseline rows.
    for (auto& row : gInternalRTable) row.fill(0);
}
namespace {
[[maybe_unused]] const bool kBaselineStart = RegisterGlobals(&ResetBaselineGlobals);
}  // namespace

// ---- PCM tests -----------------------------------------------------------------------
short gPCMMeltMinutes;
int32_t gPCMBakeDeadline;
int32_t gPCMRampTime;

void ResetPcmGlobals() {
    gPCMMeltMinutes = 0;
    gPCMBakeDeadline = 0;
    gPCMRampTime = 0;
}
namespace {
[[maybe_unused]] const bool kPcmStart = RegisterGlobals(&ResetPcmGlobals);
}  // namespace

// ---- Test start and finish -----------------------------------------------------------
bool gbLowerCollarSkip;

void ResetTestStartGlobals() { gbLowerCollarSkip = false; }
namespace {
[[maybe_unused]] const bool kTestStartStart = RegisterGlobals(&ResetTestStartGlobals);
}  // namespace

// ---- Safety checks -------------------------------------------------------------------
short gBadTcChannel;
bool gbMoistureSensorFault;
bool gbResistWaitVisible;

void ResetSafetyGlobals() {
    gBadTcChannel = 0;
    gbMoistureSensorFault = false;
    gbResistWaitVisible = false;
}
namespace {
[[maybe_unused]] const bool kSafetyStart = RegisterGlobals(&ResetSafetyGlobals);
}  // namespace

// ---- Sequencer windows -----------------------------------------------------------------
short gCompressionRatio;
CompressionWizardState gCompressionWizard;
bool gbConverterVisible;

void ResetSequencerWindowGlobals() {
    gCompressionRatio = 0;
    // In field order: hidden, not computed, timer off, the four texts empty, instruction hidden,
    // and the main button's first caption.
    gCompressionWizard = CompressionWizardState{
        false, false, false, {}, {}, {}, {}, false, QStringLiteral("Compute Required Thickness")};
    gbConverterVisible = false;
}
namespace {
[[maybe_unused]] const bool kSequencerWindowStart = RegisterGlobals(&ResetSequencerWindowGlobals);
}  // namespace
