// A scripted start-up of the older program through the real modControl::Main, with the
// main window's own logic on in-memory controls, on the simulated model-9100 instrument
// and the virtual clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "sim/simulation.h"
#include "tests/older/older_test_env.h"
#include "tests/support/end_request_under_a_fatal_window.h"
#include "tests/support/operator_copies.h"
#include "tests/support/simulated_model.h"
#include "ui/main_window_logic.h"
#include "ui/startup.h"

namespace {

class OlderStartUp : public ::testing::Test {
  public:
    OlderStartUp() : previousPath_(qgetenv("PATH")) {
        // The station has a PDF viewer and a spreadsheet program.
        for (const char* name : {"evince", "soffice"}) {
            const QString path = bin_.path() + "/" + name;
            WriteBytes(path, "#!/bin/sh\n");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin_.path().toUtf8());
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/Orvalis/VEVUraVized.dat"),
                    root_.file("VEVUraVized.dat"));
        modSound::SetSoundPlayer([](const QString&) {});
        gsLogPath.clear();  // as at program start: the folders are not known yet
        modDasCalls::ResetDasState();
        SetMainWindowServices(&window_);
    }
    ~OlderStartUp() override {
        qputenv("PATH", previousPath_);
        SetMainWindowServices(nullptr);
        modSound::SetSoundPlayer(nullptr);
        modUtils::SetScreenMetricsProvider(nullptr);
        TextFile::SetFailRenameForTests(false);
        modControl::ReleaseInstanceLock();
        modDasCalls::ResetDasState();
        SetSafeStateHook(nullptr);
    }
    void SetParam(const QString& key, const QString& value) {
        Profile::WriteString(root_.file("VEVUraVized.dat"), "SysParams", key, value);
    }
    bool Run() {
        try {
            modControl::Main();
            return false;
        } catch (const ProgramEnded&) {
            return true;
        }
    }
    // The prompts up to the main window, with the chiller under manual control and no
    // serial port on the station.
    void ExpectToTheMainWindow(bool enclosureQuestion = false) {
        if (enclosureQuestion)
            prompt_.ExpectMsgBox("Do you want to use the instrumented safety-enclosure?", Vb::vbNo,
                                 Vb::vbYesNo, "Safety-Enclosure Selection");
        prompt_.ExpectForm("frmSystemWarnings", true)
            .ExpectModeless("frmSystemMessage")
            .ExpectForm("frmPsykraTest")
            .ExpectMsgBox("No COM Ports Available", Vb::vbOK, Vb::vbOKOnly, "Comm Port Problem");
    }

    QTemporaryDir bin_;
    QByteArray previousPath_;
    TempDataRoot root_;
    OlderInstrument instrument_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    HeadlessControls view_;
    MainWindowLogic window_{view_};
};

TEST_F(OlderStartUp, ReachesTheReadyStateWithTheModuleRunning) {
    SetParam("ChillerControl", "0");
    ExpectToTheMainWindow();
    prompt_.ExpectForm("frmGaugeNullOption", false).ExpectForm("frmChillerSetPt");
    bool moduleReadyAtSensorTest = true;
    qint64 warmUpShownMs = -1, sensorTestMs = -1;
    prompt_.onPrompt = [&](const SeenPrompt& p) {
        if (p.text == "frmSystemMessage") warmUpShownMs = instrument_.clock.MonotonicMs();
        if (p.text == "frmPsykraTest") {
            sensorTestMs = instrument_.clock.MonotonicMs();
            moduleReadyAtSensorTest = modDasCalls::DasReady();
        }
    };
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    prompt_.onPrompt = nullptr;
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_GE(sensorTestMs - warmUpShownMs, 5000) << "the older models wait 5 s with the warm-up notice";
    EXPECT_FALSE(moduleReadyAtSensorTest) << "the module is set up as the main window loads";

    EXPECT_EQ(gTestState, -2);
    EXPECT_TRUE(modDasCalls::DasReady());
    EXPECT_FALSE(gbDemoMode);
    EXPECT_EQ(view_.caption, "Brenmark Orvalis Software " + modControl::VersionText());
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn) << "nothing switched the heater power on";
    EXPECT_EQ(SysParamNum(kSp_TesterModel), 9100);
}

// A rewrite cut short by the program's end leaves its temporary file: the next start removes
// it, and keeps the operator's copies of the files, whatever their names.
template <typename LogFolder>
class OlderStartUpLeftovers : public OlderStartUp {};
TYPED_TEST_SUITE(OlderStartUpLeftovers, OperatorCopies::LogFolderCases, OperatorCopies::CaseName);

TYPED_TEST(OlderStartUpLeftovers, OnlyTheProgramsOwnTemporaryFilesAreRemoved) {
    OperatorCopies::Lay(this->root_, TypeParam::kLogFolder);
    this->SetParam("ChillerControl", "0");
    this->ExpectToTheMainWindow();
    this->prompt_.ExpectForm("frmGaugeNullOption", false).ExpectForm("frmChillerSetPt");
    ASSERT_FALSE(this->Run()) << this->end_.lastReason.toStdString();
    EXPECT_TRUE(this->prompt_.AllAnswered());
    OperatorCopies::ExpectOnlyLeftoversGone(this->root_);
}

TEST_F(OlderStartUp, NoModuleAndDemoModeAcceptedRunsWithoutInstrument) {
    SetParam("ChillerControl", "0");
    Sim::TheSimulatedDtModule().SetBoardNames({});
    ExpectToTheMainWindow();
    prompt_.ExpectMsgBox("Conduvant Hardware not found.", Vb::vbYes);
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    EXPECT_TRUE(prompt_.AllAnswered()) << "no gauge-zeroing offer and no chiller steps in demo mode";
    EXPECT_TRUE(gbDemoMode);
    EXPECT_TRUE(view_.caption.endsWith("  >>>> DEMO MODE <<<<"));
}

// Demo mode has no heater: its cycle, once a second in the ready state, checks none, in
// full and in limited operation alike.
TEST_F(OlderStartUp, DemoModeRunsWithoutHeaterChecks) {
    SetParam("ChillerControl", "0");
    Sim::TheSimulatedDtModule().SetBoardNames({});
    ExpectToTheMainWindow();
    prompt_.ExpectMsgBox("Conduvant Hardware not found.", Vb::vbYes);
    InstallSequencer([] { return !modDasCalls::DinLineState(2); });
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    ASSERT_TRUE(gbDemoMode);
    ASSERT_TRUE(prompt_.AllAnswered());
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full operation" : "limited operation");
        gbFullOperation = full;
        bool ended = false;
        try {
            const qint64 end = instrument_.clock.MonotonicMs() + 5000;
            while (instrument_.clock.MonotonicMs() < end) instrument_.clock.DoEvents();
        } catch (const ProgramEnded&) {
            ended = true;
        }
        EXPECT_FALSE(ended);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gTestState, -2);
    }
    EXPECT_FALSE(ReadBytes(gsLogPath + "TestLog.txt").contains("Ongoing Test Terminated"));
    modDasCalls::SetReadSetProcessor(nullptr);
}

TEST_F(OlderStartUp, TheEnclosureQuestionIsAskedOnlyWhenTheEnclosureIsFitted) {
    SetParam("ChillerControl", "0");
    SetParam("EnclosureSensor", "1");
    ExpectToTheMainWindow(true);
    prompt_.ExpectForm("frmGaugeNullOption", false).ExpectForm("frmChillerSetPt");
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(SysParamNum(kSp_EnclosureSensor), 0) << "No gives up the enclosure for this run";
}

// A newer model's refusal names the program that drives it as it is started here, and what
// to change; nothing runs on the instrument.
TEST_F(OlderStartUp, RefusesTheNewerModels) {
    for (const QString model : {"9121", "9221"}) {
        SCOPED_TRACE(model.toStdString());
        SetParam("TesterModel", model);
        ScriptedPrompt answers;
        answers.ExpectMsgBox(
            "Error: This tester hardware requires Orvalis_MC !\r\nThe system parameter file " +
                root_.file("VEVUraVized.dat") + " names model " + model +
                ", which Orvalis does not drive. Start Orvalis_MC on this data root (on the "
                "simulated instrument: ORVALIS_DATA_ROOT='" +
                root_.root() +
                "' bash scripts/run.sh), or start Orvalis on a data root whose parameter "
                "file names model 9100, 9101 or 9201.",
            Vb::vbOK, Vb::vbOKOnly, "Hardware-Software Incompatibility");
        EXPECT_TRUE(Run());
        EXPECT_TRUE(answers.AllAnswered());
        EXPECT_EQ(end_.lastCode, 1);
        EXPECT_FALSE(modDasCalls::DasReady()) << "nothing ran on the instrument";
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        modControl::ReleaseInstanceLock();
        ResetAllGlobals();
        gsLogPath.clear();
    }
}

// A failure that can only end the program is its end before its window shows: the system ending
// the program while the window waits (a logout, a shutdown) ends it as the failure. At start-up
// a parameter file that cannot be read whole and a screen too small; later, leaving the Setup
// tab when the parameter file cannot be written.
TEST_F(OlderStartUp, AnEndRequestUnderAFatalWindowEndsAsTheFailure) {
    struct Case {
        const char* name;
        std::function<void(OlderStartUp&)> make;  // up to the moment the window is to show
        std::function<void(OlderStartUp&)> road;  // what shows it
        const char* window;
        const char* reason;
    };
    const auto startUp = [](OlderStartUp& t) { t.Run(); };
    const Case cases[] = {
        {"garbled parameter file", [](OlderStartUp& t) { t.SetParam("Batch", "10/20"); }, startUp,
         "Error in modFileUtils.ReadWriteSysFile: ",
         "Error in modFileUtils.ReadWriteSysFile: Subscript out of range"},
        {"screen too small",
         [](OlderStartUp&) {
             modUtils::SetScreenMetricsProvider([] {
                 modUtils::ScreenMetrics m;
                 m.widthPx = m.physicalWidthPx = 1024;
                 m.heightPx = m.physicalHeightPx = 700;
                 return m;
             });
         },
         startUp, "frmSystemVideoModeWarning", "Screen too small"},
        {"unwritable parameter file on leaving the Setup tab",
         [](OlderStartUp& t) {
             t.SetParam("ChillerControl", "0");
             t.ExpectToTheMainWindow();
             t.prompt_.ExpectForm("frmGaugeNullOption", false).ExpectForm("frmChillerSetPt");
             ASSERT_FALSE(t.Run()) << t.end_.lastReason.toStdString();
             t.window_.Procedures(kTabSetup).enter();
             // A change to store: an unchanged file is not written again.
             t.view_.SetValue(MainCtl::AccuracyOpt, t.view_.Value(MainCtl::AccuracyOpt) == 0 ? 1 : 0);
             TextFile::SetFailRenameForTests(true);
         },
         [](OlderStartUp& t) { t.window_.Procedures(kTabSetup).leave(); },
         "Error in modFileUtils.ReadWriteSysFile: ",
         "Error in modFileUtils.ReadWriteSysFile: Could not save"},
    };
    for (const Case& c : cases) {
        for (const int signal : FatalWindow::kEndRequests) {
            SCOPED_TRACE(std::string(c.name) + ", " + Signals::Name(signal));
            c.make(*this);
            if (HasFatalFailure()) return;
            if (QString::fromLatin1(c.window).startsWith("frm"))
                prompt_.ExpectForm(c.window);
            else
                prompt_.ExpectMsgBox(c.window);
            FatalWindow::ExpectTheEndOfTheFailure(prompt_, end_, signal, c.window, c.reason,
                                                  [&] { c.road(*this); });
            EXPECT_TRUE(prompt_.AllAnswered());
            EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
            TextFile::SetFailRenameForTests(false);
            modUtils::SetScreenMetricsProvider(nullptr);
            modControl::ReleaseInstanceLock();
            ResetAllGlobals();
            modDasCalls::ResetDasState();
            gsLogPath.clear();
            QFile::remove(root_.file("VEVUraVized.dat"));
            QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/Orvalis/VEVUraVized.dat"),
                        root_.file("VEVUraVized.dat"));
        }
    }
}

// Under --simulate the instrument is the parameter file's model unless Simulator.ini names
// one; a named model this program does not drive is refused before anything runs on it.
// (A run that fits ends where the operational warnings are declined.)
TEST_F(OlderStartUp, TheSimulatedInstrumentIsTheParameterFilesModelUnlessSimulatorIniNamesOne) {
    ExpectSimulatedModels(
        {{"9100", "", 9100},
         {"9201", "", 9201},
         {"9201", "[Instrument]\r\nModel=9101\r\n", 9101},
         {"9100", "[Instrument]\r\nModel=9121\r\n", 0},
         {"9100", "[Instrument]\r\nModel=9221\r\n", 0}},
        {"Orvalis", "Orvalis_MC", "bash scripts/run.sh", root_.file("Simulator.ini"),
         [this](const char* model) { SetParam("TesterModel", model); }, [this] { return Run(); },
         [](bool) {
             modControl::ReleaseInstanceLock();
             ResetAllGlobals();
             gsLogPath.clear();
         }});
}

}  // namespace
