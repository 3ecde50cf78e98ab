#include "sequencer/heater_power.h"

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"

namespace modUtils {

namespace {

constexpr int kRed = 255;  // &HBBGGRR
constexpr int kBlack = 0;

}  // namespace

bool HeatersLineState(bool requested, float powerCmd, short testState) {
    return requested && powerCmd <= kHeatersLineMaxPower && testState != -2;
}

LampCues StatusLampCues(const LampInputs& in) {
    const bool ready = in.testState == -2;
    const bool evalNeeded = in.surfaceEvalNeeded == -1;
    const bool surfaceCue = ready && !in.surfaceBoxTicked && evalNeeded;
    LampCues cues;
    if (in.lampOn) {
        cues.outOfCalibVisible =
            (!in.baseLineTest && !in.surfaceTest && evalNeeded) || in.surfaceGrade > 0 || in.calibDue;
        cues.surfaceBoxColour = surfaceCue ? kRed : kBlack;
    } else if (surfaceCue) {
        cues.surfaceBoxColour = kBlack;
    }
    cues.lampLine = in.lampOn && !in.off && !ready;
    return cues;
}

}  // namespace modUtils
