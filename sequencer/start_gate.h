#pragma once
// The one gate of whatever switches the heater or its power stage on, or starts work on the
// instrument: a test, a repeating test's next loop, calibration mode, a calibration or heater
// step, the gauge zeroing, the gauge table, the regulator calibration, the chiller test utility,
// the power stage itself. Every reason the heater may not be switched on is in StartRefusal; what
// the power stage checks on its way on (an output that refuses its writes, the enclosure's latch)
// follows it in HeaterPowerOnOff.
#include <QByteArray>
#include <QString>

namespace modUtils {

enum class Starting {
    Test,                  // Start: a test, a batch or a series
    NextLoop,              // a repeating test's next loop
    CalibrationMode,       // the Calibration tab entered
    HeaterStep,            // a heater calibration step (voltage or current)
    ThermocoupleStep,      // a thermocouple calibration channel
    GaugeZeroing,          // the start-up gauge zeroing
    GaugeTable,            // the nonlinear gauge table (Alt+F10)
    RegulatorCalibration,  // the pressure-regulator calibration (Alt+F5)
    ChillerTest,           // the chiller test utility (the Setup tab's serial chiller control)
    HeaterStage,           // the heater power stage switched on
};

enum class AskedBy {
    Operator,  // a press: it acts on the state the operator saw (platform/press_stamp.h)
    Program,   // the program's own course (a tick, start-up)
};

// Why `what` may not start now; empty when it may. Asks nothing and changes nothing. The reasons:
// the program's end has begun; a heater abort's message waits for the operator; another window
// owns the instrument, or work runs that the window would take the instrument from; a repeating
// test's next loop while its Stop question waits; the heater in demo mode or while a test is being
// ended; a press given before the state it would act on was shown, or input sent to a window past
// the window system (no press the operator can be vouched to have given).
QString StartRefusal(Starting what, AskedBy by);

// The gate: true when `what` may start. Refused, the operator is told why (after the tick's changes
// are shown, never over a window's held input) and nothing has been done.
bool MayStart(Starting what, AskedBy by);

// A window that changes the instrument's outputs or switches one of its checks off owns the
// instrument while it is open: nothing else starts or moves its outputs meanwhile
// (MayChangeOutputs), and it takes the instrument only where its window can open.
class InstrumentOwner {
  public:
    explicit InstrumentOwner(QString window);
    ~InstrumentOwner();
    InstrumentOwner(const InstrumentOwner&) = delete;
    InstrumentOwner& operator=(const InstrumentOwner&) = delete;

  private:
    QString window_;
};
// The owner rule for whatever else changes the instrument's outputs (the contact pressure, the
// chiller, the main window's tab): while a window owns the instrument, no other control or timer
// moves them. False then; an operator's change is told why (`what`: "The contact pressure") once
// the input that asked it has been handled, never inside the control's own press; a timer's, or a
// held key's repeat, waits quietly (AskedBy::Program).
bool MayChangeOutputs(const QString& what, AskedBy by);
// The window that owns the instrument; empty when none does.
QString InstrumentOwnedBy();

// The program's state that decides what a press starts, as PressStamp compares it.
QByteArray StateThatPressesActOn();

}  // namespace modUtils
