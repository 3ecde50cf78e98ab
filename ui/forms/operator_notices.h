#pragma once
// The operator notices: small fixed windows without a close box that tell the
// operator of a condition needing a physical action or a decision. Each is
// registered with the prompt port under its name (see core/main_window.h for the
// arguments and results): "frmSleeveReplace", "frmSampleAreaWarning",
// "frmLowerCollar", "frmChillerManualWarning", "frmAirPressError",
// "frmMoistureDetected", "frmEnclosureLock", "frmCoolantError",
// "frmSystemDemoModeWarning". ("frmGeneralMessage" is registered with the core's
// notices.)
void RegisterOperatorNotices();
