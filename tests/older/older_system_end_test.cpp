// The system ends the older program while a test heats: the heater made safe, the test
// ended and logged, the files written, and nobody asked; in a heater calibration step the
// same, the end recorded in the error log.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "calibration/calibration_steps.h"
#include "core/settings_file.h"
#include "platform/end_signals.h"
#include "platform/signals.h"
#include "sequencer/termination.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/calibration_end_cases.h"
#include "tests/support/heater_step_cases.h"

namespace {

// Stops the end-signal watching before the rig is torn down, so the watching does not carry into
// the next test.
class OlderSystemEnd : public OlderTestRig {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        OlderTestRig::TearDown();
    }
};

TEST_F(OlderSystemEnd, AKillEndsAHeatingTestTheOrderedWay) {
    PressStart();
    // Runs, within a limit of 600, until the test reaches state 2 with the heater's analog output
    // above 1, so the end arrives while it heats.
    ASSERT_TRUE(RunUntil([] { return gTestState == 2 && Sim::TheInstrument().Now().analogOut[0] > 1; }, 600));
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    // Both files are removed first, so their presence afterwards shows that the end wrote them.
    QFile::remove(modIO::SettingsFilePath());
    QFile::remove(modFileUtils::SysFilePath());
    chiller_.SetFault(Sim::ChillerFault::NoReply);  // its switch-off would ask the operator

    // The number of prompts seen before the signal is kept, to show afterwards that the end added
    // none.
    const size_t asked = prompt_.Seen().size();
    modUtils::EndSessionOnSignals();
    // raise delivers SIGTERM to this process. The end itself happens inside HandlePending, which
    // must finish by throwing ProgramEnded.
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    // The program's end is recorded exactly once, with code 0.
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 0);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    QStringList log;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", log);
    const QString text = log.join('\n');
    // The log lines must come in this order: the system's end, then the test's termination, then
    // the session's termination.
    const int ended = text.indexOf("Orvalis Session Ended by the System (SIGTERM)");
    ASSERT_GE(ended, 0);
    EXPECT_GT(text.indexOf("Ongoing Test Terminated"), ended);
    EXPECT_GT(text.indexOf("Session Terminated by User"), text.indexOf("Ongoing Test Terminated"));
    EXPECT_TRUE(QFileInfo(modIO::SettingsFilePath()).isFile());
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
    EXPECT_FALSE(ReadBytes(gsLogPath + "ErrorLog.txt").contains("Ended by the System"))
        << "outside calibration the test log keeps the record";
}

// The system ends the older program while a heater calibration step heats.
using HeaterSteps::CalibrationEnd;
// Each case pairs a heater step with a signal and the exact error-log text expected. The current
// step is tried with both SIGTERM and SIGHUP.
const CalibrationEnd kCalibrationEnds[] = {
    {HeaterSteps::Step::Voltage, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater voltage step)"},
    {HeaterSteps::Step::Current, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater current step)"},
    {HeaterSteps::Step::Current, SIGHUP,
     "Orvalis Session Ended by the System (SIGHUP) during calibration (heater current step)"},
};

// The model is set in the constructor, which runs before SetUp builds the rig on it.
class OlderSystemEndInCalibration : public OlderSystemEnd,
                                    public testing::WithParamInterface<CalibrationEnd> {
  protected:
    // The second model line's head, which heats in the voltage step too.
    OlderSystemEndInCalibration() { model_ = 9201; }
    void SetUp() override {
        OlderSystemEnd::SetUp();
        if (HasFatalFailure()) return;
        // Each case starts with its signal at the default action, whatever an earlier test
        // installed for it, before calibration is installed.
        std::signal(GetParam().signal, SIG_DFL);
        InstallCalibration();
    }
    void TearDown() override {
        // The calibration services are cleared before the rig's own teardown.
        SetCalibrationServices(nullptr);
        OlderSystemEnd::TearDown();
    }
};

TEST_P(OlderSystemEndInCalibration, TheErrorLogKeepsTheRecordAndTheEndIsOrdered) {
    const CalibrationEnd& c = GetParam();
    window_.SetTab(kTabCalibration);
    ASSERT_TRUE(gbCalib);
    // The condition is never true, so this just lets the program run through its limit of 2 after
    // the tab change.
    RunUntil([] { return false; }, 2);
    // The clean-test-faces form is scripted to be answered true before the step's button is
    // pressed.
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    window_.Calibration().SonicClickCalBtn_Click(HeaterSteps::Button(c.step));
    ASSERT_TRUE(RunUntil(
        [] { return Sim::TheInstrument().Now().stageOn && Sim::TheInstrument().Now().analogOut[0] > 0.1; },
        10))
        << "the step drives the heater";
    ASSERT_TRUE(prompt_.AllAnswered());
    QFile::remove(modIO::SettingsFilePath());
    QFile::remove(modFileUtils::SysFilePath());
    chiller_.SetFault(Sim::ChillerFault::NoReply);  // its switch-off would ask the operator

    const size_t asked = prompt_.Seen().size();
    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(c.signal), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastReason, "EndOrvalis") << "the session's end";
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0);
    // Calibration state 10 is the state the step's own end leaves.
    EXPECT_EQ(gCalibState, 10) << "the step ended as its own end ends it";
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    // Its record names the data folder before the time.
    HeaterSteps::ExpectEndRecordedInTheErrorLog(c, " " + gsDataFolder);
}

// CalibrationEndName names each case in the test list.
INSTANTIATE_TEST_SUITE_P(HeaterSteps, OlderSystemEndInCalibration, testing::ValuesIn(kCalibrationEnds),
                         HeaterSteps::CalibrationEndName);

}  // namespace
