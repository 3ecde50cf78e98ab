/*
 * Prepares the chiller and heater power before a test or test step, and turns a thrown
 * OrvalisError into False.
 */
#include "older/test_init_older.h"

#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "older/chiller_older.h"
#include "platform/errors.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"

namespace modControl {

bool okTestInit() {
    try {
        gPCMBakeDeadline = 0;
        const bool chillerOk = modUtils::SetChillerOnOff(!gbPCMTest);
        const bool powerOk = modUtils::HeaterPowerOnOff(true);
        // The PCM flags and the heaters line change only when both calls succeeded.
        if (!chillerOk || !powerOk) return false;
        gbPCMBaking = gbPCMTest;
        modUtils::SetHeatersLine(gbPCMTest, false);
        return true;
    } catch (const OrvalisError& e) {
        // A thrown error is reported, and the test is not prepared.
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modControl.okTestInit"),
                              e.Description());
        return false;
    }
}

}  // namespace modControl
