// The start of a test: its ordered refusals, what a start sets up, and the prompts of
// a first run only.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/results.h"
#include "tests/sequencer/start_finish_env.h"

namespace {

// ---- Refusals ----------------------------------------------------------------------

struct Refusal {
    // Only the test's display name; the suite's name generator puts it after "StartRefusal." in
    // the results.
    const char* name;
    // Sets up the single condition that makes the start refuse. It runs before the expected prompt
    // is queued and before the start request is raised.
    void (*arrange)(StartFinishTest&);
    // The operator's prompt and answer; no text: refused without a prompt.
    const char* text;
    // The button the scripted operator presses. In the entry without text, it, the style and the
    // title are left at 0 and null and never used.
    int answer;
    int style;
    const char* title;
};

class StartRefusal : public StartFinishTest, public ::testing::WithParamInterface<Refusal> {};

// Whatever the cause, a refused start must leave the ready state (-2), a cleared request and the
// stage off at 0 drive. It must also leave no data file, the stopped window and exactly one
// termination record.
TEST_P(StartRefusal, EndsTheTestBeforeAnythingIsWrittenOrHeated) {
    const Refusal& r = GetParam();
    r.arrange(*this);
    // A case with no text queues no expectation, so its refusal is checked with no prompt
    // scripted.
    if (r.text) prompt_.ExpectMsgBox(r.text, r.answer, r.style, r.title);
    // Raised as the Start press would; the refusal has to clear it again.
    gbStartRequest = true;

    // Called directly rather than through a tick, so nothing else in the tick can change the state
    // checked below.
    modUtils::StartTestPrep();

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(gbStartRequest);
    EXPECT_FALSE(StageOn());
    EXPECT_NEAR(HeaterDrive(), 0, 1e-6);
    EXPECT_EQ(calls_.Count("WriteDataToFile"), 0);
    EXPECT_TRUE(DataFolderEmpty());
    EXPECT_GE(calls_.Count("StopButtSetup"), 1) << "the stopped look of the main window";
    EXPECT_TRUE(LogLines().filter("Ongoing Test Terminated: ").size() == 1);
}

// One entry per refusal, each with its own cause and the exact text, buttons and title of its
// message.
const Refusal kRefusals[] = {
    {"ChillerDoesNotSwitchOn", [](StartFinishTest& t) { t.coolantFlows = false; }, nullptr, 0, 0, nullptr},
    {"NoBaselineAndTheOperatorSaysNo",
     [](StartFinishTest&) { frmMainSvc().SetListIndex(MainCtl::BaseLineCombo, 0); },
     "No baseline file is selected!  Testing\r\nwithout a baseline is not recommended.\r\n"
     "Do you really want to continue?",
     Vb::vbNo, Vb::vbYesNo + Vb::vbExclamation, "No-Baseline Warning"},
    {"BaselineFileExistsInTheBaselineFolder",
     [](StartFinishTest&) {
         // Only a baseline test compares its name with the baseline folder, so the flag is needed
         // for the existing file to count as a clash.
         gbBaseLineTest = true;
         QDir().mkpath(modFileUtils::BaselineFolder());
         QString name = QStringLiteral("Sample1");
         WriteBytes(modFileUtils::BaselineFilePath(name), "old baseline");
     },
     "Baseline tests cannot overwrite or append existing\r\nbaseline files.  Choose a new file name.",
     Vb::vbOK, Vb::vbOKOnly + Vb::vbExclamation, "File Naming Error"},
    {"DataFolderNameNotUsable",
     [](StartFinishTest&) { frmMainSvc().SetText(MainCtl::DataFolderCombo, "Te*sts"); },
     "ERROR: File or folder name contains all illegal characters.", Vb::vbOK, Vb::vbExclamation,
     "Illegal Name"},
    {"NoThicknessFromANominalSourceAndTheOperatorSaysNo",
     [](StartFinishTest&) {
         // Both thickness sources are emptied: the stored value and the window's text box.
         SysParams[kSp_ThicknessData] = 0.0;
         frmMainSvc().SetText(MainCtl::TextBoxThickness, QString());
     },
     "Do you want to start the test without specifying a Thickness?", Vb::vbNo,
     Vb::vbYesNo + Vb::vbExclamation, "Thickness Input-Error"},
};
INSTANTIATE_TEST_SUITE_P(Start, StartRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The old baseline of the refused name is left as it was.
TEST_F(StartFinishTest, ARefusedBaselineNameKeepsTheExistingBaseline) {
    // Same setup as the table's baseline entry, with the path kept so the file can be read back
    // afterwards.
    gbBaseLineTest = true;
    QDir().mkpath(modFileUtils::BaselineFolder());
    QString name = QStringLiteral("Sample1");
    const QString path = modFileUtils::BaselineFilePath(name);
    WriteBytes(path, "old baseline");
    // Only the start of the message is given here; the full text is checked by the refusal table.
    prompt_.ExpectMsgBox("Baseline tests cannot overwrite");
    modUtils::StartTestPrep();
    EXPECT_EQ(ReadBytes(path), QByteArray("old baseline"));
    // No baseline read shows that the name check comes before the data file is set up.
    EXPECT_EQ(calls_.Count("ReadBaseLineFile"), 0) << "refused before the data file is set up";
}

// ---- A start that goes through -------------------------------------------------------

TEST_F(StartFinishTest, AStartNamesTheDataFileAndSwitchesTheHeaterStageOn) {
    // A saved result of 1 stands for the last test's result, and BookResultSaved counts it in the
    // series. The start must reset both, as the checks below show.
    gFinalR = 1;
    modControl::BookResultSaved();  // the last test's result
    gbStartRequest = true;
    modUtils::StartTestPrep();

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gTestState, -1);
    EXPECT_TRUE(StageOn());
    // The name comes from the window's default sample name. The path is the data folder, then that
    // name, then "_TIM.txt".
    EXPECT_EQ(gsDataFileName, "Sample1");
    EXPECT_EQ(gsDataFilePath, gsDataFolder + "Sample1_TIM.txt");
    EXPECT_EQ(gFinalR, 0);
    // A refusal of this test would tell of the last one's result as kept, and show it.
    EXPECT_EQ(modControl::ResultsSavedInSeries(), 0) << "the last test's result counted as this one's";
    const QStringList calls = calls_.Strings();
    EXPECT_TRUE(calls.contains("StartButtonEnable(-1, False)")) << calls.join("\n").toStdString();
    EXPECT_TRUE(calls.contains("StopButtonEnable(True)"));
    EXPECT_TRUE(calls.contains("FormFileEnable(False)"));
    EXPECT_FALSE(window_.Enabled(MainCtl::TextBoxThickness));
    EXPECT_FALSE(window_.Enabled(MainCtl::LabelThicknessUnits));

    const QStringList log = LogLines();
    EXPECT_EQ(log.filter("StartTestPrep: ").size(), 1);
    EXPECT_EQ(log.filter("Starting temperature: 22°C  Dewpoint: 5°C").size(), 1)
        << log.join("\n").toStdString();
}

// The sample temperature of 10 lies below the lowest test temperature of 20. Baseline index 0
// means no baseline is chosen, so a prompt is sure to come.
TEST_F(StartFinishTest, ASampleTemperatureBelowTheLowestTestTemperatureIsRaisedBeforeAnyPrompt) {
    SysParams[kSp_SampleTemp] = 10.0;
    gMinTestTemp = 20;
    window_.SetListIndex(MainCtl::BaseLineCombo, 0);
    // A value of 0 marks "not yet seen", so only the first prompt's temperature is kept. Answering
    // No then ends the start there.
    double atFirstPrompt = 0;
    prompt_.onPrompt = [&](const SeenPrompt&) {
        if (atFirstPrompt == 0) atFirstPrompt = SysParamNum(kSp_SampleTemp);
    };
    prompt_.ExpectMsgBox("No baseline file is selected", Vb::vbNo);
    modUtils::StartTestPrep();
    EXPECT_EQ(atFirstPrompt, 20);
}

// An unexpected error while the data file is set up ends the program, with the heater
// off while its message waits.
TEST_F(StartFinishTest, AnErrorWhileSettingUpTheDataFileEndsTheProgram) {
    // The heater is switched on first, so the check below can only pass if the error path switches
    // it off before the message.
    ASSERT_TRUE(modUtils::HeaterPowerOnOff(true));
    // Error 57 is thrown from inside the baseline read, which the data file setup calls.
    calls_.onCall = [](const RecordedCall& call) {
        if (call.name == "ReadBaseLineFile") throw OrvalisError(57, "Device I/O error");
    };
    // Starts at true, so a message that never shows leaves the check below failing.
    bool stageOnAtMessage = true;
    prompt_.onPrompt = [&](const SeenPrompt&) { stageOnAtMessage = StageOn(); };
    prompt_.ExpectMsgBox("Error in StartButtSetup: Device I/O error");
    // The program end surfaces as a thrown ProgramEnded. end_.calls counts how many times it was
    // asked for.
    EXPECT_THROW(modUtils::StartButtSetup(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_FALSE(stageOnAtMessage);
    EXPECT_EQ(gTestState, -2);
}

// ---- Prompts of a first run ------------------------------------------------------------

struct FirstRun {
    const char* name;
    short loopCount;
    short contCount;
    bool tempBatchFromSecondEntry;  // the first entry is below the lowest test temperature
    bool collarSkipped;
    bool expectManualWarning;
    bool expectCollar;
};

class StartFirstRun : public StartFinishTest, public ::testing::WithParamInterface<FirstRun> {};

TEST_P(StartFirstRun, ShowsTheManualChillerWarningAndTheLowerCollarOnlyOnce) {
    const FirstRun& r = GetParam();
    // Manual chiller control, with the chiller on, brings the manual warning, but only on a first
    // run.
    SysParams[kSp_ChillerControl] = 0.0;  // manual
    gChillerOnState = 1;
    gLoopCount = r.loopCount;
    gContCount = r.contCount;
    gbLowerCollarSkip = r.collarSkipped;
    gMinTestTemp = 15;
    // Temperature batch (type 1) whose first entry of 10 is below the minimum of 15. The start is
    // expected to move to index 1, the entry of 30.
    if (r.tempBatchFromSecondEntry) SetBatch(1, {"10", "30", "50", "0", "0", "0"});
    if (r.expectManualWarning) prompt_.ExpectForm("frmChillerManualWarning");
    if (r.expectCollar) prompt_.ExpectForm("frmLowerCollar", true);

    modUtils::StartTestPrep();

    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gTestState, -1);
    // After the start the skip flag is set if the collar form was shown or had already been
    // skipped.
    EXPECT_EQ(gbLowerCollarSkip, r.expectCollar || r.collarSkipped);
    if (r.tempBatchFromSecondEntry) {
        EXPECT_EQ(gBatchIndex, 1);
    }
}

// A loop count of 2 marks a later run of a repeating test, the only row expecting neither form. A
// collar skipped earlier still brings the chiller warning.
const FirstRun kFirstRuns[] = {
    {"SingleTest", 0, 0, false, false, true, true},
    {"FirstRunOfARepeatingTest", 1, 0, false, false, true, true},
    {"SecondRunOfARepeatingTest", 2, 0, false, false, false, false},
    {"ContinuousTest", 0, 1, false, false, true, true},
    {"CollarSkippedEarlierInThisRun", 0, 0, false, true, true, false},
    {"BatchStartingAtItsFirstUsableEntry", 0, 0, true, false, true, true},
};
INSTANTIATE_TEST_SUITE_P(Start, StartFirstRun, ::testing::ValuesIn(kFirstRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A repeating test's next run comes from the ready tick and shows nothing.
TEST_F(StartFinishTest, TheLoopStartOfARepeatingTestRunsTheStartWithoutPrompts) {
    SysParams[kSp_ChillerControl] = 0.0;
    gChillerOnState = 1;
    gbLowerCollarSkip = false;
    gLoopCount = 1;
    modControl::BookResultSaved();                              // the first loop's result
    // The next loop time is set 5 s into the past, so the very next tick finds the loop due.
    gNextLoopTime = int32_t(boards_.clock.SecondsOfDay()) - 5;  // due
    // A ready tick starts the loop itself, raising the count from 1 to 2 and reaching state -1
    // without any prompt.
    Tick(Volts(25, 24, 20, 0, 0));
    EXPECT_EQ(gLoopCount, 2);
    EXPECT_EQ(gTestState, -1);
    EXPECT_TRUE(StageOn());
    EXPECT_TRUE(prompt_.Seen().empty());
    EXPECT_EQ(modControl::ResultsSavedInSeries(), 1) << "the first loop's result no longer counted";
}

}  // namespace

namespace {

// Thickness by compression ratio: the start shows the wizard and goes on only when the
// operator begins the test from it; a wizard left open refuses the new start.
struct WizardStart {
    const char* name;
    bool alreadyOpen;
    bool cancelled;
    bool starts;
};

class CompressionWizardStart : public StartFinishTest, public ::testing::WithParamInterface<WizardStart> {};

TEST_P(CompressionWizardStart, GoesOnOnlyFromTheWizard) {
    const WizardStart& c = GetParam();
    // This thickness source makes the start show the compression wizard.
    SysParams[kSp_ThicknessData] = 2.0;
    // A wizard that is already open refuses the start without being shown again, so no form is
    // expected.
    gCompressionWizard.visible = c.alreadyOpen;
    if (!c.alreadyOpen) {
        prompt_.ExpectForm("frmCompressionWizard");
        // Cancel is modelled by setting the terminate flag while the form is up, as the wizard's
        // Cancel would leave it.
        prompt_.onPrompt = [&](const SeenPrompt&) {
            if (c.cancelled) gbTerminatePending = true;  // what its Cancel leaves behind
        };
    }
    gbStartRequest = true;
    modUtils::StartTestPrep();
    EXPECT_TRUE(prompt_.AllAnswered());
    // The terminate flag must be set exactly in the two cases that do not go on: Cancelled and
    // LeftOpen.
    EXPECT_EQ(gbTerminatePending, !c.starts);
    EXPECT_EQ(StageOn(), c.starts) << "the heater stage comes on only for a test that goes on";
}

INSTANTIATE_TEST_SUITE_P(Start, CompressionWizardStart,
                         ::testing::Values(WizardStart{"Begun", false, false, true},
                                           WizardStart{"Cancelled", false, true, false},
                                           WizardStart{"LeftOpen", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
