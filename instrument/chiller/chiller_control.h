#pragma once
// Switching the chiller and choosing, checking and applying its set point, over the
// serial link or by prompting the operator (manual control). ChillerSetOk is on the
// road of every test: it holds the set point above the dew-point floor, applies it
// and logs it.
#include <QString>
#include <functional>
#include <optional>

extern short gChillerSetPt;       // set point last applied, °C; 0 = none yet
extern short gChillerOnState;     // last switch: 1 on, -1 off, 0 never or failed
extern bool gbWaitingForChiller;  // a new set point was applied and the coolant is not there yet
extern int gChillerOffTime;       // idle switch-off deadline; -1 asks it to re-arm
extern bool gbPCMTest;            // a phase-change-material test is chosen (needs serial control)

// What the chiller control needs of the rest of the program, installed at start-up
// (the sequencer's procedures and the flow switch of the data-acquisition layer).
// Missing entries: ending a test does nothing, every batch step counts as the first,
// and the flow switch cannot be read (as when none is fitted).
struct ChillerControlHooks {
    std::function<void(bool)> terminateTest;  // modUtils::TerminateTest
    std::function<bool()> laterBatchStep;     // the test is past its first batch step
    std::function<bool()> coolantFlows;       // !modDasCalls::DinLineState(2)
};
void SetChillerControlHooks(ChillerControlHooks hooks);

namespace modChiller {

// Switches the chiller on or off, over the serial link or by prompting the operator;
// switching on under serial control also applies gChillerSetPt. True on success.
// Each program defines its own (instrument/chiller/chiller_switch_mc.cpp): the older
// program only sends the command of its chiller type, and only when force is set or the
// protocol last switched the chiller otherwise.
bool SwitchChiller(bool on, bool force = false);
// What the flow switch says: 1 the coolant flows, -1 it does not, 0 no switch is fitted
// or it cannot be read.
short CoolantFlowSwitchState();
// Sends a set point by the chiller type; other types send nothing.
void SetChillerSetPt(short setPoint);
// The chiller's temperature as text ("--" when it did not answer); "" for no chiller type.
QString ReadChillerTemp();
// The model's highest (maximum True) or lowest set point; 0 without a chiller type.
short ChillerSetPtLimit(bool maximum);

}  // namespace modChiller

namespace modUtils {

// Chooses the set point (the macro test's, the fixed default or the one asked for),
// keeps it above the dew-point floor, applies and logs it. False when the operator
// refused the floor (the running test has been ended) or after an error (reported).
bool ChillerSetOk(short setPoint);
// Under the fixed set-point option: sp becomes the set point to apply, or the result is
// what ChillerSetOk returns at once. Each program defines its own
// (instrument/chiller/chiller_setpoint_mc.cpp, older/chiller_setpoint_older.cpp).
std::optional<bool> FixedOptionSetPt(short requested, short& sp);
// Logs why (record 4) and ends the running test: the set point cannot go below the
// dew-point floor.
void EndTestForDewPoint(const QString& logText);
// The running test is past its first batch step.
bool LaterBatchStep();
// After a serial failure: tells the operator, makes the control manual and saves it.
void ResetChillerToManual();
// "Thermofisher - Serial Connected" and the like.
QString ChillerDescription();

}  // namespace modUtils

// Puts the chiller control's globals and the sequencer hooks back to their start values (tests).
void ResetChillerControl();

// The manual prompts, shown through the prompt port:
//
//   name                shown  args                 result
//   "frmChillerOnOff"   modal  OnOffStatus (bool)   none; asks the operator to switch the chiller
//   "frmChillerSetPt"   modal  SetPt (short, °C)    none; asks the operator to set the chiller
//   "frmChillerSerialPortWait" modeless  Visible (bool)  none; the search notice, shown or hidden
