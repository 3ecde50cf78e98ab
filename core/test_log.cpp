/*
 * Writes the running test log and the chiller log in the log folder. Each TestLog call turns a
 * record code and text into at most one line, or a short block for a test start. A launch record
 * rotates the old test logs into numbered copies, writes a banner and ends the hold set by
 * HoldTestLogUntilLaunch, during which every other record is dropped. The file-scope LogState
 * keeps the last status, notices, batch and states, so that repeated or too frequent records write
 * nothing. The values a line shows come from the function given to SetTestLogValuesSource, and
 * write failures are caught in TestLog and told once per log file.
 */
#include "core/test_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <optional>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/text_file.h"
#include "platform/told_once.h"
#include "platform/vb_format.h"

namespace modFileUtils {

namespace {

// Launch keeps TestLog1.txt to TestLog20.txt, with the newest as 1, and the oldest copy is removed
// before the others move up.
constexpr int kLogCopies = 20;
const QString kCrLf = QStringLiteral("\r\n");
const QString kDegC = QStringLiteral("\u00B0C");

// What the log remembers between calls. Intervals are measured on the monotonic
// clock, so they hold across midnight and clock changes; lines show the time of day.
struct LogState {
    QString lastStatus;
    // This gates both the 3 s spacing of status lines and the 20 s spacing of test-start records.
    std::optional<qint64> lastLineMs;         // launch, status or test-start record
    std::optional<qint64> lastConvergenceMs;  // code 15
    std::optional<qint64> lastEstimatesMs;    // code 20
    bool chillerNotice = false;
    bool baseNotice = false;
    bool sampleNotice = false;
    QString lastBatchText;
    bool testStartWritten = false;  // the running test's start record, once per test
    // -2 is the state Launch sets, so the first state-change record after launch compares against
    // it.
    short lastLoggedState = -2;
    // Set only by HoldTestLogUntilLaunch and cleared only by a launch record.
    bool held = false;  // nothing is written until the launch record
    // A log that cannot be written would tell it at every record.
    FailureToldOnce testLogFailure;
    FailureToldOnce chillerLogFailure;
};
LogState gLog;

// When no source is set, Values gives a default TestLogValues, so records still write with default
// numbers.
std::function<TestLogValues()> gValuesSource;
// Set while the log reports its own failure, so that the report's log line, which
// fails too, is not reported again.
bool gReportingOwnFailure = false;

TestLogValues Values() { return gValuesSource ? gValuesSource() : TestLogValues{}; }

qint64 NowMs() { return AppClock().MonotonicMs(); }
QString DateText() { return Vb::FormatDate(AppClock().Now(), "mm-dd-yyyy"); }
QString TimeText() { return Vb::FormatDate(AppClock().Now(), "hh:nn:ss"); }
QString Num(double v) { return Vb::Format(v, "#"); }

// Time since a moment; "never" counts as long ago.
qint64 MsSince(const std::optional<qint64>& ms) {
    // A moment never set counts as half the largest qint64, so it passes every interval test in
    // this file.
    return ms ? NowMs() - *ms : std::numeric_limits<qint64>::max() / 2;
}
// Rounded to the nearest second: 2.5 s gives 3, so a status 2.5 s after the last line already
// passes the "< 3" check.
qint64 SecondsSince(const std::optional<qint64>& ms) { return qRound64(MsSince(ms) / 1000.0); }

// Blanks in front and the last n characters: a longer text loses its first characters.
QString RightAligned(const QString& text, int n) { return (QString(n, ' ') + text).right(n); }

QString Suffix(const TestLogValues& v) { return " @ Elapsed " + v.elapsedMinText + " min"; }

QString LogFile(const QString& name) { return gsLogPath + name; }
QString CopyName(int n) { return LogFile("TestLog" + QString::number(n) + ".txt"); }
QString FileOf(short code) { return LogFile(code == kTl_ChillerLog ? "ChillerLog.txt" : "TestLog.txt"); }
// Every path other than the chiller log maps to the test log's told-once record.
FailureToldOnce& FailureOf(const QString& path) {
    return path == LogFile("ChillerLog.txt") ? gLog.chillerLogFailure : gLog.testLogFailure;
}

void Append(const QString& path, const QString& text) {
    if (text.isEmpty()) return;
    // A failed append throws to TestLog's handler, while an empty text returns before writing and
    // touches no failure record.
    if (!TextFile::AppendLine(path, text))
        throw OrvalisError(kErrDeviceIO, "Could not write to " + QFileInfo(path).fileName());
    FailureOf(path).Succeeded();
}

void Remove(const QString& path) {
    // A file that does not exist is no error, and neither is a missing source in Rename.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw OrvalisError(kErrPermissionDenied, "Permission denied: " + QFileInfo(path).fileName());
}

void Rename(const QString& from, const QString& to) {
    if (QFileInfo::exists(from) && !QFile::rename(from, to))
        throw OrvalisError(kErrPathFileAccess, "Path/File access error: " + QFileInfo(from).fileName());
}

void Launch() {
    if (!QDir().mkpath(gsLogPath)) throw OrvalisError(kErrPathNotFound, "Path not found: " + gsLogPath);
    Remove(LogFile("ChillerLog.txt"));
    // For n = 19 the loop removes copy 20 and renames 19 to 20, and for n = 1 it removes 2 and
    // renames 1 to 2, so copy 1 is free afterwards.
    for (int n = kLogCopies - 1; n >= 1; --n) {
        Remove(CopyName(n + 1));
        Rename(CopyName(n), CopyName(n + 1));
    }
    Rename(LogFile("TestLog.txt"), CopyName(1));
    gLog.lastConvergenceMs.reset();
    const QString banner = "Orvalis " + gsVersion + "  Launched: " + DateText() + "  " + TimeText() +
                           " S/N: " + Num(SysParamNum(kSp_SerialNumber)) + kCrLf +
                           "Conduvant Model: " + Num(SysParamNum(kSp_TesterModel));
    // The launch counts as a logged line, so a test start within 20 s of the launch writes no
    // start record.
    gLog.lastLineMs = NowMs();
    // The global test state is reset together with the logged one, so the next state-change line
    // starts "from -2".
    gTestState = -2;
    gLog.lastLoggedState = -2;
    Append(LogFile("TestLog.txt"), banner);
}

QString StatusLine(const QString& text) {
    // The "Status: " prefix and text are padded or cut to 40 characters, so a text longer than 32
    // characters loses its end and the time always follows at the same column.
    return ("Status: " + text + QString(40, ' ')).left(40) + "at " + TimeText();
}

// Codes 4, 5 and 11: a text once until an empty text clears the condition.
QString Notice(bool& flag, const QString& text, const QString& written, const QString& clearing) {
    // A non-empty text writes its line only on the first of a run, and the first empty text after
    // it writes the clearing line; every other call returns "" and writes nothing.
    if (!text.isEmpty() && !flag) {
        flag = true;
        return written;
    }
    if (text.isEmpty() && flag) {
        flag = false;
        return clearing;
    }
    return QString();
}

void ClearNotices() { gLog.chillerNotice = gLog.baseNotice = gLog.sampleNotice = false; }

void TestStart(const TestLogValues& v, const QString& path) {
    ClearNotices();
    // Three guards skip the record: a logged line less than 20 s ago, a batch text equal to the
    // last one logged, or an unbatched start already written for this test.
    if (SecondsSince(gLog.lastLineMs) < 20) return;
    // lastBatchText is cleared only by an unbatched start and by TestFinished, so each step of the
    // same batch text is skipped until then.
    if (!gBatchText.isEmpty() && gBatchText == gLog.lastBatchText) return;
    // A start that waits (for the head to cool, say) is asked for its record at every tick.
    if (gBatchText.isEmpty() && gLog.testStartWritten) return;

    const QString kind = gbMacroTest      ? "Starting Macro-Test: "
                         : gbBaseLineTest ? "Starting Baseline Test: "
                         : gbSurfaceTest  ? "Starting Surface Quality Test: "
                                          : "Starting Test: '";
    const QString unit = gbEnglishUnits ? " psi" : " kPa";
    const QString blanks(3, ' ');
    const QString rule(60, '=');
    const QString press = blanks + "  Press: " + frmMainSvc().Text(MainCtl::ContactPress) + unit;
    QString first = rule + kCrLf + kind + frmMainSvc().Text(MainCtl::DataFolderCombo) + "/" + gsDataFileName +
                    "'" + QString(5, ' ') + DateText() + "  " + TimeText() + kCrLf + rule + kCrLf;
    // A batch index outside 0 to 5 leaves the batch value blank instead of reading past the six
    // batch values.
    const bool batchInRange = v.batchIndex >= 0 && v.batchIndex < kSp_BatchCount;
    const QString batchValue = batchInRange ? Num(SysParamNum(kSp_Batch + v.batchIndex)) : QString();
    if (gbPressBatch) {
        // Stored so that later starts with the same batch text are skipped by the guard above.
        gLog.lastBatchText = gBatchText;
        first += blanks + "Batch P: " + gBatchText + ": " + batchValue + unit + blanks +
                 " Samp T: " + Num(SysParamNum(kSp_SampleTemp));
    } else if (gbTempBatch) {
        gLog.lastBatchText = gBatchText;
        first += blanks + "Batch T: " + gBatchText + ": " + batchValue + kDegC + press;
    } else {
        gLog.lastBatchText.clear();
        const QString tempComd = frmMainSvc().Text(MainCtl::TempCommTxt);
        if (!tempComd.isEmpty())
            first += blanks + " Samp T: " + tempComd;
        else if (!gbBaseLineTest)
            first += blanks + "Samp T Unspecified";
        first += press;
    }
    Append(path, first);
    Append(path, blanks + "Chiller: " + Num(SysParamNum(kSp_ChillerMin)) + "-" +
                     Num(SysParamNum(kSp_ChillerMax)) + "  SetPt: " + Num(v.chillerSetPt) + kDegC +
                     (SysParamNum(kSp_ChillerFixedTemp) != 0 ? " Fixed / " : " Variable / ") +
                     (SysParamNum(kSp_ChillerControl) == 0 ? "MANUAL" : "SERIAL"));
    if (v.pcmTest)
        Append(path, blanks + "PCM Melt Temp: " + Num(v.pcmMeltTemp) + kDegC +
                         "  PCM Bake Time: " + Num(v.pcmMeltMinutes) + " min");
    gLog.testStartWritten = true;
    gLog.lastLineMs = NowMs();
}

// The line of one record, or "" when the record writes nothing.
QString Record(short code, const QString& text, const TestLogValues& v) {
    const QString suffix = Suffix(v);
    switch (code) {
        case kTl_Status:
            // Skipped when empty, equal to the last status, or within 3 s of any logged line, and
            // those 3 s include the launch and start records.
            if (text.isEmpty() || text == gLog.lastStatus || SecondsSince(gLog.lastLineMs) < 3) return {};
            gLog.lastStatus = text;
            gLog.lastLineMs = NowMs();
            return StatusLine(text);
        case kTl_InitTc1Target:
            return "InitTc1Target: " + Vb::Format(v.tc1Target, "0.0") + kDegC + "  chiller SP: " + text +
                   kDegC;
        case kTl_NewTc1Target:
            return TextAheadOfNewTc1Target(text) + "NewTc1Target: " + Vb::Format(v.tc1Target, "0.0") + kDegC +
                   suffix;
        case kTl_ChillerTemp:
            // The elapsed-time suffix is added only once the elapsed minutes read above zero,
            // while the clearing line always carries it.
            return Notice(gLog.chillerNotice, text, Vb::Val(v.elapsedMinText) > 0 ? text + suffix : text,
                          "Chiller temperature is OK" + suffix);
        case kTl_BaseTemp:
            return Notice(gLog.baseNotice, text, text + suffix, "Base temperature has stabilized " + suffix);
        case kTl_Tc1AboveMax:
            return "Tc1 above max @ " + Vb::Format(v.tc1Mean20, "0.0") + kDegC + suffix;
        case kTl_TjAboveMax:
            return "Computed Tj is above max limit @ power of " + Vb::Format(v.stagePower, "0.0") + " W" +
                   suffix;
        case kTl_Dated:
        case kTl_ChillerLog:
            return text + " on " + DateText() + " at " + TimeText();
        case kTl_ChillerError:
            return "Chiller Error: " + text + " on " + DateText() + " at " + TimeText();
        case kTl_SampleTemp:
            return Notice(gLog.sampleNotice, text, text + suffix, "Sample temp. is not close" + suffix);
        case kTl_Elapsed:
            return text + "  " + suffix;
        case kTl_Timed:
            return text + "  " + TimeText();
        case kTl_StateChange: {
            // A test's end makes the next start's record due, and so does a step from a running test
            // to -1 (a batch's next step, a repeating test's next loop). A start from the ready state
            // may log its record before or after that step: it is the record of the same test.
            if (gTestState == -2 || (gTestState == -1 && gLog.lastLoggedState != -2))
                gLog.testStartWritten = false;
            // The start-record flag above is settled even when no line is written, which happens
            // when the state has not changed since the last logged one.
            if (gTestState == gLog.lastLoggedState) return {};
            // States are right-aligned to two characters and power to three, so -2 stays "-2", 7
            // becomes " 7", and a longer text such as "1200" keeps only its last three characters,
            // "200".
            const QString line = text + "Teststate changed from " +
                                 RightAligned(QString::number(gLog.lastLoggedState), 2) + " to " +
                                 RightAligned(QString::number(gTestState), 2) +
                                 "  @ P = " + RightAligned(Num(v.powerCmd), 3) + "W " + suffix;
            gLog.lastLoggedState = gTestState;
            return line;
        }
        case kTl_Convergence:
            // Convergence is written only from test state 4 on and at most once a minute; Launch
            // resets the time, so the first one after a launch is written.
            if (gTestState < 4 || MsSince(gLog.lastConvergenceMs) <= 60000) return {};
            gLog.lastConvergenceMs = NowMs();
            return "Convergence: " + text + "%" + suffix;
        case kTl_Heaters:
            return (v.heatersOn ? "Heaters turned ON" : "Heaters turned OFF") + suffix;
        case kTl_TestFinished:
            ClearNotices();
            gLog.lastBatchText.clear();
            gLog.testStartWritten = false;
            return "Test Finished" + text + " @ time " + TimeText() + " " + suffix;
        case kTl_StatusAlways:
            return StatusLine(text);
        case kTl_CalcRestimates:
            // At most one estimates line per 100 s, and this time is not reset at launch.
            if (MsSince(gLog.lastEstimatesMs) < 100000) return {};
            gLog.lastEstimatesMs = NowMs();
            return "CalcRestimates: " + text + "  " + suffix;
        case kTl_Power:
            // The power text is right-aligned to three characters: "7" gives "  7" and "1200"
            // gives "200".
            return "Power @ " + ("   " + text).right(3) + " W" + "  " + suffix;
        case kTl_Plain:
            return text;
        case kTl_MacroCreated:
            return "Macro file created: " + text;
        case kTl_NoMacro:
            return "No Macro file created in Macro-Test Mode.";
        // The five codes after kTl_NoMacro each write a fixed reason why no macro file was
        // created.
        case kTl_NoMacro + 1:
            return "No Macro file created in Limited-Operator Mode.";
        case kTl_NoMacro + 2:
            return "No Macro file created: sample temperature not achieved.";
        case kTl_NoMacro + 3:
            return "No Macro file created: Loop or Continuous test modes excluded.";
        case kTl_NoMacro + 4:
            return "No Macro file created: temperature batch tests excluded.";
        case kTl_NoMacro + 5:
            return "No Macro file created: Macro file is locked.";
        default:
            return {};
    }
}

}  // namespace

void TestLog(short code, const QString& text) {
    // During calibration only the steps CalibrationStepLogged allows are logged.
    if (gbCalib && !CalibrationStepLogged()) return;
    // Before the folder paths are set there is no log to write to (not the working folder).
    if (gsLogPath.isEmpty()) return;
    // While the hold is on, every record except the launch is dropped, and nothing is queued for
    // later.
    if (gLog.held && code != kTl_Launch) return;
    try {
        if (code == kTl_Launch) {
            gLog.held = false;
            Launch();
        } else if (code == kTl_TestStart) {
            TestStart(Values(), LogFile("TestLog.txt"));
        } else {
            Append(FileOf(code), Record(code, text, Values()));
        }
    } catch (const OrvalisError& e) {
        // The report is shown only when that file's told-once record allows it, and never while a
        // report of this kind is running, because that report's own log line would fail and
        // recurse.
        if (gReportingOwnFailure || !FailureOf(FileOf(code)).Tell(e.Description())) return;
        gReportingOwnFailure = true;
        modUtils::ReportErrorAfterTick("TestLog, RecCode=" + Num(code) + " @ TestState = " + Num(gTestState),
                                       e.Description());
        gReportingOwnFailure = false;
    }
}

void SetTestLogValuesSource(std::function<TestLogValues()> source) { gValuesSource = std::move(source); }

void ResetTestLogState() { gLog = LogState{}; }

// Records are dropped from now until the next kTl_Launch record clears the hold.
void HoldTestLogUntilLaunch() { gLog.held = true; }

namespace {
// The log's state starts as LogState states it; tests start each case from there.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTestLogState);
}  // namespace

}  // namespace modFileUtils
