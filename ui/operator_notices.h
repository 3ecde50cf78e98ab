#pragma once
// What the operator notices show that is built from the program's state: the
// coolant-error message by its code, the sensor and the chiller control mode.
// The windows themselves are in ui/forms/operator_notices.h.
#include <QString>

namespace modNotices {

// The coolant-error text, lines joined by CR LF: the body for the code (2 the
// chiller's on/off failed, 1 no flow under manual control, other codes by the
// sensor and calibration mode), then the mode line "(Using Flow Sensor and
// Serial Chiller)" and its kin.
QString CoolantErrorMessage(int code, bool flowSensor, bool calibration, bool serialChiller);
// The same for the present sensor option (NoFlowSensorSwitch 0: fitted), gbCalib
// and ChillerControl.
QString CoolantErrorMessage(int code);

}  // namespace modNotices
