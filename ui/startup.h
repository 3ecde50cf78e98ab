#pragma once
// The program's start-up, from the single-instance check to the ready state or
// gauge zeroing, and the ready state that follows start-up and gauge zeroing.
// It calls every layer below, so it lives with the program's start.
#include <QString>

#include "core/program_identity.h"

namespace modControl {
// Runs the start-up in its order. Returns when the main window's events are to
// drive the program; every refusal and failure ends the program instead.
void Main();
// Start-up's gauge zeroing, chosen at its offer: the warm-up first, then the passes on the ticks,
// and the ready state at its end. The main window stays disabled meanwhile. It presses the head,
// so it starts through the gate (sequencer/start_gate.h); refused, it is not started (false).
bool StartGaugeZeroing();
// Chiller on at its default set point, the main window enabled, the test tab entered.
void EnterReadyState();
// Lets the single-instance lock go (tests; the program holds it until it ends).
void ReleaseInstanceLock();

// The steps that differ between the programs, defined in each program library
// (ui/startup_mc.cpp, older/startup_older.cpp).
// The procedure an error report of the start-up names: Orvalis_MC's names the phases
// reached (trace), the older program's none.
QString MainProcedureName(const QString& trace);
// The baseline, surface-test (Orvalis_MC only) and calibration files into the data folders.
void CopyDataFilesAtStart();
// The older program asks whether to use the instrumented safety enclosure when one is set.
void ChooseEnclosureSensor();
// Orvalis_MC starts the elapsed time and the thickness temperature adjustment at start-up.
void StartElapsedTimeAndThicknessAdjustment();
// Orvalis_MC starts the thickness temperature adjustment for gauge zeroing.
void StartThicknessAdjustment();
// The ready state's chiller steps ahead of the default set point check. Orvalis_MC
// switches the chiller on; the older program also applies the default set point (a
// refused one is only reported) and may give up a FIXED set point.
void SwitchChillerOnForReadyState();
// Orvalis_MC applies the default set point after its check; a refused one ends the session.
void ApplyDefaultChillerSetPointForReadyState();
}  // namespace modControl
