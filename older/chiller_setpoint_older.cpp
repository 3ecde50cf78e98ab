// The older program's chiller set-point steps: the fixed set-point option keeps the
// default set point or ends the test, a set point below the dew-point floor is only
// told, and the chiller test utility leaves the chiller running at 18 °C.
#include "core/globals.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_test_utility.h"
#include "platform/vb_format.h"

namespace modUtils {

std::optional<bool> FixedOptionSetPt(short requested, short& sp) {
    short floor = 0;
    // Only tells the operator: under this option the default set point is mandatory.
    DewPointLimitOk(gChillerDefaultSetPt, floor, false);
    if (gChillerDefaultSetPt < floor) {
        EndTestForDewPoint(QStringLiteral("ChillerSetOk: aborting fixed set pt. test: dewpoint violation"));
        return false;
    }
    if (gChillerDefaultSetPt == gChillerSetPt) {
        if (gChillerDefaultSetPt != requested)
            modFileUtils::TestLog(
                modFileUtils::kTl_ChillerTemp,
                QStringLiteral("ChillerSetOk: aborting set pt. adjust due to FIXED set pt. control option"));
        return true;
    }
    sp = gChillerDefaultSetPt;
    return std::nullopt;
}

// Told in every test state; the caller goes on at the floor unless it cannot.
bool AcceptFloorLimitedSetPt(short minimum, bool mayContinue) {
    QString text = "The lab-ambient humidity is limiting the minimum chiller setpoint to " +
                   Vb::Format(minimum, QStringLiteral("#")) + QStringLiteral("\u00B0C");
    if (!mayContinue)
        text += QStringLiteral(
            ".  Your setup selections include mandatory chiller set points that conflict "
            "with this setpoint limit.  Therefore, testing cannot proceed.");
    ShowGeneralMessageAfterTick(text, QStringLiteral("Excessive Environment-Humidity"));
    return mayContinue;
}

}  // namespace modUtils

// The setup keeps the control mode; the utility never records one.
void ChillerTestUtility::StoreControlMode() {}

// The chiller stays on, at the set point it idles at.
void ChillerTestUtility::LeaveChiller() { modChiller::SetChillerSetPt(18); }

void ChillerTestUtility::ResetStatusWithSetPoint() {}
