// Orvalis_MC's steps of the state machine and its test clock, kept from the start of the
// test's time in whole seconds; the older program has its own (older/state_machine_older.cpp,
// older/test_clock_older.cpp).
#include "core/main_window.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/targets.h"
#include "sequencer/thickness_adjustment.h"

namespace modControl {

const int kChillerIdleSec = 600;
const int kCoreHistoryLength = 8;

short StateForDueLoop() { return -1; }

void ReTickTestBoxes() {
    // While a request stands the box stays ticked; unticking it takes the request back.
    if (gbReTickBaseLine)
        frmMainSvc().SetValue(MainCtl::BaseLineCheckBox, 1);
    else if (gbReTickSurface)
        frmMainSvc().SetValue(MainCtl::SurfaceTestCheckBox, 1);
}

// The start preparation has switched it on.
void SwitchChillerOnForTest() {}

void NewTargetAfterHeating() { NewTc1TargetTemp(); }

void AwaitNextLoop() {
    // The loop leaves the test running: the ready state starts the next one itself.
    gbStartPending = true;
    gTestState = -2;  // without a record: the loop restarts itself
}

}  // namespace modControl

namespace modUtils {

int ElapsedTime(bool reset) {
    int result = 0;
    try {
        const QDateTime now = AppClock().Now();
        const QTime wholeSeconds(now.time().hour(), now.time().minute(), now.time().second());
        if (reset || !gTestStartTime.isValid()) {
            gTestStartTime = QDateTime(now.date(), wholeSeconds);
            gElapsedMinText = QStringLiteral("0.0");
        } else {
            result = static_cast<int>(gTestStartTime.date().daysTo(now.date()) * 86400 +
                                      gTestStartTime.time().secsTo(wholeSeconds));
            gElapsedMinText = Vb::Format(result / 60.0, "0.0");
        }
        SetThickTempAdj(false);
        if (gTestState != -2) frmMainSvc().SetText(MainCtl::TimeKeeper, gElapsedMinText);
    } catch (const OrvalisError& e) {
        ReportError(0, "modutils.ElapsedTime ", e.Description());
        return 0;
    }
    return result;
}

// The clock restarts at 0 on every ready and initialising tick.
void ResetElapsedTime() { ElapsedTime(true); }

bool ElapsedTimeMayStart() { return true; }

int ElapsedSecondsOfTick() { return ElapsedTime(false); }

}  // namespace modUtils
