// Scripted start-ups through the real modControl::Main on the virtual clock and the
// simulated boards, the operator answering through the prompt responder.
#include "ui/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/help.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/update_install.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/end_request_under_a_fatal_window.h"
#include "tests/support/fakes.h"
#include "tests/support/operator_copies.h"
#include "tests/support/simulated_model.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

class StartUp : public ::testing::Test {
  public:
    StartUp() : previousPath_(qgetenv("PATH")) {
        // The station's programs: a PDF viewer and a spreadsheet program are there
        // unless a test takes them away.
        AddProgram("evince");
        AddProgram("soffice");
        qputenv("PATH", bin_.path().toUtf8());
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"),
                    root_.file("VEVUravized.dat"));
        modSound::SetSoundPlayer([this](const QString& path) { sounds_ << QFileInfo(path).fileName(); });
        QDir().mkpath(root_.appDir() + "/Sounds");
        WriteBytes(root_.appDir() + "/Sounds/TurnON.wav", "RIFF");
        gsLogPath.clear();  // as at program start: the folders are not known yet
    }
    ~StartUp() override {
        qputenv("PATH", previousPath_);
        modSound::SetSoundPlayer(nullptr);
        modUtils::SetScreenMetricsProvider(nullptr);
        modControl::ReleaseInstanceLock();
        TheAcquisitionTimer().SetEnabled(false);
    }

    void AddProgram(const QString& name) {
        const QString path = bin_.path() + "/" + name;
        WriteBytes(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void RemoveProgram(const QString& name) { QFile::remove(bin_.path() + "/" + name); }
    void SetParam(const QString& key, const QString& value) {
        Profile::WriteString(root_.file("VEVUravized.dat"), "SysParams", key, value);
    }

    // A fresh program for the next case of a table: start values, no lock held.
    void NextRun() {
        modControl::ReleaseInstanceLock();
        ResetAllGlobals();
        ResetChillerControl();
        gsLogPath.clear();
        calls_.Clear();
    }

    // Runs the start-up; true when it ended the program.
    bool Run() {
        try {
            modControl::Main();
            return false;
        } catch (const ProgramEnded&) {
            return true;
        }
    }
    QStringList Prompts() const {
        QStringList out;
        for (const SeenPrompt& p : prompt_.Seen()) out << p.text;
        return out;
    }
    QByteArray TestLogText() const { return ReadBytes(root_.file("LogFiles/TestLog.txt")); }

    QTemporaryDir bin_;
    QByteArray previousPath_;
    TempDataRoot root_;
    CallLog calls_;
    FakeMainWindow window_{&calls_};
    FakeCalibration calibration_{&calls_};
    ScriptedPrompt prompt_;
    EndRecorder end_;
    ScopedCbwFaults faults_;
    SimulatedBoards boards_;
    QStringList sounds_;
};

// The prompts of a start-up from the operation mode on to the ready state, on a
// station with the chiller under manual control and no serial port; previousSetPt
// is the default chiller set point the operator is asked about (0: no question),
// answered with restoreAnswer. In limited operation the ready state asks for no manual
// set point.
void ExpectFromWarningsToReady(ScriptedPrompt& p, bool gaugeZeroing = false, int previousSetPt = 0,
                               bool fullOperation = true, int restoreAnswer = Vb::vbNo) {
    p.ExpectForm("frmSystemWarnings", true)
        .ExpectModeless("frmSystemMessage")
        .ExpectForm("frmPsykraTest")
        .ExpectMsgBox("No COM Ports Available", Vb::vbOK, Vb::vbOKOnly, "Comm Port Problem")
        .ExpectForm("frmGaugeNullOption", gaugeZeroing);
    if (gaugeZeroing) return;
    p.ExpectForm("frmChillerOnOff");
    if (previousSetPt)
        p.ExpectMsgBox(QStringLiteral("The default chiller setpoint was previously %1°C").arg(previousSetPt),
                       restoreAnswer, Vb::vbYesNo, "Chiller Setting Verification");
    if (fullOperation) p.ExpectForm("frmChillerSetPt");
}

TEST_F(StartUp, ReachesTheReadyStateInOrder) {
    SetParam("ChillerControl", "0");
    ExpectFromWarningsToReady(prompt_);
    // The boards are set up 2 s after the warm-up notice shows, before the sensor test.
    QMap<QString, qint64> shownAtMs;
    QMap<QString, bool> boardsReady;
    prompt_.onPrompt = [&](const SeenPrompt& p) {
        shownAtMs[p.text] = boards_.clock.MonotonicMs();
        boardsReady[p.text] = modDasCalls::DasReady();
    };
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    prompt_.onPrompt = nullptr;
    EXPECT_FALSE(boardsReady["frmSystemMessage"]);
    EXPECT_TRUE(boardsReady["frmPsykraTest"]);
    EXPECT_GE(shownAtMs["frmPsykraTest"] - shownAtMs["frmSystemMessage"], 2000);

    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_GE(prompt_.Seen().size(), 2u);
    EXPECT_EQ(prompt_.Seen()[1].args.value("message").toString(),
              "Please allow the Conduvant to warm-up for 15 minutes prior to use!");
    EXPECT_EQ(prompt_.Seen()[1].args.value("caption").toString(), "Initial Warm-up Warning");
    EXPECT_EQ(prompt_.closed, std::vector<QString>{"frmSystemMessage"}) << "the warm-up notice closes";
    EXPECT_EQ(sounds_, QStringList{"TurnON.wav"});
    EXPECT_FALSE(prompt_.busy) << "the pointer is back to normal in the ready state";

    // The window: shown disabled, heater off, then enabled on the test tab.
    const QStringList calls = calls_.Strings();
    const QStringList expected{"SetWindowEnabled(False)",
                               "ShowWindow()",
                               "SetOptionEnabled(ChillerControl, 1, False)",
                               "SetValue(ChillerControl, 0)",
                               "SetVisible(SonicClickChillerOnBtn, False)",
                               "UnloadGaugeNullWait()"};
    EXPECT_EQ(calls.mid(0, expected.size()), expected);
    EXPECT_LT(calls.indexOf("SetWindowEnabled(True)"), calls.indexOf("EnterTest()"));
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), "SetFocus(SSTab1)");
    EXPECT_TRUE(window_.windowEnabled);

    // The instrument: the boards set up with the heater power stage off, and nothing
    // switched it on.
    EXPECT_TRUE(modDasCalls::DasReady());
    const QStringList board = CbwFaults::Log();
    EXPECT_TRUE(board.contains("cbSetConfig 2 0 0 283 1000"));
    EXPECT_TRUE(board.filter(QRegularExpression("^cbDBitOut 0 1 [34] 1$")).isEmpty())
        << board.join('\n').toStdString();
    EXPECT_FALSE(gbHeaterPower);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);

    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(gbStartingUp);
    EXPECT_TRUE(gbFullOperation);
    EXPECT_EQ(TestLogText(),
              "Orvalis v1.0.0  Launched: 01-05-2026  09:00:00 S/N: 1001\r\nConduvant Model: 9121\r\n"
              "Chiller: unspecified manual chiller\r\nSet Pt.: 18\xB0"
              "C\r\n");
    EXPECT_TRUE(QFileInfo(root_.file("LiveUpdate")).isDir());
}

// The ready state's default chiller set point: a stored 20 °C is asked about in full
// operation, Yes restores the recommended 18 and No keeps 20; a stored 0 becomes 18 without
// a question. The manual chiller is asked for the set point that results; the file keeps
// what it held (the ready state changes the value in memory only).
TEST_F(StartUp, TheReadyStateOffersTheRecommendedChillerSetPoint) {
    struct Case {
        const char* stored;
        int asked;   // the previous set point in the question, 0: no question
        int answer;  // to the question
        double defaultTemp;
        int setPt;  // asked of the manual chiller
    };
    const Case cases[] = {
        {"20", 20, Vb::vbYes, 18, 18},
        {"20", 20, Vb::vbNo, 20, 20},
        {"0", 0, Vb::vbNo, 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " answered " << c.answer);
        SetParam("ChillerControl", "0");
        SetParam("ChillerDefaultTemp", c.stored);
        {
            ScriptedPrompt answers;
            ExpectFromWarningsToReady(answers, false, c.asked, true, c.answer);
            ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
            EXPECT_TRUE(answers.AllAnswered());
            QVariant setPtAsked;
            for (const SeenPrompt& p : answers.Seen())
                if (p.text == "frmChillerSetPt") setPtAsked = p.args.value("SetPt");
            EXPECT_EQ(setPtAsked.toInt(), c.setPt);
        }
        EXPECT_EQ(SysParamNum(kSp_ChillerDefaultTemp), c.defaultTemp);
        EXPECT_EQ(gChillerSetPt, c.setPt);
        EXPECT_EQ(Profile::GetString(root_.file("VEVUravized.dat"), "SysParams", "ChillerDefaultTemp"),
                  c.stored);
        NextRun();
    }
}

// Chiller limits that hold no set point the program can set, or none at all, leave the
// start-up as it is (no chiller error, no overflow): the ready state is reached, and a
// test's Start refuses them.
TEST_F(StartUp, UnsoundChillerLimitsStillReachTheReadyState) {
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"ChillerMax", "40000"}, {"ChillerMax", "1e9"}, {"ChillerMin", "-40000"}, {"ChillerMax", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "=" << c.value);
        SetParam("ChillerControl", "0");
        SetParam("ChillerMin", "10");
        SetParam("ChillerMax", "35");
        SetParam(c.key, c.value);
        {
            ScriptedPrompt answers;
            ExpectFromWarningsToReady(answers);
            ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
            EXPECT_TRUE(answers.AllAnswered());
        }
        EXPECT_EQ(gTestState, -2);
        EXPECT_EQ(gChillerSetPt, 18);
        EXPECT_TRUE(window_.windowEnabled);
        NextRun();
    }
}

// A default set point the ready state cannot apply (here below the installation's
// minimum, and the operator refuses the floor) ends the session in order: the message,
// then the shutdown with the heater off; the window is never enabled.
TEST_F(StartUp, AChillerSetPointTheReadyStateCannotApplyEndsTheSession) {
    SetParam("ChillerControl", "0");
    SetParam("ChillerMin", "20");
    prompt_.ExpectForm("frmSystemWarnings", true)
        .ExpectModeless("frmSystemMessage")
        .ExpectForm("frmPsykraTest")
        .ExpectMsgBox("No COM Ports Available", Vb::vbOK, Vb::vbOKOnly, "Comm Port Problem")
        .ExpectForm("frmGaugeNullOption", false)
        .ExpectForm("frmChillerOnOff")
        .ExpectMsgBox("The lab-ambient humidity is limiting the minimum chiller setpoint to 20", Vb::vbNo,
                      Vb::vbYesNo, "Environment-Humidity Limiting Chiller Setpoint")
        .ExpectMsgBox("Terminal Chiller Setpoint Conflict: Session aborted.", Vb::vbOK,
                      Vb::vbCritical | Vb::vbOKOnly, "")
        .ExpectForm("frmChillerOnOff");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(window_.windowEnabled);
    EXPECT_FALSE(calls_.Strings().contains("EnterTest()"));
    EXPECT_TRUE(calls_.Strings().contains("EndOrvalis()"));
    EXPECT_FALSE(gbHeaterPower);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_TRUE(TestLogText().contains("Orvalis Session Terminated by User"));
}

TEST_F(StartUp, TheSleeveReminderComesOnlyWhenTheHoursHavePassedIt) {
    SetParam("ChillerControl", "0");
    SetParam("SleeveExpiration", "100");
    for (const char* hours : {"100.00", "100.50"}) {
        SCOPED_TRACE(hours);
        WriteBytes(root_.file("LogFiles/HobbsMeter 1001.dat"), QByteArray("01/05/2026\r\n") + hours + "\r\n");
        const bool reminded = QByteArray(hours) == "100.50";
        {
            ScriptedPrompt answers;
            if (reminded) answers.ExpectForm("frmSleeveReplace", true);
            ExpectFromWarningsToReady(answers);
            ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
        }
        EXPECT_FLOAT_EQ(SysParamNum(kSp_SleeveExpiration), reminded ? 200.5 : 100);
        NextRun();
    }
}

TEST_F(StartUp, GaugeZeroingStartsAcquisitionInsteadOfTheReadyState) {
    SetParam("ChillerControl", "0");
    ExpectFromWarningsToReady(prompt_, true);
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();

    EXPECT_TRUE(gbCalib);
    EXPECT_EQ(gCalibState, 3);
    const QStringList calls = calls_.Strings();
    EXPECT_EQ(calls.mid(calls.indexOf("UpdateTestStatus(11)")),
              (QStringList{"UpdateTestStatus(11)", "GaugeCalib(True)"}));
    EXPECT_FALSE(calls.contains("EnterTest()"));
    EXPECT_FALSE(window_.windowEnabled) << "the window waits for the end of zeroing";
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "zeroing runs on the tick";
}

TEST_F(StartUp, ASecondInstanceIsRefused) {
    QLockFile other(root_.file("Orvalis.lock"));
    ASSERT_TRUE(other.tryLock(0));
    // The first instance's rewrite under way: its temporary file is no leftover.
    WriteBytes(root_.file("Orvalis.ini.orvalis-partial-AbCdEf"), "[General]\r\n");
    prompt_.ExpectMsgBox("Error: Only one Orvalis session allowed!", Vb::vbOK, Vb::vbOKOnly,
                         "Multiple Orvalis Instance Warning");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(calls_.calls.empty()) << "no window opens";
    EXPECT_FALSE(QFileInfo::exists(root_.file("LogFiles/TestLog.txt")));
    EXPECT_TRUE(QFileInfo::exists(root_.file("Orvalis.ini.orvalis-partial-AbCdEf")));
}

// A rewrite cut short by the program's end leaves its temporary file: the next start removes
// it, and keeps the operator's copies of the files, whatever their names.
template <typename LogFolder>
class StartUpLeftovers : public StartUp {};
TYPED_TEST_SUITE(StartUpLeftovers, OperatorCopies::LogFolderCases, OperatorCopies::CaseName);

TYPED_TEST(StartUpLeftovers, OnlyTheProgramsOwnTemporaryFilesAreRemoved) {
    OperatorCopies::Lay(this->root_, TypeParam::kLogFolder);
    this->SetParam("ChillerControl", "0");
    ExpectFromWarningsToReady(this->prompt_);
    ASSERT_FALSE(this->Run()) << this->end_.lastReason.toStdString();
    EXPECT_TRUE(this->prompt_.AllAnswered());
    OperatorCopies::ExpectOnlyLeftoversGone(this->root_);
}

TEST_F(StartUp, TheLockOfAProgramThatIsGoneIsTakenOver) {
    // The lock file as a program that died left it: its process id is no longer running.
    WriteBytes(root_.file("Orvalis.lock"),
               "2147483646\nOrvalis_MC\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    SetParam("ChillerControl", "0");
    ExpectFromWarningsToReady(prompt_);
    EXPECT_FALSE(Run()) << end_.lastReason.toStdString();
}

TEST_F(StartUp, ABadParameterFileEndsBeforeAnythingIsLoggedOrShown) {
    struct Case {
        const char* what;
        std::function<void(StartUp&)> make;
        const char* firstMessage;
    };
    const Case cases[] = {
        {"missing", [](StartUp& t) { QFile::remove(t.root_.file("VEVUravized.dat")); },
         "Missing Application File:"},
        {"a FIFO",
         [](StartUp& t) {
             QFile::remove(t.root_.file("VEVUravized.dat"));
             ASSERT_TRUE(MakeSpecial(t.root_.file("VEVUravized.dat"), Special::Fifo));
         },
         "Missing Application File:"},
        {"garbled", [](StartUp& t) { t.SetParam("Batch", "10/20"); },
         "Error in modFileUtils.ReadWriteSysFile: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier run's log must stay as it was.
        WriteBytes(root_.file("LogFiles/TestLog.txt"), "earlier run\r\n");
        c.make(*this);
        {
            ScriptedPrompt answers;
            answers.ExpectMsgBox(c.firstMessage)
                .ExpectMsgBox("Orvalis software will now abort!", Vb::vbOK, Vb::vbOKOnly,
                              "Invalid System Parameter File");
            EXPECT_TRUE(Run());
        }
        EXPECT_EQ(ReadBytes(root_.file("LogFiles/TestLog.txt")), "earlier run\r\n");
        EXPECT_TRUE(calls_.calls.empty());
        NextRun();
        QFile::remove(root_.file("VEVUravized.dat"));
        QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"),
                    root_.file("VEVUravized.dat"));
    }
}

TEST_F(StartUp, AFailureIsReportedWithHowFarStartUpCameAndEndsIt) {
    struct Case {
        const char* what;
        std::function<void(StartUp&)> make;
        const char* report;
    };
    const Case cases[] = {
        {"no data root", [](StartUp& t) { qputenv("ORVALIS_DATA_ROOT", t.root_.file("gone").toUtf8()); },
         "Error in modControl.Main : \rThe folder path could not be detected"},
        {"the screen check fails",
         [](StartUp&) {
             modUtils::SetScreenMetricsProvider(
                 []() -> modUtils::ScreenMetrics { throw OrvalisError(kErrPathFileAccess, "No display"); });
         },
         "Error in modControl.Main ABCD: \rNo display"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(*this);
        {
            ScriptedPrompt answers;
            answers.ExpectMsgBox(c.report, Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, "");
            EXPECT_TRUE(Run());
        }
        EXPECT_EQ(end_.lastCode, 1);
        EXPECT_TRUE(calls_.calls.empty());
        qputenv("ORVALIS_DATA_ROOT", root_.root().toUtf8());
        modUtils::SetScreenMetricsProvider(nullptr);
        NextRun();
    }
}

// An older model's refusal names the program that drives it as it is started here, and
// what to change.
TEST_F(StartUp, RefusesTheModelItCannotRun) {
    const auto olderModel = [this](const QString& model) {
        return "Error: This tester hardware requires Orvalis !\r\nThe system parameter file " +
               root_.file("VEVUravized.dat") + " names model " + model +
               ", which Orvalis_MC does not drive. Start Orvalis on this data root (on the simulated "
               "instrument: ORVALIS_DATA_ROOT='" +
               root_.root() +
               "' bash scripts/run-older.sh), or start Orvalis_MC on a data root whose parameter file "
               "names model 9121 or 9221.";
    };
    struct Case {
        const char* model;
        QString message;
        const char* title;
        bool launched;
    };
    const Case cases[] = {
        {"9999", "Unknown tester model number stored in Sysparam.dat", "Conduvant Model Error", false},
        {"9100", olderModel("9100"), "Hardware-Software Incompatibility", true},
        {"9201", olderModel("9201"), "Hardware-Software Incompatibility", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        QFile::remove(root_.file("LogFiles/TestLog.txt"));
        SetParam("TesterModel", c.model);
        {
            ScriptedPrompt answers;
            answers.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbOKOnly, c.title);
            EXPECT_TRUE(Run());
        }
        EXPECT_EQ(QFileInfo::exists(root_.file("LogFiles/TestLog.txt")), c.launched);
        EXPECT_TRUE(calls_.calls.empty());
        NextRun();
    }
}

// Under --simulate the instrument is the parameter file's model unless Simulator.ini names
// one; a named model this program does not drive is refused before anything runs on it.
// (A run that fits ends where the operational warnings are declined.)
TEST_F(StartUp, TheSimulatedInstrumentIsTheParameterFilesModelUnlessSimulatorIniNamesOne) {
    ExpectSimulatedModels(
        {{"9221", "", 9221},
         {"9221", "[Instrument]\r\nModel=9121\r\n", 9121},
         {"9121", "[Instrument]\r\nModel=9100\r\n", 0},
         {"9221", "[Instrument]\r\nModel=9201\r\n", 0}},
        {"Orvalis_MC", "Orvalis", "bash scripts/run-older.sh", root_.file("Simulator.ini"),
         [this](const char* model) { SetParam("TesterModel", model); }, [this] { return Run(); },
         [this](bool refused) {
             if (refused) {
                 EXPECT_TRUE(calls_.calls.empty()) << "no window";
             }
             NextRun();
         }});
}

TEST_F(StartUp, ATooSmallScreenEndsAfterItsNotice) {
    modUtils::SetScreenMetricsProvider([] {
        modUtils::ScreenMetrics m;
        m.heightPx = m.physicalHeightPx = 767;
        return m;
    });
    prompt_.ExpectForm("frmSystemVideoModeWarning");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(calls_.calls.empty());
    EXPECT_TRUE(TestLogText().startsWith("Orvalis v1.0.0  Launched: "));
}

// A failure of start-up that can only end the program is its end before its window shows: the
// system ending the program while the window waits (a logout, a shutdown) ends it as the failure.
TEST_F(StartUp, AnEndRequestUnderAFatalWindowEndsAsTheFailure) {
    struct Case {
        const char* name;
        std::function<void(StartUp&)> make;
        const char* window;
        const char* reason;
    };
    const Case cases[] = {
        {"missing parameter file", [](StartUp& t) { QFile::remove(t.root_.file("VEVUravized.dat")); },
         "Missing Application File:", "Missing Application File:"},
        {"garbled parameter file", [](StartUp& t) { t.SetParam("Batch", "10/20"); },
         "Error in modFileUtils.ReadWriteSysFile: ",
         "Error in modFileUtils.ReadWriteSysFile: Subscript out of range"},
        {"screen too small",
         [](StartUp&) {
             modUtils::SetScreenMetricsProvider([] {
                 modUtils::ScreenMetrics m;
                 m.widthPx = m.physicalWidthPx = 1024;
                 m.heightPx = m.physicalHeightPx = 700;
                 return m;
             });
         },
         "frmSystemVideoModeWarning", "Screen too small"},
    };
    for (const Case& c : cases) {
        for (const int signal : FatalWindow::kEndRequests) {
            SCOPED_TRACE(std::string(c.name) + ", " + Signals::Name(signal));
            c.make(*this);
            if (QString::fromLatin1(c.window).startsWith("frm"))
                prompt_.ExpectForm(c.window);
            else
                prompt_.ExpectMsgBox(c.window);
            FatalWindow::ExpectTheEndOfTheFailure(prompt_, end_, signal, c.window, c.reason,
                                                  [this] { Run(); });
            EXPECT_TRUE(calls_.calls.empty());
            EXPECT_TRUE(prompt_.AllAnswered());
            NextRun();
            modUtils::SetScreenMetricsProvider(nullptr);
            QFile::remove(root_.file("VEVUravized.dat"));
            QFile::copy(QStringLiteral(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"),
                        root_.file("VEVUravized.dat"));
        }
    }
}

TEST_F(StartUp, ThePasswordDecidesTheOperationMode) {
    struct Case {
        const char* what;
        const char* password;  // in the parameter file
        QVariant entry;        // what the operation-mode window hands back
        bool wrongMessage;
        bool full;
    };
    const Case cases[] = {
        {"no password", "", QVariant(), false, true},
        {"right password", "Sesame42", QString("Sesame42"), false, true},
        {"wrong letter case", "Sesame42", QString("sesame42"), true, false},
        {"empty entry", "Sesame42", QString(""), true, false},
        {"limited operation or closed", "Sesame42", QVariant(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetParam("Password", c.password);
        SetParam("ChillerControl", "0");
        SetParam("ChillerDefaultTemp", "20");
        {
            ScriptedPrompt answers;
            if (*c.password) answers.ExpectForm("frmEnterPassword", c.entry);
            if (c.wrongMessage)
                answers.ExpectMsgBox("Tester in Limited Operation Mode", Vb::vbOK, Vb::vbOKOnly,
                                     "Incorrect Password");
            // Only full operation asks to restore the recommended chiller set point.
            ExpectFromWarningsToReady(answers, false, c.full ? 20 : 0, c.full);
            EXPECT_FALSE(Run()) << end_.lastReason.toStdString();
        }
        EXPECT_EQ(gbFullOperation, c.full);
        NextRun();
    }
}

TEST_F(StartUp, ABackupWithoutPasswordChosenInLimitedOperationStaysLimited) {
    SetParam("Password", "Sesame42");
    SetParam("ChillerControl", "0");
    const QByteArray mainFile = ReadBytes(root_.file("VEVUravized.dat"));
    WriteBytes(root_.file("VEVUravized1001.bak"), mainFile);
    QByteArray other = mainFile;
    other.replace("SerialNumber=1001", "SerialNumber=2002").replace("Password=Sesame42", "Password=");
    ASSERT_NE(other, mainFile);
    WriteBytes(root_.file("VEVUravized2002.bak"), other);

    prompt_.ExpectForm("frmEnterPassword", QVariant()).ExpectForm("frmSysparamBackup", QString("2002"));
    ExpectFromWarningsToReady(prompt_, false, 0, false);
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();

    EXPECT_EQ(SysParamText(kSp_SerialNumber), "2002");
    EXPECT_TRUE(SysParamText(kSp_Password).isEmpty());
    EXPECT_FALSE(gbFullOperation);
    EXPECT_EQ(ReadBytes(root_.file("VEVUravized.dat")), mainFile)
        << "limited operation writes no parameter file";
}

TEST_F(StartUp, TheStationNoticesComeBeforeTheLaunchRecord) {
    RemoveProgram("evince");
    RemoveProgram("soffice");
    QStringList launchedAt;  // each prompt, with whether the launch record was written
    prompt_.onPrompt = [&](const SeenPrompt& p) {
        launchedAt << p.text + (QFileInfo::exists(root_.file("LogFiles/TestLog.txt")) ? " after" : " before");
    };
    prompt_.ExpectForm("frmSystemAcrobatInstallPrompt").ExpectForm("frmSystemExcelInstallPrompt");
    // The operational warnings closed by the window's close box end the program.
    prompt_.ExpectForm("frmSystemWarnings", false);
    EXPECT_TRUE(Run());
    prompt_.onPrompt = nullptr;
    EXPECT_EQ(launchedAt, (QStringList{"frmSystemAcrobatInstallPrompt before",
                                       "frmSystemExcelInstallPrompt before", "frmSystemWarnings after"}));
    EXPECT_FALSE(gbPdfReader);
    EXPECT_TRUE(calls_.calls.empty());
}

TEST_F(StartUp, TheUpdateReminderComesNinetyDaysAfterTheLastCheck) {
    struct Case {
        const char* date;
        const char* status;
        bool reminded;
    };
    // The virtual clock's today is 01/05/2026.
    const Case cases[] = {
        {"10/07/2025", "True", true},
        {"10/08/2025", "True", false},
        {"no date", "True", true},
        {"10/07/2025", "False", false},
    };
    SetParam("ChillerControl", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.status);
        modIO::WriteIniValue(root_.file("Orvalis.ini"), "General", "UpdateDate", c.date);
        modIO::WriteIniValue(root_.file("Orvalis.ini"), "General", "UpdateStatus", c.status);
        {
            ScriptedPrompt answers;
            // The operator turns the reminder off.
            if (c.reminded) answers.ExpectForm("frmSystemSoftwareUpdate", false);
            ExpectFromWarningsToReady(answers);
            ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
            if (c.reminded) {
                ASSERT_FALSE(answers.Seen().empty());
                EXPECT_EQ(answers.Seen()[0].args.value("UpdateReminder"), QVariant(true));
            }
        }
        EXPECT_EQ(gsUpdateDate, c.reminded ? "01/05/2026" : c.date);
        EXPECT_FALSE(gbUpdateStatus && c.reminded);
        NextRun();
    }
}

TEST_F(StartUp, OnlyTheUpdateFilesOfEarlierRunsAreCleared) {
    const QStringList gone{"Orvalis214.zip", "Orvalis214.zip.sig", "Orvalis_Version.htm", "Setup.exe",
                           "Setup.inf"};
    const QStringList kept{"notes.txt", "Orvalis215.ZIP", "readme"};
    for (const QString& name : gone + kept) WriteBytes(root_.file("LiveUpdate/" + name), "x");
    SetParam("ChillerControl", "0");
    // The archive of another letter case is still offered; here it is declined.
    prompt_.ExpectForm("frmSystemSoftwareInstall", false);
    ExpectFromWarningsToReady(prompt_);
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    QStringList left = QDir(root_.file("LiveUpdate")).entryList(QDir::Files, QDir::Name);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(StartUp, AnInstallerThatCannotStartIsReportedAndTheProgramGoesOn) {
    SetParam("ChillerControl", "0");
    // Left by a download in this start-up; it holds no installer that could start.
    WriteBytes(root_.file("LiveUpdate/Orvalis215.ZIP"), "x");
    prompt_.ExpectForm("frmSystemSoftwareInstall", true)
        .ExpectMsgBox("The installer of the new Orvalis version could not be started: " +
                      root_.file("LiveUpdate/setup"));
    ExpectFromWarningsToReady(prompt_);
    ASSERT_FALSE(Run()) << end_.lastReason.toStdString();
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(StartUp, AnAcceptedUpdateWritesTheSettingsStartsItsInstallerAndEnds) {
    SetParam("ChillerControl", "0");
    WriteBytes(root_.file("LiveUpdate/Orvalis215.ZIP"), "x");
    QStringList started;
    modLiveUpdate::SetProcessStarter([&](const QString& program, const QString&) {
        started << program + (ReadBytes(root_.file("Orvalis.ini")).contains("UpdateStatus=")
                                  ? " after the settings"
                                  : "");
        return true;
    });
    prompt_.ExpectForm("frmSystemSoftwareInstall", true);
    EXPECT_TRUE(Run());
    modLiveUpdate::SetProcessStarter({});
    EXPECT_EQ(started, QStringList{root_.file("LiveUpdate/setup") + " after the settings"});
    EXPECT_EQ(end_.lastCode, 0);
}

}  // namespace
