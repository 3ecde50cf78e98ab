/*
 * Registers the runner of each calibration step window with the prompt port by its name, handing
 * the gauge group and the thermocouple group to their own registration functions.
 */
#include "calibration/forms/calibration_step_forms.h"

#include "calibration/forms/frmPressRegCal.h"
#include "calibration/forms/frmTcCalForms.h"
#include "calibration/forms/frmTcCalTest.h"
#include "calibration/forms/gauge_forms.h"
#include "platform/prompt.h"

void RegisterCalibrationStepForms() {
    RegisterGaugeForms();
    RegisterForm(QStringLiteral("frmPressRegCal"), &frmPressRegCal::Run);
    RegisterForm(QStringLiteral("frmTcCalTest"), &frmTcCalTest::Run);
    RegisterTcCalForms();
}
