// The system ends the program while a test heats (kill, a logout, Ctrl+C, SIGUSR1, a CPU-time
// limit): the heater made safe, the test ended and logged, the files written, the chiller off,
// and nobody asked; in a heater calibration step the same, the end recorded in the error log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "core/settings_file.h"
#include "platform/end_signals.h"
#include "platform/signals.h"
#include "sequencer/termination.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/calibration_end_cases.h"
#include "tests/support/heater_step_cases.h"

namespace {

// The index of the first line holding `text`, or -1.
int LineWith(const QStringList& lines, const QString& text) {
    // A linear scan with case-sensitive contains; an empty list gives -1. Since the first match is
    // returned, the tests below compare these indexes to check the order of log lines.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

// The parameter is the POSIX signal number raised in each instance.
class SystemEnd : public SimulatedTestRig, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        std::signal(GetParam(), SIG_DFL);  // as a program started in the foreground
    }
    void TearDown() override {
        // Ends the watching that the test began with EndSessionOnSignals before the rig is torn
        // down.
        EndSignals::StopWatching();
        SimulatedTestRig::TearDown();
    }
    // The index of the first test-log line holding `text`, or -1.
    int LogLine(const QString& text) const { return LineWith(TestLogLines(), text); }
};

TEST_P(SystemEnd, EndsAHeatingTestTheOrderedWayWithoutAQuestion) {
    const int signal = GetParam();
    // Start a test, wait until gTestState is 2, then wait until the heater is driven above 1. The
    // asserts below stop the test if either wait ended without its condition.
    PressStart();
    TickUntil([] { return gTestState == 2; });
    TickUntil([] { return HeaterDrive() > 1; }, 120);
    ASSERT_EQ(gTestState, 2);
    ASSERT_TRUE(StageOn());
    ASSERT_GT(HeaterDrive(), 1);
    // The parameter file is written anew by the end; the settings file cannot be (a folder
    // in its place), which would be told to an operator, were one there.
    QFile::remove(modFileUtils::SysFilePath());
    QFile::remove(modIO::SettingsFilePath());
    ASSERT_TRUE(QDir().mkpath(modIO::SettingsFilePath()));

    // Raising only marks the signal as pending, and raise returns 0 on success. The end itself
    // happens in HandlePending, which must throw ProgramEnded. The count of prompts is taken
    // before it, so any question the end asked would show as growth.
    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(signal), 0);
    const size_t asked = prompt_.Seen().size();
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    EXPECT_EQ(calls_.Count("EndOrvalis"), 1) << "the session's end";
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(HeaterDrive(), 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    // The signal's name goes into the first record. Its index must be at least 0 before the order
    // checks, because a missing line gives -1, and any found line would then pass as later than
    // it.
    const int ended = LogLine(QStringLiteral("Orvalis Session Ended by the System (%1)")
                                  .arg(QString::fromLatin1(Signals::Name(signal))));
    const int testEnded = LogLine(QStringLiteral("Ongoing Test Terminated"));
    const int sessionEnded = LogLine(QStringLiteral("Orvalis Session Terminated by User"));
    ASSERT_GE(ended, 0);
    EXPECT_GT(testEnded, ended);
    EXPECT_GT(sessionEnded, testEnded);
    // The parameter file was removed before the signal, so finding it again shows the end wrote
    // it.
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
    EXPECT_FALSE(ReadBytes(gsLogPath + "ErrorLog.txt").contains("Ended by the System"))
        << "outside calibration the test log keeps the record";
}

// No test is started: with gbStartingUp set, the end must call end_ once with code 0. It must
// write no session line to the test log and create no settings file.
TEST_P(SystemEnd, DuringStartUpTheProgramJustEndsWithTheHeaterSafe) {
    gbStartingUp = true;
    QFile::remove(modIO::SettingsFilePath());
    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(GetParam()), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 0);
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(LogLine(QStringLiteral("Orvalis Session")), -1);
    EXPECT_FALSE(QFileInfo(modIO::SettingsFilePath()).exists()) << "nothing was read that could be written";
}

// Six signals, each instance named by Signals::Name of its number.
INSTANTIATE_TEST_SUITE_P(Signals, SystemEnd,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGALRM, SIGXCPU),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Signals::Name(info.param));
                         });

// The system ends the program while a heater calibration step heats.
using HeaterSteps::CalibrationEnd;
// Each entry holds the heater step, the signal and the exact error-log record. The trailing true
// marks the entries whose measured value is typed and entered before the signal; entries without
// it leave that field at its default.
const CalibrationEnd kCalibrationEnds[] = {
    {HeaterSteps::Step::Voltage, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater voltage step)"},
    {HeaterSteps::Step::Current, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater current step)"},
    {HeaterSteps::Step::Voltage, SIGHUP,
     "Orvalis Session Ended by the System (SIGHUP) during calibration (heater voltage step)"},
    {HeaterSteps::Step::Current, SIGINT,
     "Orvalis Session Ended by the System (SIGINT) during calibration (heater current step)"},
    {HeaterSteps::Step::Voltage, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater voltage step)", true},
    {HeaterSteps::Step::Current, SIGTERM,
     "Orvalis Session Ended by the System (SIGTERM) during calibration (heater current step)", true},
};

class SystemEndInCalibration : public CalibrationRig, public ::testing::WithParamInterface<CalibrationEnd> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        // If the calibration rig failed to set up, nothing further is set or used.
        if (HasFatalFailure()) return;
        std::signal(GetParam().signal, SIG_DFL);
        UseSecondModelLine();  // whose voltage step heats too
    }
    void TearDown() override {
        EndSignals::StopWatching();
        CalibrationRig::TearDown();
    }
};

// Enter the calibration tab, answer the clean-faces form with true and press the step's button.
// After three ticks the heater must be driven above 0.1 with every prompt answered.
TEST_P(SystemEndInCalibration, TheErrorLogKeepsTheRecordAndTheEndIsOrdered) {
    const CalibrationEnd& c = GetParam();
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(HeaterSteps::Button(c.step));
    for (int tick = 0; tick < 3; ++tick) Tick();
    ASSERT_TRUE(StageOn() && HeaterDrive() > 0.1) << "the step drives the heater";
    ASSERT_TRUE(prompt_.AllAnswered());
    // For an entry case, the true volts or amps are typed and the button is pressed again. The
    // state becomes -(button + 1), so button 2 gives -3, and the stage stays on until the step's
    // tick.
    if (c.atEntry) {
        const int button = HeaterSteps::Button(c.step);
        Type(button, c.step == HeaterSteps::Step::Voltage ? TrueVolts() : TrueAmps());
        Tab().SonicClickCalBtn_Click(button);
        ASSERT_EQ(gCalibState, -(button + 1)) << "the entry waits for the step's tick";
        ASSERT_TRUE(StageOn());
    }
    QFile::remove(modFileUtils::SysFilePath());
    QFile::remove(modIO::SettingsFilePath());

    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(c.signal), 0);
    const size_t asked = prompt_.Seen().size();
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    // The calibration end must go through end_ once for the reason "EndOrvalis" and leave
    // gCalibState at 10.
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastReason, "EndOrvalis") << "the session's end";
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(HeaterDrive(), 0);
    EXPECT_EQ(gCalibState, 10) << "the step ended as its own end ends it";
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    HeaterSteps::ExpectEndRecordedInTheErrorLog(c);
}

// Instances are named by HeaterSteps::CalibrationEndName.
INSTANTIATE_TEST_SUITE_P(HeaterSteps, SystemEndInCalibration, ::testing::ValuesIn(kCalibrationEnds),
                         HeaterSteps::CalibrationEndName);

}  // namespace
