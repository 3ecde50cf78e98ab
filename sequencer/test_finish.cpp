#include "sequencer/test_finish.h"

#include <QFile>
#include <QStringList>
#include <optional>
#include <utility>

#include "core/data_services.h"
#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/convergence.h"
#include "sequencer/heater_power.h"
#include "sequencer/power_loop.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/substituted_steps.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"

namespace modControl {

namespace {

// Below this a baseline power point is not run: the series has ended.
constexpr float kBaselineLastPower = 15.0f;
// Each baseline point is this fraction of the one before, at least this much lower.
constexpr float kBaselinePowerStep = 0.6f;
constexpr float kBaselineMinDrop = 10.0f;

void Log(short code, const QString& text) { modFileUtils::TestLog(code, text); }

void HeaterCurrentOff() {
    gCurrentCmd = 0;
    modUtils::WriteAnalogCommand(gCurrentCmd, 0);
}

// A series that goes on after its saved step or point: the power stage on again and the drive
// back where the step left it, so the power loop takes up where it was. False when the heater
// could not be switched on (the test is being ended) or the step is no longer the one that was
// set up (`stillSetUp`): nothing then heats it.
bool ResumeHeating(float driven, bool stillSetUp) {
    if (!stillSetUp) return false;
    if (modUtils::HeaterDriveHeld() && !modUtils::HeaterPowerOnOff(true)) return false;
    gCurrentCmd = driven;
    modUtils::WriteAnalogCommand(gCurrentCmd, 0);
    return gTestState != -2;
}

bool gFinishing = false;        // a finish is under way: it saves its measurement itself
bool gMoistureChecked = false;  // the finish under way has made its moisture check
void ResetFinishState() { gFinishing = gMoistureChecked = false; }
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kFinishStart = RegisterGlobals(&ResetFinishState);

// The finish's moisture check ends the program when it finds water: it comes once the result
// is saved, and a baseline's last point once the baseline has its name and is remembered, so
// nothing finished is lost with it.
void CheckMoistureOnce() {
    if (std::exchange(gMoistureChecked, true)) return;
    modUtils::MoistureCheck();
}

// Saves the result; False when the save failed (the test has then been ended). Nothing the
// save meets is shown before the whole result (data file, report, spreadsheet) is written: it
// is told once the tick has returned, and a series that goes on heating goes on meanwhile.
// moistureLater: the result is not all that is finished (a baseline's last point), so the
// moisture check waits for the rest (the common end makes it).
bool SaveOrEnd(short context, bool moistureLater = false) {
    bool saved = false;
    {
        const MessagesAfterTick later;
        saved = testDataSvc().WriteDataToFile(true);
    }
    if (saved) BookResultSaved();
    if (!saved || !moistureLater) CheckMoistureOnce();
    if (saved) return true;
    DataSaveFailMsg(context);
    return false;
}

// Where a series stands as its next step or point fails to start: the one that was saved, of
// how many.
struct SeriesPlace {
    bool baseline = false;
    int done = 0;
    int count = 0;
};

// The usable batch entries before `index`.
int BatchStepsBefore(short index) {
    int steps = 0;
    short previous = 0;
    while (modUtils::PreviousBatchStep(index, previous)) {
        ++steps;
        index = previous;
    }
    return steps;
}

SeriesPlace BatchPlace() {
    return {false, BatchStepsBefore(gBatchIndex) + 1, BatchStepsBefore(short(kSp_BatchCount))};
}

// The power point after one of `power` W: 0.6 of it, at least kBaselineMinDrop lower; below
// kBaselineLastPower the series has ended.
float NextBaselinePower(float power) {
    float next = kBaselinePowerStep * power;
    if (power - next < kBaselineMinDrop) next = power - kBaselineMinDrop;
    return next;
}

// The point of `power` W among the baseline's points, from its starting power down.
SeriesPlace BaselinePlace(float power) {
    SeriesPlace place{true, 1, 0};
    for (float p = BaselineStartPower(); p > power + 0.5f; p = float(Vb::RoundHalfEven(NextBaselinePower(p))))
        ++place.done;
    place.count = place.done;
    for (float p = NextBaselinePower(power); p >= kBaselineLastPower;
         p = NextBaselinePower(float(Vb::RoundHalfEven(p))))
        ++place.count;
    return place;
}

// The series ended where its next step or point was to start: one window says so, with what
// failed on the way (the outputs the board refuses, the messages met).
void TellSeriesEnded(const SeriesPlace& place, MessagesAfterTick& met) {
    const QString k = QString::number(place.done);
    const QString n = QString::number(place.count);
    const QString following = QString::number(place.done + 1);
    QString text;
    if (place.baseline) {
        text = "The baseline test ended after power point " + k + " of " + n +
               ": the baseline was not completed and is not kept.";
    } else {
        const QString rest = place.count - place.done > 1 ? "steps " + following + " to " + n + " were"
                                                          : "step " + following + " was";
        text = "The batch test ended after step " + k + " of " + n + ": step " + k + " is saved, " + rest +
               " not measured.";
    }
    Log(modFileUtils::kTl_Elapsed, text);
    text += "\r\n" + QString(place.baseline ? "Power point " : "Step ") + following + " could not start";
    const QStringList refusing = modDasCalls::RefusingOutputs();
    if (!refusing.isEmpty())
        text += ": the data-acquisition board refuses the writes of " + refusing.join(QStringLiteral(", "));
    text += ".";
    for (const QString& told : met.Take()) text += "\r\n" + told;
    MsgBoxAfterTick(
        text, Vb::vbExclamation,
        place.baseline ? QStringLiteral("Baseline Test Ended") : QStringLiteral("Batch Test Ended"));
}

// The hardware refused the next step: the test ends as finished, the step's data kept.
bool BatchStepRefused() {
    gTestState = -2;
    return false;
}

// A batch step has finished or the batch was aborted. True: the test goes on (with the
// next step, or it has been ended by a failed save); False: on to the end of the test.
// driven: the drive the step heated with; last: no step follows it.
bool BatchStepDone(float driven, bool last) {
    if (gTestState != 5) {
        Log(modFileUtils::kTl_Elapsed, "Batch aborted" + gBatchText);
        return false;
    }
    Log(modFileUtils::kTl_TestFinished, gBatchText);
    if (!gbMacroTest && modUtils::FirstBatchStep())
        for (auto& quantity : gBatchResults)
            for (auto& step : quantity) step.fill(0);
    const size_t step = size_t(gBatchIndex) + 1;
    gBatchResults[1][step][1] = gFinalRA;
    gBatchResults[2][step][1] = gThickness;
    gBatchResults[3][step][1] = modUtils::ApparentK();

    short next = 0;
    if (last || !modUtils::NextBatchStep(next, false, true)) return false;
    if (!SaveOrEnd(1)) return true;
    // What the next step meets as it starts is told with the batch's end, should it end here.
    const SeriesPlace place = BatchPlace();
    MessagesAfterTick met;
    const auto ended = [&place, &met](bool goesOn) {
        TellSeriesEnded(place, met);
        return goesOn;
    };
    MainWindowServices& w = frmMainSvc();
    gTestState = -1;
    Log(modFileUtils::kTl_StateChange, QStringLiteral("FinishCurrentTest: "));
    w.SetTsampPegged(0);
    gBatchIndex = next;
    // The new step has its own convergence, unknown yet: Stop ends it without a result.
    gConvergence = Convergence::kNotConverged;
    w.UpdateTestStatus(0);
    Log(modFileUtils::kTl_TestStart, QString());
    modUtils::ElapsedTime(true);
    if (gbPressBatch) {
        modUtils::SetContactPressure(0);
        modUtils::Delay(4.5f);
        if (!PrepareBatchStepHardware()) return ended(BatchStepRefused());
        // The finished step's test time is still past 120 s this tick: heating goes on
        // at the new pressure with the power loop's state kept. A step that bakes again
        // starts from -1.
        if (!gbPCMBaking) SetForState23(true, 2);
    } else {
        SetTempComd();
        if (gTestState == -2) return ended(true);
        if (!PrepareBatchStepHardware()) return ended(BatchStepRefused());
        AchieveSampleTemp();
        if (gTestState == -2) return ended(true);
    }
    // Still the step set up above: the batch, at the step, in a state its start leads to.
    const bool stillSetUp =
        (gbPressBatch || gbTempBatch) && gBatchIndex == next && (gTestState == -1 || gTestState == 2);
    if (!ResumeHeating(driven, stillSetUp)) return ended(BatchStepRefused());
    Log(modFileUtils::kTl_TestStart, gBatchText);
    return true;
}

// A baseline power point has finished or the test was aborted. True: the test goes on
// (next point, or ended by a failed save); False: on to the end of the test, with
// save (the series is complete) or without it. driven: the drive the point heated with.
bool BaselinePointDone(bool& save, float driven) {
    save = false;
    if (gTestState != 5) {
        // Cut short: its points so far stay under their partial name (data/baseline_file.h).
        ForgetAbortedBaselineName();
        return false;
    }
    const float next = NextBaselinePower(gPowerCmd);
    if (next >= kBaselineLastPower) {
        if (!SaveOrEnd(2)) return true;
        // An abnormal stack, or a check that cannot be written, ends the baseline here.
        if (!modUtils::InternalResistanceCheck()) return false;
        // What the next point meets as it starts is told with the baseline's end, should it end here.
        const SeriesPlace place = BaselinePlace(gPowerCmd);
        MessagesAfterTick met;
        Log(modFileUtils::kTl_Elapsed, "Baseline Test Power set to: " + Vb::Format(next, "#") + " W ");
        gPowerCmd = float(Vb::RoundHalfEven(next));
        SetForState23(true, 3);
        modUtils::ElapsedTime(true);
        if (ResumeHeating(driven, gbBaseLineTest && gTestState == 3)) return true;
        TellSeriesEnded(place, met);
        return false;
    }
    save = true;
    return false;
}

// A baseline's last point is saved: it and its check file take their names, and only then is
// it the baseline remembered. What else of its files failed is told after that; a baseline not
// kept ends as a failed save. False when it was not kept (the test has then been ended).
bool NameTheBaseline() {
    QString told;
    const bool kept = testDataSvc().CompleteBaselineFiles(&told);
    const auto tell = [&told] {
        if (told.isEmpty()) return;
        Log(modFileUtils::kTl_Elapsed, told);
        MsgBoxAfterTick(told, Vb::vbExclamation, QStringLiteral("Baseline File"));
    };
    if (!kept) {
        tell();
        DataSaveFailMsg(3);
        CheckMoistureOnce();
        return false;
    }
    MainWindowServices& w = frmMainSvc();
    gsBaseLineFile = w.Text(MainCtl::DataFileCombo);
    modIO::ReadWriteOrvalisIni(false);
    w.ListClear(MainCtl::DataFileCombo);
    tell();
    return true;
}

// Saves a finished test and books what follows it. False when the save failed.
bool SaveResult() {
    // Only a test with a result to save has finished: an aborted one, or one that never had
    // power, ends without the record.
    const bool result = gTestState == 5 && gPowerCmd > 0.001f;
    if (result && gBatchText.isEmpty()) Log(modFileUtils::kTl_TestFinished, QString());
    if (result && !SaveOrEnd(3, gbBaseLineTest)) return false;
    // A baseline without its last point is not whole: it keeps no name.
    if (result && gbBaseLineTest && !NameTheBaseline()) return false;
    BookSavedResult();
    return true;
}

void CommonEnd() {
    HeaterCurrentOff();
    CheckMoistureOnce();
    if (LoopKeepsTestRunning()) return;  // the state machine schedules the next loop
    MainWindowServices& w = frmMainSvc();
    if (!gbFullOperation) w.SetValue(MainCtl::BatchCheck, 0);
    gbPressBatch = gbTempBatch = false;
    gbTerminatePending = true;
    w.SetTsampPegged(0);
    if (w.Value(MainCtl::PressLok) != 1) modUtils::SetPressureToKitLimit(false);
    modSound::PlaySoundFile(QStringLiteral("TestFinished.wav"));
    modUtils::Delay(0.2f);
    w.FormFileEnable(true);
    modFileUtils::RefreshDataFileSelection();
}

// The finish; last: the measurement is the last of its series.
void Finish(bool last) {
    // The heater is safe before anything of the finish is saved, checked or shown; a series
    // that goes on switches it on again once its step or point is saved.
    const float driven = gCurrentCmd;
    gFinishing = true;
    gMoistureChecked = false;
    struct UnderWay {
        ~UnderWay() { gFinishing = false; }
    } underWay;
    EnterSafeState();
    UpdatePowerHistory(true);
    modUtils::ResetPressTrip();
    modUtils::ReadAmbientSensor();
    bool save = true;
    if (gbPressBatch || gbTempBatch) {
        if (BatchStepDone(driven, last)) return;
        save = gTestState == 5;
    } else if (gbBaseLineTest) {
        if (BaselinePointDone(save, driven)) return;
    }
    if (save && !SaveResult()) return;
    CommonEnd();
}

}  // namespace

void FinishCurrentTest() { Finish(false); }

void KeepFinishedMeasurement() {
    if (gFinishing || gTestState != 5) return;
    gLoopCount = 0;
    gContCount = 0;
    // A baseline is never left half written: cut short before its last point, it ends as
    // aborted; its last point finished makes it whole.
    if (gbBaseLineTest && NextBaselinePower(gPowerCmd) >= kBaselineLastPower) gTestState = -5;
    // The result is the completed averaging's: its readings, not those of the tick that ended
    // it, and the data string's estimates with them.
    const ReadingsOfTheLastTick averaging;
    {
        const SettledReadings means;
        CalcFinalR(false);
        Finish(true);
    }
    ResultTaken();
}

void DataSaveFailMsg(short context) {
    // Ended like an aborted test: no further loop or result, and the heater off before
    // the message waits for the operator.
    gLoopCount = 0;
    gContCount = 0;
    modUtils::TerminateTest(false);
    modUtils::HeaterPowerOnOff(false);
    const char* where = context == 1   ? " in Batch Test Sequence."
                        : context == 2 ? " in Baseline Test."
                                       : " at Test Completion.";
    const QString text = QStringLiteral("Data-to-file Save was Unsuccessful") + QLatin1String(where);
    // After the save's own report when a heated tick kept that for later.
    MsgBoxAfterTick(text, Vb::vbOKOnly, QStringLiteral("File Saving Error"));
    Log(modFileUtils::kTl_Elapsed, "File Saving Error: " + text);
}

}  // namespace modControl
