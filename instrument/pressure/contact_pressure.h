#pragma once
// The analog commands, contact pressure and the pressure regulator: the operator's
// contact pressure carried through the sample and cylinder areas to the regulator
// on analog output 1, its feedback on channel 6 read back, the deviation check, the
// pressure limits of the installed cylinder kit and the batch steps.
#include <QtGlobal>

// Heater current command in A as last written to the heater drive (after the
// model's limit).
extern float gCurrentCmd;
// Commanded regulator air pressure, psi; between 3 psi and the regulator's full
// scale after every regulator write.
extern float gPressCmd;
// Measured regulator pressure, psi (the read-set processing writes it).
extern float gPressMeas;
// Time of day of the last regulator write, whole seconds of the day.
extern int gPressCmdTime;
// Deviation counter of PressureOk.
extern short gPressTripCount;
// Batch step 0..5 of a running batch.
extern short gBatchIndex;

namespace modUtils {

constexpr float kPsiPerKpa = 6.8947f;  // kPa in one psi

// Writes a command to an analog output: channel 0 the heater current in A (the
// command is lowered to the model's maximum current and the drive carries it,
// command x gConst(0) x 100 volts), channel 1 the regulator pressure in psi.
void WriteAnalogCommand(float& command, int channel);
// The voltage calibration's fixed heater current, the one command driven as given
// beyond the model's maximum current; gCurrentCmd records it within the maximum.
void WriteVoltageCalCommand(float amps);
// After an abort or the end of a test nothing drives the heater: while the drive is held,
// every heater command is written as 0. Switching the heater power stage on for a new
// test or calibration step releases it.
void HoldHeaterDrive();
void ReleaseHeaterDrive();
bool HeaterDriveHeld();

// The regulator's full scale, psi.
float RegulatorFullScale();
// direction not 0: volts of the feedback in, psi out; 0: psi of a command in,
// volts out (at most 5 V).
float GetPutPressReg(short direction, float value);
// Writes gPressCmd (replaced first by a pressure above 0) within 3 psi .. full
// scale; the pressure comes back as the command written, rounded.
void RefreshCommandToPressRegulator(short& pressure);
// Sets the contact pressure: the argument, or (0) the batch value or the main
// window's entry, in the operator's unit.
void SetContactPressure(short pressure);
// The regulator follows its command: settle mode for gauge zeroing, normal mode for
// the tick's check; reset clears the count and returns False.
bool PressureOk(bool settle, bool reset);
void ResetPressTrip();

// Minimum contact pressure of the installed kit in the operator's unit, and its increment.
short PressKitMinimum(short& increment);
// The kit's limits; the maximum is the regulator's full scale carried to the sample
// area in whole increments (left as it was without a sample area).
void PressKitLimits(short& maximum, short& minimum, short& increment);
void SetupPressControls(short& maximum, short& minimum);
// Puts the up-down's maximum (True) or the kit minimum into the pressure entry.
void SetPressureToKitLimit(bool toMaximum);

// The next usable batch step from the start or after gBatchIndex; batchOnly asks
// only while a batch is set up.
bool NextBatchStep(short& index, bool fromStart, bool batchOnly);
short CountBatchSteps();
// The batch value of a step, and the usable step before the given one (false: none).
float BatchStepValue(short index);
bool PreviousBatchStep(short index, short& previous);
// The first step of a test: no batch, or no usable batch entry before gBatchIndex.
bool FirstBatchStep();
// The pressure a baseline or surface test starts with.
void SetDefaultPressure();

// Puts the regulator state above back to its start values (tests).
void ResetPressureState();

}  // namespace modUtils
