// Orvalis_MC: digital lines, analog outputs, the USB-DIO24 and the enclosure door lock.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>

#include "core/globals.h"
#include "core/utils.h"
#include "instrument/daq/das_calls_mc.h"
#include "instrument/daq/heater_watch.h"
#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/cbw_counts.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"

std::array<std::optional<bool>, 8> gDoutCache;
DasState gDasState;
bool gbPulseTimerOn;

namespace {
// The volts last asked of each analog output, taken or not: a refusing regulator output
// is tried again with them.
std::array<float, 2> gAoutAsked;
// The safe state could not confirm a heater line off.
bool gbSwitchOffRefused;
// The board the heater's outputs are on, for the writes made outside the main thread's view
// (a crash's, the heater watch's): -1 while there is none (before the lines are set up, in
// demo mode).
std::atomic<int> gHeaterBoard{-1};
}  // namespace

void ResetDasOutputGlobals() {
    gDoutCache.fill(std::nullopt);
    gDasState = DasState{};
    gbPulseTimerOn = false;
    gAoutAsked.fill(0.0f);
    gbSwitchOffRefused = false;
    gHeaterBoard.store(-1);
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetDasOutputGlobals);

namespace {

constexpr int kStagePulseLine = 3;
constexpr int kStageHoldLine = 4;
constexpr int kHeaterEnableLine = 6;
constexpr int kHeaterEnableNotLine = 7;
constexpr float kOutputRangeVolts = 10.0f;  // BIP10VOLTS
constexpr unsigned short kDoorNotLatched = 254;
constexpr int kOutputRetries = 3;  // further tries of an analog output the board refused

std::unique_ptr<clsTimer> gPulseTimer;

QString DigitalLineName(int line) {
    static const char* const kRoles[] = {"",
                                         "",
                                         "",
                                         "heater power stage A",
                                         "heater power stage B",
                                         "status lamp",
                                         "heater enable",
                                         "heater enable complement"};
    return QStringLiteral("digital line %1 (%2)").arg(line).arg(QLatin1String(kRoles[line]));
}

// The drive's 0 V, worked out before any crash needs it.
const unsigned short kZeroVoltCounts = CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0);

// The lines that switch the heater on: the power stage's two and the heater enable.
bool HeaterLine(int line) {
    return line == kStagePulseLine || line == kStageHoldLine || line == kHeaterEnableLine;
}

// The heater's safe state: the one table every safe state writes, in its order. The drive to
// 0 V, then the lines that keep the heater powered (the stage's hold line and the heater
// enable), then the stage's pre-charge line and the enable's complement. The normal safe state
// writes it through the layer (the caches follow the board), the crash's and the heater
// watch's straight to the board's backend.
struct SafeWrite {
    int line;  // kDrive: analog output 0
    bool level;
};
constexpr int kDrive = -1;
constexpr SafeWrite kHeaterSafeWrites[] = {{kDrive, false},
                                           {kStageHoldLine, false},
                                           {kHeaterEnableLine, false},
                                           {kStagePulseLine, false},
                                           {kHeaterEnableNotLine, true}};

// The level a line must have for the heater to be off (the status lamp's: off).
bool SafeLevel(int line) {
    for (const SafeWrite& w : kHeaterSafeWrites)
        if (w.line == line) return w.level;
    return false;
}

// After a write of the outputs: the heater watch's view of them, and its hold over them.
void AfterOutputWrite() {
    HeaterWatch::NoteHeaterDriven(modDasCalls::HeaterDriven());
    HeaterWatch::KeepHeld();
}

// What one write of an analog output came to.
struct Put {
    bool converted = true;  // the volts had their counts
    int rc = NOERRORS;      // the library's code of the last try
    bool Taken() const { return converted && rc == NOERRORS; }
};

// The one way the layer writes an analog output, tried up to `tries` times: the gate of the
// heater drive. While the heater watch holds the heater the drive takes 0 V whatever is asked;
// it counts as driven from the moment a write that drives it is asked (a stalled write may
// reach the board any time); after the write the watch's view follows the board, and its hold
// is made again over a write that may have landed after it. An output whose write was refused
// is recorded as refusing.
Put PutAnalog(int channel, float volts, int tries = 1) {
    if (channel == 0 && HeaterWatch::Holding()) volts = 0.0f;
    if (channel == 0 && volts != 0.0f) HeaterWatch::NoteHeaterDriven(true);
    Put put;
    unsigned short counts = 0;
    put.rc = cbFromEngUnits(gDasBoard, BIP10VOLTS, volts, &counts);
    put.converted = put.rc == NOERRORS;
    for (int attempt = 0; put.converted && attempt < tries; ++attempt)
        if ((put.rc = cbAOut(gDasBoard, channel, BIP10VOLTS, counts)) == NOERRORS) break;
    const QString name = modDasCalls::AnalogOutputName(channel);
    if (put.Taken()) {
        gDasState.aout[static_cast<size_t>(channel)] = volts;
        modDasCalls::OutputAnswered(name);
    } else {
        modDasCalls::NoteOutputRefused(name);
    }
    AfterOutputWrite();
    return put;
}

// The one way the layer writes a digital line: the gate of the heater's lines, as PutAnalog is
// the drive's. False, with the line recorded as refusing, when the board did not take it.
bool PutLine(int line, bool level) {
    if (HeaterWatch::Holding() && (HeaterLine(line) || line == kHeaterEnableNotLine)) level = SafeLevel(line);
    if (HeaterLine(line) && level) HeaterWatch::NoteHeaterDriven(true);
    const bool taken = cbDBitOut(gDasBoard, AUXPORT, line, level ? 1 : 0) == NOERRORS;
    if (taken) {
        gDoutCache[static_cast<size_t>(line)] = level;
        modDasCalls::OutputAnswered(DigitalLineName(line));
    } else {
        modDasCalls::NoteOutputRefused(DigitalLineName(line));
    }
    AfterOutputWrite();
    return taken;
}

// The vendor's port probe: the number of the board's digital ports usable for output.
int LocateDigitalPort(int board) {
    int devices = 0;
    if (cbGetConfig(BOARDINFO, board, 0, BIDINUMDEVS, &devices) != NOERRORS) return 0;
    int ports = 0;
    for (int device = 0; device < devices; ++device) {
        int outMask = 0;
        if (cbGetConfig(DIGITALINFO, board, device, DIOUTMASK, &outMask) == NOERRORS && outMask != 0) ++ports;
    }
    return ports;
}

}  // namespace

void clsTimer::StartTimer() {
    enabled_ = true;
    dueMs_ = AppClock().MonotonicMs() + kIntervalMs;
    gbPulseTimerOn = true;
}

void clsTimer::PollTick() {
    if (enabled_ && AppClock().MonotonicMs() >= dueMs_) mwXTimer_Tick();
}

void clsTimer::mwXTimer_Tick() {
    enabled_ = false;
    gbPulseTimerOn = false;
}

namespace modDasCalls {

void DoutInitSetup() {
    gHeaterBoard.store(gbDemoMode ? -1 : gDasBoard);
    try {
        float revision = CURRENTREVNUM;
        gDasErrCode = cbDeclareRevision(&revision);
        if (cbErrHandling(DONTPRINT, DONTSTOP) != NOERRORS)
            EndProgram(1, QStringLiteral("cbErrHandling failed"));
        if (LocateDigitalPort(gDasBoard) < 1) {
            const QString reason = QStringLiteral("No digital port on the data-acquisition board");
            BeginFatalEnd(1, reason);
            prompt().ShowForm(QStringLiteral("frmSystemDemoModeWarning"), {});
            EndProgram(1, reason);
        }
        for (int bit = 0; bit <= 2; ++bit) {
            if (cbDConfigBit(gDasBoard, AUXPORT, bit, DIGITALIN) != NOERRORS)
                Fail(QStringLiteral("USB Link to DAS-Din Registers Failed"),
                     QStringLiteral("Din Register Error"));
        }
        for (int bit = 3; bit <= 7; ++bit) {
            if (cbDConfigBit(gDasBoard, AUXPORT, bit, DIGITALOUT) != NOERRORS)
                Fail(QStringLiteral("USB Link to DAS-Dout Registers Failed"),
                     QStringLiteral("Dout Register Error"));
        }
        // Whatever a previous run left on the lines, every output is really written 0.
        for (int line = 3; line <= kHeaterEnableLine; ++line) {
            gDoutCache[static_cast<size_t>(line)].reset();
            SetDoutLine(line, false);
        }
    } catch (const std::exception& e) {
        FailReported(QStringLiteral("DoutInitSetup "), e);
    }
}

void SetDoutLine(int line, bool state) {
    if (gbDemoMode) return;
    if (line < 0 || line > kHeaterEnableNotLine)
        throw OrvalisError(9, QStringLiteral("Subscript out of range"));
    if (gDoutCache[static_cast<size_t>(line)] == state) return;
    // The cache follows the board only: a write that failed is tried again at the next
    // request, so a heater-off that did not reach the board is not forgotten. The heater
    // goes off and a running test ends; the heater enable's complement is left as the safe
    // state wrote it.
    if (!PutLine(line, state)) {
        OutputRefused(DigitalLineName(line), QStringLiteral("Error from cbDBitOut, SetDoutLine"));
        return;
    }
    if (line != kHeaterEnableLine) return;
    // The complement follows what the enable took (its safe level while the watch holds it).
    const bool enabled = gDoutCache[kHeaterEnableLine].value_or(false);
    if (!PutLine(kHeaterEnableNotLine, !enabled)) Fail(QStringLiteral("Error from cbDBitOut-2, SetDoutLine"));
    gbHeatersOn = enabled;
}

bool DinLineState(int line) {
    unsigned short level = 0;
    if (cbDBitIn(gDasBoard, AUXPORT, line, &level) != NOERRORS)
        Fail(QStringLiteral("Error from cbDBitIn, DinLineState"));
    return level == 1;
}

void WriteAnalogLine(int channel, float volts) {
    try {
        if (channel != 0 && channel != 1) throw OrvalisError(9, QStringLiteral("Subscript out of range"));
        // The board's range is all that limits an output; a value that is no number
        // drives nothing.
        volts = std::isnan(volts) ? 0.0f : std::clamp(volts, -kOutputRangeVolts, kOutputRangeVolts);
        gAoutAsked[static_cast<size_t>(channel)] = volts;
        if (gDasState.aout[static_cast<size_t>(channel)] == volts) return;
        const Put put = PutAnalog(channel, volts, 1 + kOutputRetries);
        if (!put.converted) EndProgram(1, QStringLiteral("cbFromEngUnits failed"));
        if (put.Taken()) return;
        // The output cannot be trusted: the heater goes off and a running test ends.
        gDasErrText = LibraryErrorText(put.rc);
        if (gDasErrText.isEmpty()) gDasErrText = QStringLiteral("Analog output failed");
        OutputRefused(AnalogOutputName(channel), "Error in WriteAnalogLine:" + gDasErrText);
    } catch (const std::exception& e) {
        gDasErrText = Describe(e);
        ReportBoardFault("Error in WriteAnalogLine:" + gDasErrText);
    }
}

void HeaterSafeState() {
    if (gDasBoard < 0) return;
    try {
        // The command is 0 whether or not the drive took it; a drive that did not is
        // written again at the next request.
        gCurrentCmd = 0;
        modUtils::HoldHeaterDrive();
        gAoutAsked[0] = 0.0f;
        gbSwitchOffRefused = false;
        for (const SafeWrite& w : kHeaterSafeWrites) {
            if (w.line == kDrive) {
                PutAnalog(0, 0.0f);
                continue;
            }
            if (PutLine(w.line, w.level)) continue;
            // The stage's hold line and the heater enable keep the heater on; the
            // pre-charge line and the complement alone do not.
            if ((w.line == kStageHoldLine || w.line == kHeaterEnableLine) &&
                gDoutCache[static_cast<size_t>(w.line)] != false)
                gbSwitchOffRefused = true;
        }
        if (gDoutCache[kHeaterEnableLine] == false) gbHeatersOn = false;
    } catch (...) {
    }
}

void SwitchHeaterOff(bool stage, float relayStep) {
    if (gbDemoMode || gDasBoard < 0) return;
    for (const SafeWrite& w : kHeaterSafeWrites) {
        if (w.line == kDrive) {
            WriteAnalogLine(0, 0.0f);
            continue;
        }
        if (!stage && (w.line == kStageHoldLine || w.line == kStagePulseLine)) continue;
        if (gDoutCache[static_cast<size_t>(w.line)] != w.level && !PutLine(w.line, w.level)) {
            // A refusal is what it is at SetDoutLine: the enable's complement's ends the program.
            if (w.line == kHeaterEnableNotLine) Fail(QStringLiteral("Error from cbDBitOut-2, SetDoutLine"));
            OutputRefused(DigitalLineName(w.line), QStringLiteral("Error from cbDBitOut, SetDoutLine"));
        }
        if (w.line == kStageHoldLine && relayStep > 0) modUtils::Delay(relayStep);
    }
    if (gDoutCache[kHeaterEnableLine] == false) gbHeatersOn = false;
}

bool HeaterSafeStateAtCrash() {
    CbwBackend* board = CbwBackendInUse();
    const int b = gHeaterBoard.load();
    if (!board || b < 0) return true;
    bool taken = true;
    for (const SafeWrite& w : kHeaterSafeWrites) {
        const int rc = w.line == kDrive ? board->AOut(b, 0, BIP10VOLTS, kZeroVoltCounts)
                                        : board->DBitOut(b, AUXPORT, w.line, w.level ? 1 : 0);
        taken = rc == NOERRORS && taken;
    }
    return taken;
}

bool RetryRefusingOutputs() {
    if (gbDemoMode || gDasBoard < 0) return true;
    for (const QString& output : RefusingOutputs()) {
        for (int channel = 0; channel <= 1; ++channel)
            if (output == AnalogOutputName(channel))
                PutAnalog(channel, channel == 0 ? 0.0f : gAoutAsked[size_t(channel)]);
        for (int line = kStagePulseLine; line <= kHeaterEnableNotLine; ++line)
            if (output == DigitalLineName(line)) PutLine(line, SafeLevel(line));
    }
    if (gDoutCache[kHeaterEnableLine] == false) gbHeatersOn = false;
    if (gDoutCache[kStageHoldLine] == false && gDoutCache[kHeaterEnableLine] == false)
        gbSwitchOffRefused = false;
    return RefusingOutputs().isEmpty();
}

bool HeaterSwitchOffRefused() { return gbSwitchOffRefused; }

bool HeaterDriven() {
    if (gbDemoMode || gDasBoard < 0) return false;
    return gDasState.aout[0].value_or(0.0f) != 0.0f &&
           (gDoutCache[kStageHoldLine].value_or(false) || gDoutCache[kHeaterEnableLine].value_or(false));
}

bool InitializeDIO24() {
    int rc = cbDConfigPort(gDio24Board, FIRSTPORTA, DIGITALOUT);
    if (rc != NOERRORS) Fail("Error in InitializeDIO24, DOUT Line Initialization: " + LibraryErrorText(rc));
    rc = cbDConfigPort(gDio24Board, FIRSTPORTB, DIGITALIN);
    if (rc != NOERRORS) Fail("Error in InitializeDIO24, DIN Line Initialization: " + LibraryErrorText(rc));
    return true;
}

bool DIOOuputBit(int portType, int bit, unsigned short value) {
    if (!gbDio24Present) return false;
    const int rc = cbDBitOut(gDio24Board, portType, bit, value);
    if (rc != NOERRORS) Fail("Error in DIOOuputBit, DIO Digital Bit Write: " + LibraryErrorText(rc));
    return true;
}

bool DIOInputBit(int portType, unsigned short& value) {
    if (!gbDio24Present) return false;
    const int rc = cbDIn(gDio24Board, portType, &value);
    if (rc != NOERRORS) Fail("Error in DIOInputBit, DIO Digital Bit Read: " + LibraryErrorText(rc));
    return true;
}

bool EnclosureLatched() {
    if (gbDio24Present) {
        unsigned short port = 0;
        if (!DIOInputBit(FIRSTPORTB, port)) return false;
        return port != kDoorNotLatched;
    }
    return !DinLineState(2);
}

bool SetEnclosureLock(bool lock) {
    if (gDasState.lock == lock) return true;
    // A request made from inside a running pulse's wait would drive the lines in the
    // middle of that pulse; it is left for the caller's next check, since nothing is
    // recorded for it.
    if (gbPulseTimerOn) return true;
    if (lock && !DIOOuputBit(FIRSTPORTA, 0, 1)) return true;
    if (!DIOOuputBit(FIRSTPORTA, 1, 0)) return true;
    DIOOuputBit(FIRSTPORTA, 1, 1);
    if (!gPulseTimer) gPulseTimer = std::make_unique<clsTimer>();
    gPulseTimer->StartTimer();
    while (gbPulseTimerOn) {
        modUtils::Delay(0.005f);
        gPulseTimer->PollTick();
    }
    if (DIOOuputBit(FIRSTPORTA, 0, 0)) gDasState.lock = lock;
    return true;
}

}  // namespace modDasCalls
