#pragma once
// The heater voltage and current calibration: the sense scales gscale(1) and gscale(2)
// corrected against the operator's meter readings at the Refcalor fixture. Each
// procedure is one tick of its step, run by the read-set processing while gCalibState
// is 1 or -1 (voltage) and 2 or -2 (current).
#include <array>

namespace modTcCal {
void VoltageCal();
// At any gCalibState but 2 and -2 it only ends the current step: heater off, current
// command 0, buttons restored, acquisition restarted.
void I_Cal();
// A heater step that is quit or left: heater off, current command 0, the working
// record cleared and a current record that holds a saved scale filed.
void EndHeaterSteps();
// A heater step that a fault or a failed leave of the tab ended (the heater already safe,
// the calibration's controls perhaps greyed): it ends as its own end does, and the calibration
// goes on in its running state (gTestState 0) with its controls usable and acquisition
// running, so that the next press of either step starts afresh and heats.
void EndHeaterStepAfterFault();
// kind 1 voltage, 2 current: the new scale from the entry over the latest reading,
// stored when within 5 % of the nominal scale, else refused (gCalibState 10).
void AdjustVIScale(short kind);
// index 0 voltage, 1 current: marks it done and files its record block.
void FinishVICal(short index);
// The record lines of kind 1 (all rebuilt) or 2 (a new record, or one more level line).
void SaveVICalData(short kind, float ratio, bool newRecord);
// The nominal sense scale of kind 1 or 2.
float NominalScale(short kind);

// The steps in which the two programs differ (each program library defines them):
// The coolant check of the heater steps, strict just before the power stage is switched
// on; True where the instrument leaves the coolant to the safety checks.
bool HeaterStepCoolantOk(bool strict);
// Acquisition around the voltage step's first cycle: held before the clean-faces prompt,
// resumed once the power stage is on or the wait for the head has begun.
void HoldReadsForVoltageStart();
void ResumeReadsAfterVoltageStart();
// The heater current brought up to the first current level in steps.
void RampToFirstCurrentLevel(float level);
}  // namespace modTcCal

namespace modUtils {
// frmCalCleanTestFaces: true when the operator cleaned the faces and pressed OK.
bool ShowCleanFacesPrompt();
}  // namespace modUtils

// The window of these steps, shown through the prompt port:
//
//   name                    shown  args  result
//   "frmCalCleanTestFaces"  modal  -     true for OK, false for Cancel
