#pragma once
// What start-up, the instrument layer and the sequencer use of calibration: the
// one-tick calibration procedures that the read-set processing runs instead of the
// test state machine, and the calibration windows they write to. The calibration
// installs its implementation; tests a recording fake; without either the calls go
// to a null calibration that does nothing.
//
// Calibration mode and step live in core/globals.h: gbCalib, gCalibState (10 idle,
// ±1 heater voltage, ±2 heater current, 3 gauge zeroing, 4 thermocouples, 5 nonlinear
// gauge reading), gTcCalStep (1 start, 2 reading and stepping, 3 finished or aborted; the
// end of a channel waits for Finish at 3),
// gPressRegCalState (0 off, 1 requested, 2 window active).
#include <QString>

#include "core/globals.h"

// A thermocouple calibrator has been found since the program started.
extern bool gbTcCalFound;
void ResetCalibrationGlobals();

class CalibrationServices {
  public:
    virtual ~CalibrationServices() = default;
    // modTcCal: one tick of the heater-voltage calibration (gCalibState 1 or -1); ends with 10.
    virtual void VoltageCal() = 0;
    // One tick of the heater-current calibration (gCalibState 2 or -2).
    virtual void I_Cal() = 0;
    // A fault has ended the test while a heater step (gCalibState 1, -1, 2 or -2) ran: the
    // step ends as its own end does and the calibration goes on, so the next press heats.
    virtual void EndHeaterStepAfterFault() = 0;
    // start True (once, from start-up): begin gauge zeroing; False: one tick of it.
    // When zeroing ends it enters the ready state.
    virtual void GaugeCalib(bool start) = 0;
    // A fault has ended the step while the gauge zeroing ran (gCalibState 3): the zeroing ends
    // as its own end does, in the ready state.
    virtual void EndGaugeZeroingAfterFault() = 0;
    // One step of the thermocouple calibration by gTcCalStep; False when it was aborted.
    virtual bool CalTcOk() = 0;
    // The program ends before the next tick: a thermocouple channel's Finish that the operator
    // gave and no tick has taken yet is taken now, the channel saved and recorded.
    virtual void ApplyWaitingFinish() = 0;
    // The calibration step has ended while a thermocouple channel ran (a fault, the program's
    // end): the channel ends with its windows, its factors as they were, so that nothing is
    // left offering a Finish.
    virtual void QuitTcChannel() = 0;
    // frmNonLinLVDTCal.txtGaugeReading: the live gauge reading (".0000") while gCalibState is 5.
    virtual void SetGaugeReadingText(const QString& text) = 0;
    // frmTcCalTest.WriteTcCalTextMsg: replaces the calibrator test window's status text
    // (the window is created, not shown, when it does not exist yet).
    virtual void WriteTcCalTextMsg(const QString& text) = 0;
    // Closes frmGaugeNullWait when it is open.
    virtual void UnloadGaugeNullWait() = 0;
};

CalibrationServices& calibrationSvc();
void SetCalibrationServices(CalibrationServices* calibration);  // nullptr: the null calibration

// Calibration windows shown through the prompt port:
//
//   name                      shown     args   result; what the caller does
//   "frmGaugeNullOption"      modal     -      true for Start, false for Skip; the caller stores it in
//   gbCalib "frmSystemLDTCalWarning"  modal     -      none; the window closes itself 6 s after it opens
//   "frmPressRegCal"          modeless  -      none; shown once while open (gPressRegCalState 1 → 2)
