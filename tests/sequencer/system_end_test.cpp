// The system ends the program while a test heats (kill, a logout, Ctrl+C): the heater made
// safe, the test ended and logged, the files written, the chiller off, and nobody asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "core/settings_file.h"
#include "platform/end_signals.h"
#include "sequencer/termination.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

class SystemEnd : public SimulatedTestRig, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        std::signal(GetParam(), SIG_DFL);  // as a program started in the foreground
    }
    void TearDown() override {
        EndSignals::StopWatching();
        SimulatedTestRig::TearDown();
    }
    // The index of the first test-log line holding `text`, or -1.
    int LogLine(const QString& text) const {
        const QStringList lines = TestLogLines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return -1;
    }
};

TEST_P(SystemEnd, EndsAHeatingTestTheOrderedWayWithoutAQuestion) {
    const int signal = GetParam();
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

    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(signal), 0);
    const size_t asked = prompt_.Seen().size();
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    EXPECT_EQ(calls_.Count("EndOrvalis"), 1) << "the session's end";
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(HeaterDrive(), 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    const int ended = LogLine(QStringLiteral("Orvalis Session Ended by the System (%1)")
                                  .arg(QString::fromLatin1(EndSignals::Name(signal))));
    const int testEnded = LogLine(QStringLiteral("Ongoing Test Terminated"));
    const int sessionEnded = LogLine(QStringLiteral("Orvalis Session Terminated by User"));
    ASSERT_GE(ended, 0);
    EXPECT_GT(testEnded, ended);
    EXPECT_GT(sessionEnded, testEnded);
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
}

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

INSTANTIATE_TEST_SUITE_P(Signals, SystemEnd, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(EndSignals::Name(info.param));
                         });

}  // namespace
