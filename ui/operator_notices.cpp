/*
 * Builds the operator's coolant-error text from an error code and the instrument's modes. The
 * four-flag overload picks a body and then appends a line naming the sensor and chiller mode. The
 * one-argument overload reads those modes from the system parameters and gbCalib.
 */
#include "ui/operator_notices.h"

#include "core/globals.h"
#include "core/system_file.h"

namespace modNotices {

QString CoolantErrorMessage(int code, bool flowSensor, bool calibration, bool serialChiller) {
    const QString crLf = QStringLiteral("\r\n");
    const QString checkHoses = QStringLiteral("Check hose connections and coolant source.");
    QString body;
    // Codes 2 and 1 are tested first, whatever the sensor or calibration flags say. Only other
    // codes fall through to flowSensor, then calibration, then the default body.
    if (code == 2) {
        body = "Chiller On/Off Control Failure" + crLf + "Coolant flow is not allowed during PCM pre-bak.e" +
               "Test Chiller the serial control using chiller test utility.";
    } else if (code == 1) {
        body = QStringLiteral("Coolant is not flowing or is more than 2") + QStringLiteral("\u00B0C") +
               " above the setpoint." + crLf + checkHoses;
        if (!serialChiller)
            body += crLf + "Using Serial instead of Manual Chiller Control may avoid this problem.";
    } else if (flowSensor) {
        body = "Coolant flow is too low or in reverse-direction." + crLf + checkHoses;
    } else if (calibration) {
        body = "Calibration terminated because the lower stage is too warm." + crLf +
               "Check chiller hose connections and setpoint of 18C";
        if (!serialChiller)
            body += crLf + "Using Serial instead of Manual Chiller Control will avoid this problem.";
    } else {
        body = "Coolant flow has stopped or insufficient" + crLf + checkHoses;
    }
    // The mode line always ends the text; for example, flowSensor false and serialChiller true
    // gives "(Without Flow Sensor and Serial Chiller)".
    return body + crLf + (flowSensor ? "(Using " : "(Without ") + "Flow Sensor and " +
           (serialChiller ? "Serial Chiller)" : "Manual Chiller)");
}

QString CoolantErrorMessage(int code) {
    // NoFlowSensorSwitch 0 counts as a fitted sensor, and ChillerControl 1 as serial chiller
    // control.
    return CoolantErrorMessage(code, SysParamNum(kSp_NoFlowSensorSwitch) == 0, gbCalib,
                               SysParamNum(kSp_ChillerControl) == 1);
}

}  // namespace modNotices
