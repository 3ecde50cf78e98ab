#include "sequencer/test_finish.h"

#include <QFile>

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
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"
#include "sequencer/baseline_checks.h"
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

// Saves the result; False when the save failed (the test has then been ended).
bool SaveOrEnd(short context) {
    if (testDataSvc().WriteDataToFile(true)) return true;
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
bool BatchStepDone() {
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
    if (!modUtils::NextBatchStep(next, false, true)) {
        HeaterCurrentOff();
        return false;
    }
    if (!SaveOrEnd(1)) return true;
    MainWindowServices& w = frmMainSvc();
    gTestState = -1;
    Log(modFileUtils::kTl_StateChange, QStringLiteral("FinishCurrentTest: "));
    w.SetTsampPegged(0);
    gBatchIndex = next;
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
    }
    Log(modFileUtils::kTl_TestStart, gBatchText);
    return true;
}

// A baseline power point has finished or the test was aborted. True: the test goes on
// (next point, or ended by a failed save); False: on to the end of the test, with
// save (the series is complete) or without it.
bool BaselinePointDone(bool& save) {
    MainWindowServices& w = frmMainSvc();
    save = false;
    if (gTestState != 5) {
        // A baseline is never left half written; the start refused a name in use, so
        // the file here is this test's own.
        if (modFileUtils::IsFile(gsDataFilePath)) QFile::remove(gsDataFilePath);
        ForgetAbortedBaselineName();
        return false;
    }
    float next = kBaselinePowerStep * gPowerCmd;
    if (gPowerCmd - next < kBaselineMinDrop) next = gPowerCmd - kBaselineMinDrop;
    if (next >= kBaselineLastPower) {
        if (!SaveOrEnd(2)) return true;
        if (!modUtils::InternalResistanceCheck()) return false;
        Log(modFileUtils::kTl_Elapsed, "Baseline Test Power set to: " + Vb::Format(next, "#") + " W ");
        gPowerCmd = float(Vb::RoundHalfEven(next));
        SetForState23(true, 3);
        modUtils::ElapsedTime(true);
        return true;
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

}  // namespace

void FinishCurrentTest() {
    UpdatePowerHistory(true);
    modUtils::ResetPressTrip();
    modUtils::ReadAmbientSensor();
    modUtils::MoistureCheck();
    bool save = true;
    if (gbPressBatch || gbTempBatch) {
        if (BatchStepDone()) return;
        save = gTestState == 5;
    } else if (gbBaseLineTest) {
        if (BaselinePointDone(save)) return;
    }
    if (save && !SaveResult()) return;
    CommonEnd();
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
