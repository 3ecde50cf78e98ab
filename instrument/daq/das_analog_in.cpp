// Orvalis_MC: board search, analog set-up and the read cycle over the USB-1608GX.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls_mc.h"
#include "instrument/daq/heater_watch.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"
#include "platform/vb_format.h"

// The board index whose name holds "1608GX". It is -1 until FindDasBoard sets it, and StopADReads
// treats a negative index as no board.
int gDasBoard;
int gDio24Board;
bool gbDio24Present;
// The return code of whichever library call last stored into it; each such call overwrites it.
int gDasErrCode;
QString gDasErrText;
// A handle of 0 means no buffer is held; size counts samples.
WinBuf gWinBuf;

namespace modDasCalls {

namespace {

// Scans run from channel 1 through channel 7, so each scan yields 7 samples.
constexpr int kScanChannels = 7;              // channels 1..7 in every block
// The sample rate follows from this: 1 / 0.000125 = 8000 samples a second across all channels.
constexpr float kSampleInterval = 0.000125f;  // seconds per sample
constexpr int kInitialBufferSamples = 4210;
constexpr int kMoistureSamples = 100;
// How long BackgroundOpClear waits on a running scan before it asks the board to stop it.
constexpr qint64 kClearWaitMs = 500;
const QString kTwoBlanks = QStringLiteral("  ");

bool gbDasReady;
bool gbAcquisitionEnded;                 // EndAcquisition has run
int gSettleMicroseconds;                 // settling time last sent, 0 at start
// resize in GetExecSeqData keeps the capacity, so a block no larger than an earlier one reuses the
// storage.
std::vector<unsigned short> gRawCounts;  // kept between blocks: no allocation per tick

// Lets a little time pass without letting window events in; the board runs on the
// program's clock.
void PassTimeWithoutEvents() { AppClock().PassTime(); }

qint64 NowMs() { return AppClock().MonotonicMs(); }

// The vendor's channel probe: the number of analog input (kind 1) or output (kind 2)
// channels the board reports.
int LocateAnalogChannel(int board, int kind) {
    // Returns 0 when the query fails, after a fatal message. The caller's check for 0 or less then
    // calls Fail, so failure and a board without such channels take the same path.
    int count = 0;
    const int rc = cbGetConfig(BOARDINFO, board, 0, kind == 1 ? BINUMADCHANS : BINUMDACHANS, &count);
    if (rc != NOERRORS) {
        // No channel count: the analog set-up ends the program after this message.
        ShowFatalMessage("Cannot run example program - error " + QString::number(rc) + " occurred. (" +
                             LibraryErrorText(rc) + ")",
                         Vb::vbCritical, QStringLiteral("Unexpected Library Error"));
        return 0;
    }
    return count;
}

}  // namespace

// An OrvalisError gives its own description; other exceptions give their what() text decoded from
// the local 8-bit encoding.
QString Describe(const std::exception& e) {
    if (const auto* o = dynamic_cast<const OrvalisError*>(&e)) return o->Description();
    return QString::fromLocal8Bit(e.what());
}

// While a test is being ended for another fault, EndOnBoardFault throws DeferredEnd. That type is
// not a std::exception, so the catch blocks in this file let it pass up to the code ending the
// test.
void Fail(const QString& message, const QString& title) { EndOnBoardFault(message, Vb::vbOKOnly, title); }

// The fatal end is begun before the error is reported and the program ended, and all three use the
// same description.
void FailReported(const QString& procedure, const std::exception& e) {
    BeginFatalEnd(1, Describe(e));
    modUtils::ReportError(modUtils::kReportShow, procedure, Describe(e));
    EndProgram(1, Describe(e));
}

// The buffer starts zeroed and its last byte is forced to NUL, so a message that fills the buffer
// still ends. gDasErrCode takes cbGetErrMsg's own return code, not the code being described.
QString LibraryErrorText(int code) {
    char text[ERRSTRLEN] = {};
    gDasErrCode = cbGetErrMsg(code, text);
    text[ERRSTRLEN - 1] = '\0';
    return QString::fromLatin1(text).trimmed();
}

namespace {
void ResetDasGlobals() {
    gDasBoard = -1;
    gDio24Board = -1;
    gbDio24Present = false;
    gDasErrCode = 0;
    gDasErrText.clear();
    gWinBuf = WinBuf{};
    gbDasReady = false;
    gbAcquisitionEnded = false;
    gSettleMicroseconds = 0;
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetDasGlobals);
}  // namespace

// The buffer is freed before ResetDasGlobals sets the handle to 0, after which it could no longer
// be freed. The timer is stopped so that no tick reads the board while the state of the other
// units is reset.
void ResetDasState() {
    if (gWinBuf.handle != 0) cbWinBufFree(gWinBuf.handle);
    TheAcquisitionTimer().SetEnabled(false);
    ResetDasGlobals();
    ResetDasOutputGlobals();
    ResetReadSetGlobals();
    modUtils::ResetPressureState();
}

bool DasReady() { return gbDasReady; }
int SettlingTimeSent() { return gSettleMicroseconds; }
void BufferDone() {}

// Without the main board the program ends, and only after the board is found are the heater
// safe-state hooks installed. Demo mode returns after the digital set-up, leaving gbDasReady
// false. The DIO24 board is looked for only when the enclosure-sensor parameter is nonzero; when
// it is present, the enclosure lock is released. gbDasReady becomes true only once every step
// before it has returned.
void InitializeDAS() {
    try {
        if (!FindDasBoard(kMainBoard)) EndProgram(1, QStringLiteral("No data-acquisition board found"));
        // From here on every ending of the program leaves the heater off.
        SetSafeStateHook(&HeaterSafeState);
        SetCrashSafeState(&HeaterSafeStateAtCrash);
        DoutInitSetup();
        if (gbDemoMode) return;
        AinOutInitSetup();
        if (SysParamNum(kSp_EnclosureSensor) != 0) {
            if (FindDasBoard(kDio24Board)) {
                gbDio24Present = InitializeDIO24();
                if (gbDio24Present) SetEnclosureLock(false);
            } else {
                gbDio24Present = false;
            }
        }
        gbDasReady = true;
    } catch (const std::exception& e) {
        FailReported(QStringLiteral("modDasCalls.InitializeDAS "), e);
    }
}

void InitializeDASAtWindowLoad() {}

// The kind picks both the name substring and the global that receives the index. Board numbers
// from 0 to MAXBOARDS - 1 are tried in turn, and the first whose name holds the substring, with
// matching case, wins. Only a missing main board shows a message; a missing DIO board just returns
// false. Any other kind returns false without a search.
bool FindDasBoard(short kind) {
    try {
        QString search;
        int* boardNumber = nullptr;
        if (kind == kMainBoard) {
            search = QStringLiteral("1608GX");
            boardNumber = &gDasBoard;
        } else if (kind == kDio24Board) {
            search = QStringLiteral("DIO");
            boardNumber = &gDio24Board;
        } else {
            return false;
        }
        for (int board = 0; board < MAXBOARDS; ++board) {
            char name[BOARDNAMELEN] = {};
            gDasErrCode = cbGetBoardName(board, name);
            // Forces a terminating NUL even if the library filled the whole buffer.
            name[BOARDNAMELEN - 1] = '\0';
            if (QString::fromLatin1(name).contains(search, Qt::CaseSensitive)) {
                *boardNumber = board;
                return true;
            }
        }
        if (kind == kMainBoard)  // start-up ends the program without the main board
            ShowFatalMessage(QStringLiteral("Conduvant USB connection is not initialized.\r\n"
                                            "Check USB connection to Conduvant and run InstaCal."),
                             Vb::vbOKOnly, QStringLiteral("USB Link Error"));
        return false;
    } catch (const std::exception& e) {
        FailReported(QStringLiteral("ModDasCalls "), e);
    }
}

// Input channels are checked, the 4210-sample buffer is allocated, then output channels are
// checked. Finally a settling time of 0 is sent, which SetADCSettlingTime raises to its
// 1-microsecond floor.
void AinOutInitSetup() {
    try {
        if (LocateAnalogChannel(gDasBoard, 1) <= 0)
            Fail(QStringLiteral("DAS module does not have analog input channels."));
        gWinBuf.handle = cbWinBufAlloc(kInitialBufferSamples);
        if (gWinBuf.handle == 0) EndProgram(1, QStringLiteral("cbWinBufAlloc failed"));
        gWinBuf.size = kInitialBufferSamples;
        if (LocateAnalogChannel(gDasBoard, 2) <= 0)
            Fail(QStringLiteral("DAS module does not have analog output channels."));
        SetADCSettlingTime(0);
    } catch (const std::exception& e) {
        FailReported(QStringLiteral("AinOutInitSetup "), e);
    }
}

// The time is capped at 0.0001 s, converted to microseconds and rounded by CLng, with a floor of
// 1, and the board is sent that value times 1000. For example, kSampleInterval gives 0.000125,
// which is capped to 100 µs, so 100000 is sent. A call whose value equals the last one sent, when
// that was nonzero, sends nothing.
void SetADCSettlingTime(float seconds) {
    try {
        if (seconds > 0.0001f) seconds = 0.0001f;
        const float microseconds = seconds * 1000000.0f;
        if (gSettleMicroseconds > 0 && microseconds == static_cast<float>(gSettleMicroseconds)) return;
        gSettleMicroseconds = std::max(1, Vb::CLng(microseconds));
        if (cbSetConfig(BOARDINFO, gDasBoard, 0, BIADCSETTLETIME, gSettleMicroseconds * 1000) != NOERRORS)
            Fail(QStringLiteral("Error in cbSetConfig, SetADCSettlingTime"));
    } catch (const std::exception& e) {
        FailReported(QStringLiteral("SetADCSettlingTime "), e);
    }
}

// The BoardCall lets every fault met in this tick share one message through ClaimBoardMessage. In
// demo mode no scan is started, but the read set is still processed between the two HeaterWatch
// calls.
void ReadCycle() {
    const TickMark tick;
    BoardCall call;
    HeaterWatch::AtTickStart();
    if (!gbDemoMode) StartADReads();
    RunReadSetProcessor();
    HeaterWatch::AtTickEnd();
}

// Any running scan is cleared first, because the board and the buffer are shared. Enabling the
// timer restarts its count from this block. After EndAcquisition, or in demo mode, nothing starts.
void StartADReads() {
    if (gbDemoMode || gbAcquisitionEnded) return;
    BoardCall call;
    StopADReads();
    TheAcquisitionTimer().SetEnabled(true);
    if (!ExecSeqReads(gReadSet)) Fail(QStringLiteral("Failure in ExecSeqReads in StartADReads"));
}

// The timer is stopped before the board is touched, so no tick starts a new block during the
// clear.
void StopADReads() {
    if (gbDemoMode) return;
    BoardCall call;
    TheAcquisitionTimer().SetEnabled(false);
    if (gDasBoard < 0) return;  // no board found yet: no scan can be running
    if (!BackgroundOpClear()) Fail(QStringLiteral("Failed to clear Background operation in StopADReads"));
}

// Only the flag and the timer change; StartADReads then refuses to start anything more.
void EndAcquisition() {
    // Between ticks no scan runs: the timer alone starts the next.
    gbAcquisitionEnded = true;
    TheAcquisitionTimer().SetEnabled(false);
}

// Calibration steps 1 and 2 take 2400 scans, or 16800 samples; otherwise 600 scans, or 4200
// samples.
int BlockScans() { return gbCalib && (gTcCalStep == 1 || gTcCalStep == 2) ? 2400 : 600; }

// The buffer is grown if needed, then the scan is set up, waited for and read into readSet, which
// is resized first. The wait limit is the block's sampling time plus 0.9 s: 4200 × 0.000125 =
// 0.525, so 1.425 s, or 3.0 s for 2400 scans. The first failing step names the failure, which is
// reported once.
bool ExecSeqReads(ReadSet& readSet) {
    QString failure;
    try {
        gDasErrText.clear();
        const int scans = BlockScans();
        CheckWinBufSize(scans * kScanChannels);
        const float timeout = static_cast<float>(scans * kScanChannels) * kSampleInterval + 0.9f;
        if (!SetupSeqReads(scans)) {
            failure = QStringLiteral("Error in SetupSeqReads ");
        } else if (!WaitSampling(timeout)) {
            failure = "Sampling not done after " + Vb::StrSingle(timeout) + " secs.";
        } else {
            readSet.Reset(scans);
            if (!GetExecSeqData(readSet, BIP10VOLTS)) failure = QStringLiteral("Error in GetExecSeqData");
        }
    } catch (const std::exception& e) {
        failure = Describe(e);
    }
    if (failure.isEmpty()) return true;
    ReportBoardFault("Error: ExecSeqReads " + kTwoBlanks + failure);  // StartADReads ends the program
    return false;
}

// The buffer is reallocated only when it lacks needed + 256 samples, and then to needed + 1000.
// For example, the first 600-scan block needs 4200: since 4210 < 4456, it becomes 5200. A
// 2400-scan block then makes it 17800, which later 600-scan blocks keep.
void CheckWinBufSize(int needed) {
    if (gWinBuf.size >= needed + 256) return;
    // Grown with a margin and never shrunk, so steady operation allocates nothing.
    if (cbWinBufFree(gWinBuf.handle) != NOERRORS) EndProgram(1, QStringLiteral("cbWinBufFree failed"));
    gWinBuf = WinBuf{};
    gWinBuf.handle = cbWinBufAlloc(needed + 1000);
    if (gWinBuf.handle == 0) EndProgram(1, QStringLiteral("cbWinBufAlloc failed"));
    gWinBuf.size = needed + 1000;
}

// The scan runs channels 1 to 7 in the background into gWinBuf. The rate is per scan: 8000 / 7 =
// 1142.86, which CLng makes 1143. It is passed by address to cbAInScan. The board must be idle
// before the scan is set up.
bool SetupSeqReads(int scans) {
    try {
        gDasErrText.clear();
        SetADCSettlingTime(kSampleInterval);
        int rate = Vb::CLng(1.0 / double(kSampleInterval) / kScanChannels);
        if (!BackgroundOpClear()) Fail(QStringLiteral("Background operation not done in SetupSeqReads"));
        const int rc = cbAInScan(gDasBoard, 1, kScanChannels, scans * kScanChannels, &rate, BIP10VOLTS,
                                 gWinBuf.handle, BACKGROUND);
        if (rc != NOERRORS) {
            gDasErrText = LibraryErrorText(rc);
            Fail("Error in SetupSeqReads, cbAinScan:" + gDasErrText);
        }
        return true;
    } catch (const std::exception& e) {
        ReportBoardFault("Error in SetupSeqReads: " + Describe(e));  // the block fails: the program ends
        return false;
    }
}

// The scan is polled until the board reports anything but RUNNING, which counts as done. Once the
// deadline has passed, one final answer is taken; if the scan is still running, it is stopped and
// Fail is called. A failed status query is reported once, and polling goes on.
bool WaitSampling(float timeout) {
    try {
        const Deadline deadline(std::llround(double(timeout) * 1000.0));
        bool reported = false;
        for (;;) {
            // Whether the time was up is taken before the status is asked: the last answer
            // always comes after the deadline, however long the wait was held up between.
            const bool last = deadline.Passed();
            short status = IDLE;
            int count = 0;
            int index = 0;
            const int rc = cbGetIOStatus(gDasBoard, &status, &count, &index, AIFUNCTION);
            if (rc != NOERRORS) {
                // A query that failed says nothing about the scan: it is still taken as
                // running, and the message is shown once per wait.
                if (!reported)
                    ReportBoardFault("Error in cbGetStatus, GetSampleData:" + LibraryErrorText(rc));
                reported = true;
            } else if (status != RUNNING) {
                return true;
            }
            if (last) break;
            PassTimeWithoutEvents();
        }
        cbStopIOBackground(gDasBoard, AIFUNCTION);
        Fail("Sampling not done after " + Vb::Format(timeout, QStringLiteral("0.000")) + " seconds",
             QStringLiteral("Error: WaitSampling"));
    } catch (const std::exception& e) {
        ReportBoardFault("WaitSampling" + kTwoBlanks + Describe(e));  // the block fails: the program ends
        return false;
    }
}

// Channels and scans come from readSet, as Reset set them; a scan count of 0 or less is reported
// and gives false. That many samples are copied from the start of the buffer and converted to
// volts. With 7 channels, sample 9 is channel 3 of scan 2. A failed copy is reported twice, once
// with each message.
bool GetExecSeqData(ReadSet& readSet, int range) {
    try {
        gDasErrText.clear();
        const int channels = readSet.Channels();
        const int scans = readSet.Scans();
        if (scans <= 0) {
            ReportBoardFault("Error in GetExecSeqData(A)" + kTwoBlanks +
                             "Invalid number of samples specified: " + QString::number(scans));
            return false;
        }
        const int count = channels * scans;
        gRawCounts.resize(static_cast<size_t>(count));
        const int rc = cbWinBufToArray(gWinBuf.handle, gRawCounts.data(), 0, count);
        if (rc != NOERRORS) {
            gDasErrText = LibraryErrorText(rc);
            ReportBoardFault("Error in cbWinBufToArray, GetExecSeqData:" + gDasErrText);
            ReportBoardFault("Error in GetExecSeqData(A)" + kTwoBlanks + gDasErrText);
            return false;
        }
        // Samples come channel fastest: sample i is channel (i mod channels) + 1 of
        // scan (i div channels) + 1.
        size_t i = 0;
        for (int scan = 1; scan <= scans; ++scan) {
            for (int channel = 1; channel <= channels; ++channel) {
                float volts = 0;
                gDasErrCode = cbToEngUnits(gDasBoard, range, gRawCounts[i++], &volts);
                readSet(channel, scan) = volts;
            }
        }
        return true;
    } catch (const std::exception& e) {
        ReportBoardFault("Error in GetExecSeqData(A)" + kTwoBlanks + Describe(e));
        return false;
    }
}

// If the board is running, the first loop pass sets a 500 ms deadline, and the board is polled
// while time passes. When the deadline is reached, a stop is sent once; the next pass then sees
// the deadline still passed and breaks after one more poll. A failed stop request ends the
// program.
bool BackgroundOpClear() {
    try {
        bool reported = false;
        // A failed query is reported once and counts as a scan still running: it must
        // not pass for an idle board.
        const auto poll = [&reported]() -> short {
            short status = IDLE;
            int count = 0;
            int index = 0;
            const int rc = cbGetIOStatus(gDasBoard, &status, &count, &index, AIFUNCTION);
            if (rc == NOERRORS) return status;
            if (!reported) {
                reported = true;
                gDasErrText = "Error in BackgroundOpClear, cbGetStatus: " + LibraryErrorText(rc);
                ReportBoardFault(
                    QStringLiteral("Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details"),
                    Vb::vbOKOnly, QString(),
                    "\r\n" + gDasErrText + "\r\nParameters:  " +
                        QStringList{Vb::Format(gDasBoard, "0"), Vb::Format(status, "0"),
                                    Vb::Format(count, "0"), Vb::Format(index, "0"),
                                    Vb::Format(AIFUNCTION, "0")}
                            .join(", ") +
                        "\r\n");
            }
            return RUNNING;
        };

        short status = poll();
        qint64 deadline = -1;
        bool stopped = false;
        while (status == RUNNING) {
            if (deadline < 0) {
                deadline = NowMs() + kClearWaitMs;
            } else if (NowMs() >= deadline) {
                if (stopped) break;
                const int rc = cbStopIOBackground(gDasBoard, AIFUNCTION);
                if (rc != NOERRORS) {
                    gDasErrText = "Error in BackgroundOpClear, cbStopBackground: " + LibraryErrorText(rc);
                    EndOnBoardFault(
                        QStringLiteral(
                            "Error in BackgroundOpClear, cbStopBackground: See ErrorLog for Details"),
                        Vb::vbOKOnly, QString(),
                        "\r\n" + gDasErrText + "\r\nParameters:  " + Vb::Format(gDasBoard, "#") + ", " +
                            Vb::Format(AIFUNCTION, "#") + "\r\n");
                }
                stopped = true;
            } else {
                PassTimeWithoutEvents();
            }
            status = poll();
        }
        // A status that is neither IDLE nor RUNNING, or a scan still running after the stop,
        // fails.
        if (status == IDLE) return true;
        Fail(QStringLiteral("Background Operation: not cleared"));
    } catch (const std::exception& e) {
        const QString text = "Error in BackgroundOpClear:  " + Describe(e);
        ReportBoardFault(text, Vb::vbCritical, QStringLiteral("BackgroundOpClear Error:)"));
        return false;
    }
}

// The block scan is stopped because the moisture read uses the same board and buffer; acquisition
// is restarted afterwards. Channel 0's samples sit in column 1 of the read set, hence
// ChannelMean(1).
float ReadMoistureSensor() {
    BoardCall call;
    try {
        StopADReads();
        ReadSet samples;
        if (!ExecChanZeroReads(samples))
            Fail(QStringLiteral("Failure in ExecChanZeroReads in ReadMoistureSensor"));
        const float volts = samples.ChannelMean(1);
        StartADReads();
        return volts;
    } catch (const std::exception& e) {
        EndOnBoardFault("Error: MoistsureSenseV " + kTwoBlanks + Describe(e));
    }
}

// Channel 0 alone, 100 samples at 8000 a second, with a wait limit of 100 × 0.000125 + 0.9 =
// 0.9125 s. The buffer is not checked for size here: the 4210 samples allocated at set-up already
// exceed 100.
bool ExecChanZeroReads(ReadSet& readSet) {
    QString failure;
    try {
        gDasErrText.clear();
        int rate = Vb::CLng(1.0 / double(kSampleInterval));
        if (!BackgroundOpClear()) Fail(QStringLiteral("Background operation not done in ExecChanZeroReads"));
        const int rc =
            cbAInScan(gDasBoard, 0, 0, kMoistureSamples, &rate, BIP10VOLTS, gWinBuf.handle, BACKGROUND);
        if (rc != NOERRORS) Fail("Error in Setup ExecChanZeroReads, cbAinScan:" + LibraryErrorText(rc));
        const float timeout = static_cast<float>(kMoistureSamples) * kSampleInterval + 0.9f;
        if (!WaitSampling(timeout)) {
            failure = "Sampling not done after " + Vb::StrSingle(timeout) + " secs.";
        } else {
            readSet.Reset(kMoistureSamples, 1);
            if (!GetExecSeqData(readSet, BIP10VOLTS)) failure = QStringLiteral("Error in GetExecSeqData");
        }
    } catch (const std::exception& e) {
        failure = Describe(e);
    }
    if (failure.isEmpty()) return true;
    ReportBoardFault("Error: ExecChanZeroReads " + kTwoBlanks + failure);  // ReadMoistureSensor ends it
    return false;
}

// The scan is stopped and cleared before the buffer is freed, so the board no longer writes into
// it; the handle is then set to 0.
void FreeADBuffer() {
    if (gWinBuf.handle == 0) {
        // Never initialised: there is no scan to stop and no buffer to give back.
        TheAcquisitionTimer().SetEnabled(false);
        return;
    }
    StopADReads();
    BackgroundOpClear();
    if (cbWinBufFree(gWinBuf.handle) != NOERRORS) EndProgram(1, QStringLiteral("cbWinBufFree failed"));
    gWinBuf = WinBuf{};
}

}  // namespace modDasCalls
