// The older program's data acquisition: the module is found and configured at the main
// window's load; each filled buffer raises BufferDone, which converts and copies it into
// the read set, and the processing restarts the acquisition for the next one, paced to
// one second in test mode. In demo mode a cycle without readings runs once a second.
#include "older/das_calls_older.h"

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/utils.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/heater_watch.h"
#include "instrument/pressure/contact_pressure.h"
#include "older/dt_library.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"
#include "platform/vb_format.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/termination.h"

bool gbDasReady = false;
HBUF gAdVoltsBuffer = 0;
HBUF gAdRawBuffer = 0;
std::array<bool, 8> gDoutCache{};
std::array<std::optional<float>, 2> gAoutLast;

namespace {

std::unique_ptr<DtControls> gControls;
std::optional<qint64> gPaceStampMs;  // monotonic time the next paced restart waits for
bool gInTick = false;                // a buffer is being processed
bool gbAcquisitionEnded = false;     // EndAcquisition has run
std::unique_ptr<DtWake> gDemoWake;   // the next demo cycle
std::unique_ptr<DtWake> gPaceWake;   // the next paced restart of the acquisition
std::vector<HBUF> gRawBuffers;       // every raw buffer allocated, for a reset (tests)
constexpr int kOutputRetries = 3;
// The port value that last reached the module's digital outputs; empty until the first.
std::optional<int> gPortOnBoard;
bool gbSwitchOffRefused;  // the safe state could not confirm the heater lines off
const QString kPortName = QStringLiteral("the digital output port");
constexpr int kHeaterLineBits = 1 + 2 + 8;  // power stage (outputs 0 and 1), heater enable (3)
constexpr int kLampBit = 4;                 // the status lamp (output 2)
constexpr int kHeatersOffBit = 16;          // output 4, the heaters line's complement
// What the heater's safe state needs outside the main thread's view (a crash's writes, the
// heater watch's): the module is set up (never in demo mode), and the status lamp's level
// last written, which the safe state keeps.
std::atomic<bool> gModuleReady{false};
std::atomic<bool> gLampOn{false};

// After a write of the outputs: the heater watch's view of them, and its hold over them.
void AfterOutputWrite() {
    HeaterWatch::NoteHeaterDriven(modDasCalls::HeaterDriven());
    HeaterWatch::KeepHeld();
}

// The port value of the lines' last states: lines 0..3 as bits 0..3, line 4 (the
// complement of line 3) as bit 4.
int PortValue() {
    int port = 0;
    for (int i = 0; i <= 3; ++i)
        if (gDoutCache[size_t(i)]) port += 1 << i;
    return gDoutCache[3] ? port : port + 16;
}

void ResetOlderDasGlobals() {
    gbDasReady = false;
    gAdVoltsBuffer = 0;
    gAdRawBuffer = 0;
    gDoutCache.fill(false);
    gAoutLast.fill(std::nullopt);
    gPaceStampMs.reset();
    gInTick = false;
    gbAcquisitionEnded = false;
    gDemoWake.reset();
    gPaceWake.reset();
    gRawBuffers.clear();
    gPortOnBoard.reset();
    gbSwitchOffRefused = false;
    gModuleReady.store(false);
    gLampOn.store(false);
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetOlderDasGlobals);

QString Describe(const std::exception& e) {
    if (const auto* o = dynamic_cast<const OrvalisError*>(&e)) return o->Description();
    return QString::fromLocal8Bit(e.what());
}

// The heater's safe state, the one rule every safe state writes after the drive's 0 V: the port
// with the power stage (outputs 0 and 1) and the heaters line (3) off and its complement (4) on;
// the status lamp (2) keeps its level. The normal safe state writes it through the layer, the
// crash's and the heater watch's straight to the module's backend.
int SafePort(int port) { return (port & ~kHeaterLineBits) | kHeatersOffBit; }

// The one way the layer writes the digital port: the gate of the heater's lines. While the
// heater watch holds the heater the port takes its safe value whatever is asked; it counts as
// driven from the moment a write that switches a heater line on is asked (a stalled write may
// reach the module any time); after the write the watch's view follows the module, and its hold
// is made again over a write that may have landed after it. False, with the port recorded as
// refusing, when the module refused it (`failure` then says why).
bool PutPort(DtAcq32& dout, int port, QString* failure = nullptr) {
    if (HeaterWatch::Holding()) port = SafePort(port);
    if ((port & kHeaterLineBits) != 0) HeaterWatch::NoteHeaterDriven(true);
    gLampOn.store((port & kLampBit) != 0);
    bool taken = true;
    try {
        dout.PutSingleValue(0, 1.0, port);
        gPortOnBoard = port;
        modDasCalls::OutputAnswered(kPortName);
    } catch (const std::exception& e) {
        if (failure) *failure = Describe(e);
        modDasCalls::NoteOutputRefused(kPortName);
        taken = false;
    }
    AfterOutputWrite();
    return taken;
}

// The one way the layer writes an analog output: the gate of the heater drive, as PutPort is
// the lines'. False, with the output recorded as refusing, when the module refused it
// (`failure` then says why).
bool PutAnalog(DtAcq32& da, int channel, float volts, QString* failure = nullptr) {
    if (channel == 0 && HeaterWatch::Holding()) volts = 0.0f;
    if (channel == 0 && volts != 0.0f) HeaterWatch::NoteHeaterDriven(true);
    const QString name = modDasCalls::AnalogOutputName(channel);
    bool taken = true;
    try {
        if (da.BoardSelected()) da.PutSingleValue(channel, 1.0, oldadefs::VoltsToDACounts(da, volts));
        gAoutLast[size_t(channel)] = volts;
        modDasCalls::OutputAnswered(name);
    } catch (const std::exception& e) {
        if (failure) *failure = Describe(e);
        modDasCalls::NoteOutputRefused(name);
        taken = false;
    }
    AfterOutputWrite();
    return taken;
}

struct TickGuard {
    TickGuard() { gInTick = true; }
    ~TickGuard() { gInTick = false; }
    TickMark mark;
};

// The cycle never stops silently: the heater goes off and the test is aborted before the
// operator is told; the next start of acquisition takes the cycle up again.
void AbortAcquisition(const QString& text, int buttons, const QString& title = QString()) {
    EnterSafeState();
    try {
        modDasCalls::StopADReads();
    } catch (...) {
    }
    modDasCalls::ReportBoardFault(text, buttons, title);
}

// The demo cycle: without a module the program's clock wakes it, once a second.
void ArmDemoCycle(qint64 dueMs) {
    if (!gDemoWake) gDemoWake = std::make_unique<DtWake>();
    gDemoWake->Arm(dueMs, [] { modDasCalls::BufferDone(); });
}

}  // namespace

DtControls& TheDtControls() {
    if (!gControls) {
        gControls = std::make_unique<DtControls>();
        gControls->AD.onBufferDone = [] { modDasCalls::BufferDone(); };
        gControls->AD.onRateTooFast = [] { modDasCalls::AdRateTooFast(); };
        gControls->AD.onTriggerError = [] { modDasCalls::AdTriggerError(); };
        gControls->AD.onOverrun = [] { modDasCalls::AdOverrun(); };
    }
    return *gControls;
}

namespace modUtils {

// The acquisition cycle handles an error of the processing itself (ProcessReadSet below).
bool ProcessingReportsItsErrors() { return false; }

}  // namespace modUtils

namespace modDasCalls {

// The older models' module has no Linux library: without --simulate no board is found.
QString InstallBoardBackend() { return QString(); }

void RemoveBoardBackend() {}

void ResetDasState() {
    for (HBUF h : gRawBuffers) olDmFreeBuffer(h);
    if (gAdVoltsBuffer) olDmFreeBuffer(gAdVoltsBuffer);
    gControls.reset();
    ResetOlderDasGlobals();
    ResetReadSetGlobals();
    TheAcquisitionTimer().SetEnabled(false);
}

bool DasReady() { return gbDasReady; }

void HeaterSafeState() {
    if (!gControls || !gbDasReady) return;
    DtControls& m = *gControls;
    // The command is 0 whether or not the drive took it; a drive that did not is written
    // again at the next request.
    gCurrentCmd = 0;
    modUtils::HoldHeaterDrive();
    PutAnalog(m.DA, 0, 0.0f);
    gDoutCache[0] = gDoutCache[1] = gDoutCache[3] = false;
    gDoutCache[4] = true;
    gbHeatersOn = false;
    // A port that refuses keeps whatever last reached it.
    gbSwitchOffRefused =
        !PutPort(m.DOUT, SafePort(PortValue())) && (!gPortOnBoard || (*gPortOnBoard & kHeaterLineBits) != 0);
}

bool HeaterSafeStateAtCrash() {
    DtBackend* module = DtBackendInUse();
    if (!module || !gModuleReady.load()) return true;
    module->SetAnalogOut(0, 0.0);
    module->WriteDigitalPort(unsigned(SafePort(gLampOn.load() ? kLampBit : 0)));
    return true;
}

bool RetryRefusingOutputs() {
    if (gbDemoMode || !gControls || !gbDasReady) return true;
    DtControls& m = *gControls;
    for (const QString& output : RefusingOutputs()) {
        if (output == kPortName && PutPort(m.DOUT, PortValue()) && (PortValue() & kHeaterLineBits) == 0)
            gbSwitchOffRefused = false;
        for (int channel = 0; channel <= 1; ++channel)
            if (output == AnalogOutputName(channel))
                PutAnalog(m.DA, channel, channel == 0 ? 0.0f : gAoutLast[size_t(channel)].value_or(0.0f));
    }
    return RefusingOutputs().isEmpty();
}

bool HeaterSwitchOffRefused() { return gbSwitchOffRefused; }

bool HeaterDriven() {
    if (gbDemoMode || !gbDasReady) return false;
    return gAoutLast[0].value_or(0.0f) != 0.0f && gPortOnBoard && (*gPortOnBoard & kHeaterLineBits) != 0;
}

void InitializeDASAtWindowLoad() { InitializeDAS(); }

void InitializeDAS() {
    DtControls& m = TheDtControls();
    // Only the module the program is made for is used: another board is not driven.
    QString board;
    const int boards = m.AD.NumBoards();
    for (int i = 0; i < boards; ++i) {
        const QString name = m.AD.BoardList(i);
        if (name.left(6) == QLatin1String("DT9804")) {
            board = name;
            break;
        }
    }
    if (!m.AD.BoardSelected()) {
        try {
            for (DtAcq32* c : {&m.AD, &m.DA, &m.DOUT, &m.DIN}) c->SetBoard(board);
        } catch (const std::exception&) {
            if (m.AD.LastError() == 0 && m.DA.LastError() == 0) modUtils::TerminateTest(false);
            if (MsgBox(QStringLiteral("Conduvant Hardware not found. Check USB Connection!\r\n"
                                      "Do you want to run Demo Mode?"),
                       Vb::vbYesNo | Vb::vbCritical) != Vb::vbYes)
                EndProgram(1, QStringLiteral("No data-acquisition module; demo mode declined"));
            gbDemoMode = true;
            return;
        }
    }
    // From here on every ending of the program leaves the heater off.
    SetSafeStateHook(&HeaterSafeState);
    SetCrashSafeState(&HeaterSafeStateAtCrash);
    try {
        m.AD.SetSubSysType(Dt::kAnalogIn);
        m.AD.SetSubSysElement(0);
        m.AD.SetDataFlow(Dt::kContinuous);
        m.AD.SetTrigger(0);
        m.AD.SetWrapMode(1);
        m.AD.SetEncoding(Dt::kStraightBinary);
        m.AD.SetListSize(kAdChannels);
        for (int entry = 0; entry < kAdChannels; ++entry) m.AD.SetChannelList(entry, entry + 1);
        for (int entry = 0; entry < kAdChannels; ++entry) m.AD.SetGainList(entry, 1.0);
        m.AD.SetFrequency(1 / kAdSampleInterval);
        m.AD.Config();
        if (gAdVoltsBuffer > 0) olmemdefs::FreeBuffer(gAdVoltsBuffer);
        gAdVoltsBuffer = 0;
        gAdVoltsBuffer = olmemdefs::CallocBuffer(2, 0, kAdBufferSize, 4);
        for (int i = 0; i < kAdRawBuffers; ++i) {
            gAdRawBuffer = olmemdefs::AllocBuffer(0, kAdBufferSize);
            gRawBuffers.push_back(gAdRawBuffer);
            m.AD.QueueBuffer(gAdRawBuffer);
        }
        m.DA.SetSubSysType(Dt::kAnalogOut);
        m.DA.SetSubSysElement(0);
        m.DA.SetDataFlow(Dt::kSingleValue);
        m.DA.Config();
        m.DOUT.SetSubSysType(Dt::kDigitalOut);
        m.DOUT.SetSubSysElement(m.DOUT.NumberOfSubsystems(Dt::kDigitalOut) - 1);
        m.DOUT.SetDataFlow(Dt::kSingleValue);
        m.DOUT.Config();
        m.DIN.SetSubSysType(Dt::kDigitalIn);
        m.DIN.SetSubSysElement(0);
        m.DIN.SetDataFlow(Dt::kSingleValue);
        m.DIN.Config();
        gbDasReady = true;
        gModuleReady.store(true);
    } catch (const OrvalisError& e) {
        EndProgramWithMessage(
            "Board/Subsystem not available. \r\nError # " + Vb::Format(e.Number(), "#") + " @ line ",
            Vb::vbExclamation);
    }
}

namespace {
// The filled buffer into the read set, then its processing.
void TakeBuffer() {
    DtControls& m = TheDtControls();
    try {
        if (gbDemoMode) {
            gReadSet.Reset(0);
            ProcessReadSet(gReadSet);
            return;
        }
        gAdRawBuffer = m.AD.TakeDoneBuffer();
        if (gAdRawBuffer == 0) {
            ReportBoardFault(QStringLiteral("Null buffer handle in AD queue"), Vb::vbOKOnly);
            return;
        }
        oldspdefs::InputToVolts(m.AD, gAdRawBuffer, gAdVoltsBuffer);
        StopADReads();
        const int scans = Vb::CInt(kAdBufferSize / double(kAdChannels));
        gReadSet.Reset(scans);
        std::vector<float> work(size_t(kAdBufferSize) + 1, 0.0f);
        for (int p = 0; p < kAdChannels; ++p) {
            int count = scans;
            olmemdefs::CopySingleChannelFromBuffer(gAdVoltsBuffer, p, kAdChannels, work[0], count);
            for (int j = 0; j < scans; ++j) gReadSet(p + 1, j + 1) = work[size_t(j)];
        }
        m.AD.QueueBuffer(gAdRawBuffer);
        ProcessReadSet(gReadSet);
    } catch (const std::exception& e) {
        AbortAcquisition("Program error in BufferDone: " + Describe(e), Vb::vbOKOnly);
    }
}

}  // namespace

void BufferDone() {
    // A buffer announced while one is processed waits for nothing: the processing's own
    // restart takes the acquisition up again.
    if (gInTick) return;
    TickGuard tick;
    BoardCall call;
    HeaterWatch::AtTickStart();
    TakeBuffer();
    HeaterWatch::AtTickEnd();
}

void AdRateTooFast() {
    AbortAcquisition(QStringLiteral("Acquisition stopped, rate too fast for current options"),
                     Vb::vbExclamation, QStringLiteral("Error"));
}

void AdTriggerError() {
    frmMainSvc().SonicClickStopTestBtn_Click();
    AbortAcquisition(QStringLiteral("ADC trigger error, acquisition stopped"), Vb::vbExclamation,
                     QStringLiteral("DAS Error"));
}

void AdOverrun() {
    frmMainSvc().SonicClickStopTestBtn_Click();
    AbortAcquisition(QStringLiteral("ADC overrun error, acquisition stopped"), Vb::vbExclamation,
                     QStringLiteral("Error"));
}

void ProcessReadSet(ReadSet&) {
    try {
        if (!gbDemoMode && gbCalib) WaitReadPace(0);
        const bool calibrating = gbCalib;
        RunReadSetProcessor();
        if (gbDemoMode)
            ArmDemoCycle(AppClock().MonotonicMs() + 1000);
        else
            WaitReadPace(calibrating ? 1 : 2);
    } catch (const std::exception& e) {
        // Often a line of the module that failed: the heater goes off and the test ends
        // before the operator is told, and acquisition stays stopped until its next start.
        ReportBoardFault("Error in ProcessReadSet: # " + Describe(e), Vb::vbOKOnly);
    }
}

bool WaitReadPace(short mode) {
    if (mode == 0) {
        gPaceStampMs.reset();
        return true;
    }
    const qint64 now = AppClock().MonotonicMs();
    const qint64 due = std::max(gPaceStampMs.value_or(now), now);
    if (mode != 1) gPaceStampMs = due + 1000;
    if (due == now) {
        StartADReads();
        return true;
    }
    // The wait lies outside the tick: the restart is made from the event loop when the stamp
    // is due, and nothing the operator does lands in the middle of a tick.
    if (!gPaceWake) gPaceWake = std::make_unique<DtWake>();
    gPaceWake->Arm(due, [] { StartADReads(); });
    return true;
}

void ReadCycle() {}

void StartADReads() {
    if (gbAcquisitionEnded) return;
    if (gbDemoMode) {
        // One demo cycle only: a later start while it is due or running changes nothing.
        if (!gInTick && !(gDemoWake && gDemoWake->Armed())) ArmDemoCycle(AppClock().MonotonicMs());
        return;
    }
    // A start now supersedes a paced restart still due.
    if (gPaceWake) gPaceWake->Cancel();
    DtAcq32& ad = TheDtControls().AD;
    ad.Reset();
    try {
        ad.Start();
    } catch (const std::exception&) {
        const QString text = ad.LastErrorText();
        ad.Reset();
        ad.Reset();
        if (text != QLatin1String("Subsystem already running"))
            ReportBoardFault(text, Vb::vbExclamation, QStringLiteral("Error in StartADReads"));
    }
}

void StopADReads() {
    if (gbDemoMode || !gControls) return;
    // Stopped stays stopped: a paced restart still due is not made.
    if (gPaceWake) gPaceWake->Cancel();
    DtAcq32& ad = gControls->AD;
    try {
        ad.Stop();
        ad.Flush();
    } catch (...) {
    }
    for (;;) {
        HBUF h = 0;
        try {
            h = ad.TakeDoneBuffer();
            if (h == 0) break;
            ad.QueueBuffer(h);
        } catch (...) {
            break;
        }
    }
}

void EndAcquisition() {
    gbAcquisitionEnded = true;
    // The module stopped, its buffers taken back, no paced restart or demo cycle left due: no
    // buffer is announced any more.
    StopADReads();
    if (gDemoWake) gDemoWake->Cancel();
}

void FreeADBuffer() {
    TheAcquisitionTimer().SetEnabled(false);
    if (!gControls) return;
    const HBUF h = gControls->AD.TakeDoneBuffer();
    if (h != 0) olmemdefs::FreeBuffer(h);
}

// ---- Lines ----

bool DinLineState(int line) {
    const int32_t port = TheDtControls().DIN.GetSingleValue(0, 1.0);
    return (port & (1 << line)) != 0;
}

void SetDoutLine(int line, bool state) {
    gDoutCache.at(size_t(line)) = state;
    gDoutCache[4] = !gDoutCache[3];
    gbHeatersOn = gDoutCache[3];
    // A port that refuses is a board fault of its own: the heater safe, a running test
    // ended and the operator told, once while it keeps refusing.
    QString failure;
    if (!PutPort(TheDtControls().DOUT, PortValue(), &failure))
        OutputRefused(kPortName, "Error in SetDoutLine: " + failure, Vb::vbOKOnly);
}

void SwitchHeaterOff(bool stage, float relayStep) {
    if (gbDemoMode || !gbDasReady) return;
    WriteAnalogLine(0, 0.0f);
    if (stage) {
        // The stage's hold line first, and its relay given its time to drop out.
        SetDoutLine(1, false);
        if (relayStep > 0) modUtils::Delay(relayStep);
        gDoutCache[0] = false;
    }
    // The heaters line off and its complement on: with the stage off, the safe port
    // (SafePort), the lamp as it was.
    if (stage || gDoutCache[3] || !gDoutCache[4]) SetDoutLine(3, false);
}

void WriteAnalogLine(int channel, float volts) {
    if (!gbDasReady) return;
    if (gAoutLast.at(size_t(channel)).value_or(0.0f) == volts) return;
    DtAcq32& da = TheDtControls().DA;
    QString failure;
    bool taken = PutAnalog(da, channel, volts, &failure);
    int retries = 0;
    for (; !taken && retries < kOutputRetries; ++retries) {
        StopADReads();
        taken = PutAnalog(da, channel, volts, &failure);
    }
    // An output that still fails cannot be trusted and the program cannot run without it:
    // the heater safe and the test ended, logged, then the message, and the program ends.
    if (!taken) EndOnBoardFault("Error in WriteAnalogLine: " + failure, Vb::vbOKOnly);
    if (retries > 0) StartADReads();
}

// The older models have no moisture sensor, no door-latch input and no door lock.
float ReadMoistureSensor() { return 0; }
bool EnclosureLatched() { return false; }
bool SetEnclosureLock(bool) { return false; }

}  // namespace modDasCalls
