#include "sequencer/test_finish.h"

#include <QFile>
#include <optional>
#include <utility>

#include "core/data_services.h"
#include "core/file_lists.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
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

// What a baseline test has written while its last point is not saved: its file and check
// file, removed by every end of the test (DropUnfinishedBaseline). The start refused a
// baseline name in use and the first point's save replaced any older check file of the name,
// so both are this test's own.
struct UnfinishedBaseline {
    QString file, checkFile;
};
UnfinishedBaseline gUnfinishedBaseline;
void ResetUnfinishedBaseline() { gUnfinishedBaseline = {}; }
[[maybe_unused]] const bool kUnfinishedBaselineStart = RegisterGlobals(&ResetUnfinishedBaseline);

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

// Saves the result; False when the save failed (the test has then been ended). A series that
// goes on heating after it tells what the save met once the tick has returned, so its ticks go on.
bool SaveOrEnd(short context, bool seriesGoesOn = false) {
    bool saved = false;
    {
        std::optional<MessagesAfterTick> later;
        if (seriesGoesOn) later.emplace();
        saved = testDataSvc().WriteDataToFile(true);
    }
    if (saved) return true;
    DataSaveFailMsg(context);
    return false;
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
    if (!SaveOrEnd(1, true)) return true;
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
        if (!PrepareBatchStepHardware()) return BatchStepRefused();
        // The finished step's test time is still past 120 s this tick: heating goes on
        // at the new pressure with the power loop's state kept. A step that bakes again
        // starts from -1.
        if (!gbPCMBaking) SetForState23(true, 2);
    } else {
        SetTempComd();
        if (gTestState == -2) return true;
        if (!PrepareBatchStepHardware()) return BatchStepRefused();
        AchieveSampleTemp();
        if (gTestState == -2) return true;
    }
    // Still the step set up above: the batch, at the step, in a state its start leads to.
    const bool stillSetUp =
        (gbPressBatch || gbTempBatch) && gBatchIndex == next && (gTestState == -1 || gTestState == 2);
    if (!ResumeHeating(driven, stillSetUp)) return BatchStepRefused();
    Log(modFileUtils::kTl_TestStart, gBatchText);
    return true;
}

// A baseline power point has finished or the test was aborted. True: the test goes on
// (next point, or ended by a failed save); False: on to the end of the test, with
// save (the series is complete) or without it. driven: the drive the point heated with.
bool BaselinePointDone(bool& save, float driven) {
    MainWindowServices& w = frmMainSvc();
    save = false;
    if (gTestState != 5) {
        // Cut short: its end removes the points saved so far (DropUnfinishedBaseline).
        ForgetAbortedBaselineName();
        return false;
    }
    float next = kBaselinePowerStep * gPowerCmd;
    if (gPowerCmd - next < kBaselineMinDrop) next = gPowerCmd - kBaselineMinDrop;
    if (next >= kBaselineLastPower) {
        if (!SaveOrEnd(2, true)) return true;
        gUnfinishedBaseline = {gsDataFilePath, testDataSvc().GetBLCheckFileName()};
        if (!modUtils::InternalResistanceCheck()) return false;
        Log(modFileUtils::kTl_Elapsed, "Baseline Test Power set to: " + Vb::Format(next, "#") + " W ");
        gPowerCmd = float(Vb::RoundHalfEven(next));
        SetForState23(true, 3);
        modUtils::ElapsedTime(true);
        return ResumeHeating(driven, gbBaseLineTest && gTestState == 3);
    }
    gsBaseLineFile = w.Text(MainCtl::DataFileCombo);
    modIO::ReadWriteOrvalisIni(false);
    w.ListClear(MainCtl::DataFileCombo);
    save = true;
    return false;
}

// Saves a finished test and books what follows it. False when the save failed.
bool SaveResult() {
    if (gBatchText.isEmpty()) Log(modFileUtils::kTl_TestFinished, QString());
    if (gPowerCmd > 0.001f && !SaveOrEnd(3)) return false;
    BookSavedResult();
    return true;
}

void CommonEnd() {
    HeaterCurrentOff();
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
    EnterSafeState();
    UpdatePowerHistory(true);
    modUtils::ResetPressTrip();
    modUtils::ReadAmbientSensor();
    modUtils::MoistureCheck();
    bool save = true;
    if (gbPressBatch || gbTempBatch) {
        if (BatchStepDone(driven, last)) return;
        save = gTestState == 5;
    } else if (gbBaseLineTest) {
        if (BaselinePointDone(save, driven)) return;
    }
    if (save && !SaveResult()) return;
    if (save) gUnfinishedBaseline = {};  // saved to its last point, a baseline is whole
    CommonEnd();
}

}  // namespace

void DropUnfinishedBaseline() {
    const UnfinishedBaseline made = std::exchange(gUnfinishedBaseline, {});
    if (made.file.isEmpty()) return;
    for (const QString& path : {made.file, made.checkFile})
        if (modFileUtils::IsFile(path)) QFile::remove(path);
    ForgetAbortedBaselineName();
    // Nothing names it any more: the remembered baseline (set as the last point is saved, or by a
    // refresh of the list that found the file) and the list.
    QString remembered = gsBaseLineFile;
    const bool named = !remembered.isEmpty() && modFileUtils::BaselineFilePath(remembered) == made.file;
    if (named) gsBaseLineFile.clear();
    modFileUtils::RefreshBaselineComboList(false);
    if (named) modIO::ReadWriteOrvalisIni(false);
}

void FinishCurrentTest() { Finish(false); }

void KeepFinishedMeasurement() {
    gLoopCount = 0;
    gContCount = 0;
    // A baseline is never left half written: cut short, it ends as aborted.
    if (gbBaseLineTest) gTestState = -5;
    // The result is the completed averaging's; the data string's estimates go with it.
    CalcFinalR(false);
    Finish(true);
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
