// The system ends the older program while a test heats: the heater made safe, the test
// ended and logged, the files written, and nobody asked.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "core/settings_file.h"
#include "platform/end_signals.h"
#include "sequencer/termination.h"
#include "tests/older/older_test_rig.h"

namespace {

class OlderSystemEnd : public OlderTestRig {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        OlderTestRig::TearDown();
    }
};

TEST_F(OlderSystemEnd, AKillEndsAHeatingTestTheOrderedWay) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 2 && Sim::TheInstrument().Now().analogOut[0] > 1; }, 600));
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    QFile::remove(modIO::SettingsFilePath());
    QFile::remove(modFileUtils::SysFilePath());
    chiller_.SetFault(Sim::ChillerFault::NoReply);  // its switch-off would ask the operator

    const size_t asked = prompt_.Seen().size();
    modUtils::EndSessionOnSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_THROW(EndSignals::HandlePending(), ProgramEnded);

    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 0);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0);
    EXPECT_EQ(gTestState, -2);
    EXPECT_EQ(prompt_.Seen().size(), asked) << "nobody is there to answer";
    QStringList log;
    TextFile::ReadLines(gsLogPath + "TestLog.txt", log);
    const QString text = log.join('\n');
    const int ended = text.indexOf("Orvalis Session Ended by the System (SIGTERM)");
    ASSERT_GE(ended, 0);
    EXPECT_GT(text.indexOf("Ongoing Test Terminated"), ended);
    EXPECT_GT(text.indexOf("Session Terminated by User"), text.indexOf("Ongoing Test Terminated"));
    EXPECT_TRUE(QFileInfo(modIO::SettingsFilePath()).isFile());
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
}

}  // namespace
