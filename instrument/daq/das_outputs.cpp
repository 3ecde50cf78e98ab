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

// The level a line must have for the heater to be off.
bool SafeLevel(int line) { return line == kHeaterEnableNotLine; }
// The lines that switch the heater on: the power stage's two and the heater enable.
bool HeaterLine(int line) {
    return line == kStagePulseLine || line == kStageHoldLine || line == kHeaterEnableLine;
}

// After a write of the outputs: the heater watch's view of them, and its hold over them.
void AfterOutputWrite() {
    HeaterWatch::NoteHeaterDriven(modDasCalls::HeaterDriven());
    HeaterWatch::KeepHeld();
}

// One write of an analog output, straight to the board; false, with the output recorded
// as refusing, when the board did not take it.
bool PutAnalog(int channel, float volts) {
    const QString name = modDasCalls::AnalogOutputName(channel);
    unsigned short counts = 0;
    const bool taken = cbFromEngUnits(gDasBoard, BIP10VOLTS, volts, &counts) == NOERRORS &&
                       cbAOut(gDasBoard, channel, BIP10VOLTS, counts) == NOERRORS;
    if (taken) {
        gDasState.aout[static_cast<size_t>(channel)] = volts;
        modDasCalls::OutputAnswered(name);
    } else {
        modDasCalls::NoteOutputRefused(name);
    }
    AfterOutputWrite();
    return taken;
}

// One write of a digital line, straight to the board; false, with the line recorded as
// refusing, when the board did not take it.
bool PutLine(int line, bool level) {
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
            EnterSafeState();
            prompt().ShowForm(QStringLiteral("frmSystemDemoModeWarning"), {});
            EndProgram(1, QStringLiteral("No digital port on the data-acquisition board"));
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
    // While the heater watch holds the heater safe, what the held tick asks switches nothing on.
    if (HeaterLine(line) && HeaterWatch::Holding()) state = false;
    if (gDoutCache[static_cast<size_t>(line)] == state) return;
    if (state && HeaterLine(line)) HeaterWatch::NoteHeaterDriven(true);
    // The cache follows the board only: a write that failed is tried again at the next
    // request, so a heater-off that did not reach the board is not forgotten. The heater
    // goes off and a running test ends; the heater enable's complement is left as the safe
    // state wrote it.
    if (!PutLine(line, state)) {
        OutputRefused(DigitalLineName(line), QStringLiteral("Error from cbDBitOut, SetDoutLine"));
        return;
    }
    if (line != kHeaterEnableLine) return;
    if (!PutLine(kHeaterEnableNotLine, !state)) Fail(QStringLiteral("Error from cbDBitOut-2, SetDoutLine"));
    gbHeatersOn = state;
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
        // While the heater watch holds the heater safe, the drive stays at 0 V.
        if (channel == 0 && HeaterWatch::Holding()) volts = 0.0f;
        gAoutAsked[static_cast<size_t>(channel)] = volts;
        if (gDasState.aout[static_cast<size_t>(channel)] == volts) return;
        if (channel == 0 && volts != 0.0f) HeaterWatch::NoteHeaterDriven(true);
        unsigned short counts = 0;
        if (cbFromEngUnits(gDasBoard, BIP10VOLTS, volts, &counts) != NOERRORS)
            EndProgram(1, QStringLiteral("cbFromEngUnits failed"));
        int rc = cbAOut(gDasBoard, channel, BIP10VOLTS, counts);
        for (int retry = 0; rc != NOERRORS && retry < kOutputRetries; ++retry)
            rc = cbAOut(gDasBoard, channel, BIP10VOLTS, counts);
        if (rc != NOERRORS) {
            HeaterWatch::KeepHeld();
            // The output cannot be trusted: the heater goes off and a running test ends.
            gDasErrText = LibraryErrorText(rc);
            if (gDasErrText.isEmpty()) gDasErrText = QStringLiteral("Analog output failed");
            OutputRefused(AnalogOutputName(channel), "Error in WriteAnalogLine:" + gDasErrText);
            return;
        }
        gDasState.aout[static_cast<size_t>(channel)] = volts;
        AfterOutputWrite();
        OutputAnswered(AnalogOutputName(channel));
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
        PutAnalog(0, 0.0f);
        gbSwitchOffRefused = false;
        for (int line : {kStageHoldLine, kStagePulseLine, kHeaterEnableLine, kHeaterEnableNotLine}) {
            if (PutLine(line, SafeLevel(line))) continue;
            // The stage's hold line and the heater enable keep the heater on; the
            // pre-charge line and the complement alone do not.
            if ((line == kStageHoldLine || line == kHeaterEnableLine) &&
                gDoutCache[static_cast<size_t>(line)] != false)
                gbSwitchOffRefused = true;
        }
        if (gDoutCache[kHeaterEnableLine] == false) gbHeatersOn = false;
    } catch (...) {
    }
}

// The drive to 0 V, the stage's hold line and the heater enable off, then the pre-charge line
// and the complement.
bool HeaterSafeStateAtCrash() {
    CbwBackend* board = CbwBackendInUse();
    const int b = gHeaterBoard.load();
    if (!board || b < 0) return true;
    bool taken = board->AOut(b, 0, BIP10VOLTS, kZeroVoltCounts) == NOERRORS;
    for (int line : {kStageHoldLine, kHeaterEnableLine, kStagePulseLine, kHeaterEnableNotLine})
        taken = board->DBitOut(b, AUXPORT, line, SafeLevel(line) ? 1 : 0) == NOERRORS && taken;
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
