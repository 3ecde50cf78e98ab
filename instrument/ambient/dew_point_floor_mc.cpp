// Orvalis_MC's answer to a set point below the dew-point floor; the older program has
// its own (older/chiller_setpoint_older.cpp).
#include "core/globals.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

namespace modUtils {

// Asked only until the test heats (a later batch step has heated already); later the floor
// simply holds.
bool AcceptFloorLimitedSetPt(short minimum, bool) {
    if (gTestState > 1 || LaterBatchStep()) return true;
    const QString text = "The lab-ambient humidity is limiting the minimum chiller setpoint to " +
                         Vb::Format(minimum, QStringLiteral("#")) + QStringLiteral("\u00B0C") + "\r\n" +
                         "Do you want change the chiller setpoint to this minimum setpoint?";
    return MsgBox(text, Vb::vbYesNo, QStringLiteral("Environment-Humidity Limiting Chiller Setpoint")) ==
           Vb::vbYes;
}

}  // namespace modUtils
