#include "sequencer/safety_checks.h"

#include "core/globals.h"
#include "core/system_file.h"
#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "sequencer/termination.h"

namespace modUtils {
// Stand-in until the full procedure is built: the test ends without the message.
void AbortErrors(short) { TerminateTest(false); }
// Stand-in until the full procedure is built: nothing is counted.
bool AbortErrorsDebounced(short, bool) { return true; }
// Stand-in until the full procedure is built: nothing is checked.
void NoHeatingVoltageCheck() {}
// Stand-in until the full procedure is built: every channel is valid.
bool TcAllOk(short) { return true; }
// Stand-in until the full procedure is built: the tester is powered.
bool TesterNotPowered(bool) { return false; }
// Stand-in until the full procedure is built: the coolant flows.
bool CoolantFlowOk() { return true; }
// Stand-in until the full procedure is built: nothing is switched.
bool SetChillerCheckFlow(bool, bool) { return false; }
// Stand-in until the full procedure is built: no texts.
void HeadTempTexts(QString& coreText, QString& stageText, short) {
    coreText.clear();
    stageText.clear();
}
// Stand-in until the full procedure is built: the head has cooled.
bool HeadTempDecayOk(short) { return true; }
// Stand-in until the full procedure is built: no moisture sensor.
void MoistureCheck() {}
// Stand-in until the full procedure is built: no warning.
void SampleAreaWarning() {}
// Stand-in until the full procedure is built: no fault found.
bool CheckVIP(short) { return true; }
// Stand-in until the full procedure is built: heating may go on.
bool HeadTempOk(short) { return true; }
// Stand-in until the full procedure is built: the coolant is in its band.
short CoolantTempHiLo() { return 0; }
// Stand-in until the full procedure is built: no software flow detection.
void CoolantFlowDetector(float, bool, bool) {}

// Stand-in until the full procedure is built:
// it does the whole latch check and lock already, as the heater switch relies on it.
bool EnclosureLatchOk() {
    if (gbCalib || SysParamNum(kSp_EnclosureSensor) == 0) return true;
    if (modDasCalls::EnclosureLatched()) {
        modDasCalls::SetEnclosureLock(gTestState != -2);
        return true;
    }
    const bool testRunning = gTestState != -2;
    TerminateTest(true);
    if (testRunning) prompt().ShowForm(QStringLiteral("frmEnclosureLock"), {});
    return false;
}
bool TcOutOfRange(float reading, bool lowOnly) { return reading < 3.0f || (!lowOnly && reading > 230.0f); }

void HiLimitCheck() {
    // Stand-in until the full procedure is built: a tripped hi-limit ends the test
    // without the operator's messages; flow and enclosure are not checked.
    if (modDasCalls::DasReady() && modDasCalls::DinLineState(0)) TerminateTest(false);
}

}  // namespace modUtils
