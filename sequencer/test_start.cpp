#include "sequencer/test_start.h"

#include <exception>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/compression_wizard.h"
#include "sequencer/convergence.h"
#include "sequencer/heater_power.h"
#include "sequencer/results.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/targets.h"
#include "sequencer/termination.h"

namespace modUtils {

namespace {

// A start that is refused ends like any test; nothing has been written yet.
void Refuse() { TerminateTest(false); }

bool AnsweredYes(const QString& text, const QString& title) {
    return MsgBox(text, Vb::vbYesNo + Vb::vbExclamation, title) == Vb::vbYes;
}

// The baseline the data-file entry would write already exists in the baseline folder.
// The name is cut as the data-file check cuts it, so "Name_ZEVOD.txt" finds "Name".
bool BaselineFileExists() {
    QString name = frmMainSvc().Text(MainCtl::DataFileCombo).trimmed();
    for (const char* marker : {".", "_TIM", "_ZEVOD"}) {
        const qsizetype at = name.indexOf(QLatin1String(marker));
        if (at >= 0) name.truncate(at);
    }
    name = modFileUtils::PlainName(name);
    // An empty name is refused by the data-file check; it must not fall back to the
    // baseline list here.
    return !name.isEmpty() && modFileUtils::IsFile(modFileUtils::BaselineFilePath(name));
}

void FirstRunPrompts() {
    if (SysParamNum(kSp_ChillerControl) == 0)
        prompt().ShowForm(QStringLiteral("frmChillerManualWarning"), {});
    if (!gbLowerCollarSkip && prompt().ShowForm(QStringLiteral("frmLowerCollar"), {}).toBool())
        gbLowerCollarSkip = true;
}

}  // namespace

void StartTestPrep() {
    // A later loop of a repeating test goes on counting what the test has saved.
    if (gContCount + gLoopCount <= 1) modControl::StartCountingResults();
    // A new test tells every fault again, also one that never cleared.
    gUtilState.FaultTold.fill(0);
    gUtilState.OverTempTold = false;
    MainWindowServices& w = frmMainSvc();
    w.DataToForm1(true);
    gbStartRequest = false;
    // Nothing starts once the end has begun, while an abort's message waits or while a window owns
    // the instrument.
    if (!MayStart(Starting::Test, AskedBy::Program)) return Refuse();
    // An output that refused its last write is tried again before anything else; while
    // one still refuses, nothing starts.
    if (!HeaterOutputsAnswer()) return Refuse();
    // Chiller limits that are unsound or cross hold no set point: nothing is asked of the
    // operator about the chiller, and nothing heats.
    if (!ChillerLimitsOk()) return Refuse();
    SampleAreaWarning();
    if (SysParamNum(kSp_SampleTemp) < gMinTestTemp) SysParams[kSp_SampleTemp] = double(gMinTestTemp);

    if (!PrepareChillerForStart()) return Refuse();
    if (w.Text(MainCtl::BaseLineCombo) == QLatin1String("None") && !gbBaseLineTest &&
        !AnsweredYes(QStringLiteral("No baseline file is selected!  Testing\r\n"
                                    "without a baseline is not recommended.\r\n"
                                    "Do you really want to continue?"),
                     QStringLiteral("No-Baseline Warning")))
        return Refuse();
    if (gbBaseLineTest && BaselineFileExists()) {
        MsgBox(QStringLiteral("Baseline tests cannot overwrite or append existing\r\n"
                              "baseline files.  Choose a new file name."),
               Vb::vbOKOnly + Vb::vbExclamation, QStringLiteral("File Naming Error"));
        return Refuse();
    }
    if (gbBaseLineTest || gbSurfaceTest) SetDefaultPressure();
    if (!StartButtSetup()) return Refuse();

    w.BatchTestSetup(false);
    gBatchIndex = 0;
    NextBatchStep(gBatchIndex, true, true);
    gTestState = -1;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("StartTestPrep: "));
    w.UpdateTestStatus(gTestState);
    modControl::SetTempComd();
    if (gTestState == -2) return Refuse();
    GreyBrowseDataForRunningTest();

    w.SetEnabled(MainCtl::TextBoxThickness, false);
    w.SetEnabled(MainCtl::LabelThicknessUnits, false);
    w.SetMacroEnable(false);
    ResetPressTrip();
    w.SetText(MainCtl::TimeKeeper, QString());
    if (gContCount + gLoopCount <= 1 && FirstBatchStep()) FirstRunPrompts();

    const double thicknessSource = SysParamNum(kSp_ThicknessData);
    if (thicknessSource == 2) {  // compression ratio: the wizard gauges the sample
        // A wizard still open from an earlier start cannot serve this one.
        if (CompressionWizard::Visible())
            gbTerminatePending = true;
        else
            prompt().ShowForm(QStringLiteral("frmCompressionWizard"), {});
        if (gbTerminatePending) return;  // cancelled: the next tick ends the test
    } else {
        SetContactPressure(0);
        if (thicknessSource == 0 && Vb::Val(w.Text(MainCtl::TextBoxThickness)) == 0 &&
            !AnsweredYes(QStringLiteral("Do you want to start the test without specifying a Thickness?"),
                         QStringLiteral("Thickness Input-Error")))
            return Refuse();
    }

    ReadAmbientSensor();
    modFileUtils::TestLog(modFileUtils::kTl_Elapsed,
                          "Starting temperature: " + Vb::Format(gAmbientTemp, "#") + "°C" +
                              "  Dewpoint: " + Vb::Format(gAmbientDewPt, "#") + "°C");
    MoistureCheck();
    if (PrepareHardwareForTest()) Delay(0.7f);
}

bool BaselineTestRunning() { return gbBaseLineTest && gTestState != -2; }

bool SurfaceTestRunning() { return gbSurfaceTest && gTestState != -2; }

bool StartButtSetup() {
    MainWindowServices& w = frmMainSvc();
    try {
        gbTerminatePending = false;
        gbStopRequest = false;
        if (!gbCalib) {
            gsDataFileName = w.Text(MainCtl::DataFileCombo);
            gsDataFilePath = gsDataFolder + gsDataFileName + modFileUtils::DataFileSuffix();
            if (!testDataSvc().ReadBaseLineFile() || !modFileUtils::okDataDirectory(gsDataFolder) ||
                !modFileUtils::okDataFileName()) {
                w.StopButtSetup();
                return false;
            }
            SetButtonsForRunningTest();
            w.FormFileEnable(false);
        }
        gFinalR = 0;
        // Until this test converges, Stop ends it without a result.
        gConvergence = Convergence::kNotConverged;
        w.UpdateTestStatus(0);
        return true;
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const OrvalisError*>(&e);
        const QString description = error ? error->Description() : QString::fromLocal8Bit(e.what());
        TerminateTest(false);
        EndProgramWithMessage("Error in StartButtSetup: " + description);
    }
}

}  // namespace modUtils
