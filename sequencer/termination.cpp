#include "sequencer/termination.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "core/calibration_services.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/answers_for_the_tick.h"
#include "platform/end_signals.h"
#include "platform/global_state.h"
#include "platform/press_stamp.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/signals.h"
#include "sequencer/heater_power.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/test_finish.h"

namespace modUtils {

namespace {

const QString kSessionProc = QStringLiteral("modUtils.TerminateSession");
constexpr short kReportLogOnly = 2;  // no message: nobody is left to answer one

// One step of the shutdown: a failure is logged and the shutdown goes on, so the
// program always ends. The program's own ending (ProgramEnded) is let through.
bool ShutdownStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ReportError(kReportLogOnly, kSessionProc, QString::fromStdString(e.what()));
        return false;
    }
}

void PlayShutdownSound() { modSound::PlaySoundFile(QStringLiteral("Shutdown.wav")); }

// Where the calibration was when the system ended it.
QString CalibrationStepText() {
    switch (std::abs(gCalibState)) {
        case 1:
            return QStringLiteral(" during calibration (heater voltage step)");
        case 2:
            return QStringLiteral(" during calibration (heater current step)");
        default:
            return QStringLiteral(" during calibration");
    }
}

}  // namespace

bool HeaterStepRuns() { return gbCalib && (std::abs(gCalibState) == 1 || std::abs(gCalibState) == 2); }

namespace {
// The answer pressed, kept for the next tick to apply (AnswersForTheTick).
struct StopAnswer {
    bool yes = false;
    std::optional<StopOffer> shown;  // what the dialog showed Yes does; none: the press saw an older one
};
constexpr auto kStopQuestion = AnswersForTheTick::Asker::StopQuestion;
StopOffer gStopOffer;                   // what Yes does, as the tick last worked it out
std::function<void()> gStopOfferShown;  // the dialog showing it
void ResetStopAnswer() { gStopOffer = {}; }
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStopAnswerStart = RegisterGlobals(&ResetStopAnswer);
// What Yes does, as a part of the state the windows show.
const int kStopOfferShown = PressStamp::AddStatePart(
    [] { return QByteArray::number(int(gStopOffer.what)) + (gStopOffer.batch ? "b" : ""); });

StopOffer::What WhatYesDoes() {
    if (gTestState != -2) return StopSavesResult() ? StopOffer::kSave : StopOffer::kAbort;
    return SeriesWaits() ? StopOffer::kEndSeries : StopOffer::kNothing;
}
}  // namespace

bool StopSavesResult() {
    // In the final averaging, a result that still moves, or that moved through a window before
    // this one, is no measurement yet: Yes keeps none.
    const bool settled = gTestState != 4 || modControl::AveragingSettled(gFinalR);
    return gTestState != -2 && gConvergence <= gEquilibLimit[0] && !gbBaseLineTest && settled;
}

namespace {
// The test or series a stop request was about has ended (or none ran: a Stop given as the test
// ended): the request, its dialog and an answer not yet taken end with it, so nothing of them
// reaches the next test. The calibration's Stop is its own.
void DropStopRequest() {
    if (gbCalib) return;
    gbStopRequest = false;
    gbTermDialogShown = false;
    AnswersForTheTick::Drop(kStopQuestion);
}
}  // namespace

void WorkOutStopOffer() {
    const StopOffer::What what = WhatYesDoes();
    if (what == StopOffer::kNothing) DropStopRequest();
    const bool batch = gbPressBatch || gbTempBatch;
    if (what == gStopOffer.what && batch == gStopOffer.batch) return;
    gStopOffer = {what, batch};
    if (gStopOfferShown) gStopOfferShown();
}

StopOffer CurrentStopOffer() { return gStopOffer; }

void SetStopOfferShown(std::function<void()> changed) { gStopOfferShown = std::move(changed); }

void AnswerStopRequest(bool yes) {
    // A Yes given on what the dialog showed before, or sent to it by code, finds the offer changed:
    // the dialog asks again. The program's own answer is on the offer as it is.
    std::optional<StopOffer> shown;
    const PressStamp::Seen seen = PressStamp::WhatTheInputSaw(kStopOfferShown);
    if (seen == PressStamp::Seen::AsItIsNow || seen == PressStamp::Seen::NoInput) shown = gStopOffer;
    AnswersForTheTick::Keep(kStopQuestion, QVariant::fromValue(StopAnswer{yes, shown}));
}

void ApplyStopAnswer() {
    const QVariant kept = AnswersForTheTick::Take(kStopQuestion);
    if (!kept.isValid()) return;
    const auto answer = kept.value<StopAnswer>();
    gbStopRequest = false;
    if (!answer.yes) return;
    // Whatever ended a test since (a fault early in this tick) counts; an answer about a test
    // that has ended ends with it.
    WorkOutStopOffer();
    const StopOffer::What what = gStopOffer.what;
    if (what == StopOffer::kNothing) return;
    if (answer.shown != gStopOffer) {
        // What the dialog showed no longer holds: it asks again, saying what Yes does now.
        gbStopRequest = true;
        return;
    }
    // Neither a repeating nor a continuous test goes on.
    gLoopCount = 0;
    gContCount = 0;
    gbStartPending = false;
    if (what == StopOffer::kEndSeries) {
        // No test runs: the series that waited for its next loop ends, its saved loops kept,
        // and the window takes its ready look.
        gNextLoopTime = 0;
        TerminateTest(true);
        return;
    }
    gTestState = what == StopOffer::kSave ? 5 : -5;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("TerminateTestYes/No: "));
}

void BeginOrderedEnd() {
    // From here nothing starts and no window shown before takes input.
    MarkEndBegun();
    modDasCalls::EndAcquisition();
    gLoopCount = 0;
    gNextLoopTime = 0;
    gbStartPending = false;
}

void EndTestKeepingWhatIsFinished(bool quiet) {
    // What the keeping meets (a save that fails) does not keep the test from ending.
    ShutdownStep([] {
        ApplyStopAnswer();
        modControl::KeepFinishedMeasurement();
    });
    ShutdownStep([] { calibrationSvc().ApplyWaitingFinish(); });
    TerminateTest(quiet);
}

bool SeriesWaits() { return !gbCalib && gTestState == -2 && gLoopCount > 0 && gNextLoopTime > 0; }

namespace {
// A fault's end has written its record and left the test to be ended again by the tick.
bool gEndRecorded = false;
void ResetEndRecorded() { gEndRecorded = false; }
[[maybe_unused]] const bool kEndRecordedStart = RegisterGlobals(&ResetEndRecorded);
}  // namespace

void TerminateTest(bool quiet) {
    // Ended again, with no test started since: the same end, recorded once.
    if (std::exchange(gEndRecorded, false) && gbTerminatePending && gTestState == -2) quiet = true;
    // A repeating test told it has been aborted stays ended: its next loop does not start.
    if (!quiet && SeriesWaits()) {
        gLoopCount = 0;
        gNextLoopTime = 0;
        gbStartPending = false;
    }
    // In calibration what a fault ends is the heater step that runs.
    const bool heaterStep = HeaterStepRuns();
    gbPCMBaking = false;
    // An output that fails on the way must not keep the test from ending: the heater is as
    // safe as the outputs that still answer allow, and the first failure is passed on once
    // the test has ended.
    std::exception_ptr failed;
    const auto step = [&failed](const std::function<void()>& write) {
        try {
            write();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    };
    // The command 0, the drive to 0 V and the heaters line off, in the order of the table of
    // safe writes; the power stage is switched off by the ready state.
    step([] { SwitchHeaterOff(false); });
    HoldHeaterDrive();
    step([] { StatusLamp(true); });
    // A repeating test waiting for its next loop is at -2 already: no change to record.
    const bool changed = gTestState != -2;
    gTestState = -2;
    // Nothing is left waiting for the head: an Abort there would end the test again.
    HideWaitWindow();
    if (changed) modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("TerminateTest: "));
    if (gbMacroTest) SetContactPressure(0);
    // The step ends here: a thermocouple channel that ran ends with its windows.
    if (gbCalib) step([] { calibrationSvc().QuitTcChannel(); });
    frmMainSvc().StopButtSetup();
    if (heaterStep) step([] { calibrationSvc().EndHeaterStepAfterFault(); });
    if (!quiet) modFileUtils::TestLog(modFileUtils::kTl_Elapsed, QStringLiteral("Ongoing Test Terminated: "));
    if (failed) std::rethrow_exception(failed);
}

void EndTestPending() {
    // A test is ended again at the next tick, whatever the interrupted state goes on to do.
    // A heater calibration step goes no further once a fault has ended it, and the
    // calibration goes on: nothing is left pending for it.
    const bool pending = !HeaterStepRuns();
    try {
        TerminateTest(false);
    } catch (...) {
        if (pending) gbTerminatePending = gEndRecorded = true;
        throw;
    }
    if (pending) gbTerminatePending = gEndRecorded = true;
}

void TerminateSession() {
    BeginOrderedEnd();
    MainWindowServices& window = frmMainSvc();
    ShutdownStep([&window] {
        const QString baseLine = window.Text(MainCtl::BaseLineCombo).trimmed();
        if (!baseLine.isEmpty()) gsBaseLineFile = baseLine;
    });
    ShutdownStep([&window] {
        window.SetText(MainCtl::ContactPress, QStringLiteral("10"));
        SetContactPressure(0);
    });
    ShutdownStep([] { HeaterPowerOnOff(false); });
    // A relay write the board refused is only reported: the safe state puts the stage off
    // and the drive to 0 V once more before the files and the chiller, whose failures
    // may wait for the operator.
    EnterSafeState();
    // A file that cannot be written makes the end a failure (status 1, its reason on stderr),
    // kept before the operator is told; the old file stays whole.
    ShutdownStep([] { modIO::ReadWriteOrvalisIni(false); });
    ShutdownStep([] {
        modFileUtils::ReadWriteSysFile(false, false, modFileUtils::SysFileFailure::kEndsProgram);
        modFileUtils::ReadWriteSysFile(false, true, modFileUtils::SysFileFailure::kEndsProgram);
    });
    // Forced: the older program sends the off command whatever state it remembers.
    ShutdownStep([] { modChiller::SwitchChiller(false, true); });
    ShutdownStep([] {
        modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                              QStringLiteral("Orvalis Session Terminated by User"));
    });
    ShutdownStep(&PlayShutdownSound);
    window.EndOrvalis();
    // Only a window that failed to end the program gets here.
    EndProgram(0, QStringLiteral("TerminateSession"));
}

namespace {
[[noreturn]] void EndSessionForSystem(const QString& why) {
    SetPromptPort(nullptr);
    if (gbStartingUp) {
        const QString reason = why + QStringLiteral(" during start-up: ended before the ready state");
        std::fprintf(stderr, "%s: %s\n", modControl::ProgramName(), qPrintable(reason));
        EndProgram(0, reason);
    }
    BeginOrderedEnd();
    const QString ended = QStringLiteral("Orvalis Session Ended by the System (%1)").arg(why);
    // The test log takes no lines in calibration: the error log keeps the calibration's records.
    if (gbCalib) ShutdownStep([&ended] { modFileUtils::ErrorLog(ended + CalibrationStepText()); });
    ShutdownStep([&ended] { modFileUtils::TestLog(modFileUtils::kTl_Dated, ended); });
    // Without a board the close box ends the program at once; so does the system.
    if (gbDemoMode) EndProgram(0, why);
    ShutdownStep([] { EndTestKeepingWhatIsFinished(gTestState == -2); });
    TerminateSession();
}
}  // namespace

void EndSessionOnSignals() {
    EndSignals::Watch([](int signal) { EndSessionForSystem(QString::fromLatin1(Signals::Name(signal))); });
}

}  // namespace modUtils
