/*
 * Tests of ending a running test and ending the whole session on the HeaterRig fixture. Each test
 * sets up the simulated instrument and globals, calls modUtils::TerminateTest or
 * modUtils::TerminateSession, and then checks the globals, the simulated outputs, the window log
 * and the records in TestLog.txt. Failures are injected through CbwFaults before the call under
 * test. Prompt callbacks record what the outputs were at the moment a message was shown.
 */
#include "sequencer/termination.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/settings_file.h"
#include "core/sound.h"
#include "core/sysparam_backups.h"
#include "core/system_file.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "sequencer/heater_power.h"
#include "tests/sequencer/heater_rig.h"

using Termination = HeaterRig;

TEST_F(Termination, TerminateTestReturnsToReadyAndLeavesTheStageOn) {
    struct Case {
        bool quiet;
        int terminatedRecords;
    };
    // The first case expects one new "Ongoing Test Terminated" record. The quiet case expects
    // none, but the state record is still written.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.quiet ? "quiet" : "not quiet");
        RunningTestWithStageOn(2);
        gbPCMBaking = true;
        gPowerCmd = 150;
        modUtils::SetHeatersLine(true, false);
        modUtils::StatusLamp(false);
        float amps = 2.0f;
        // Drives channel 0 at 2 A, so the near-zero check afterwards shows that TerminateTest set
        // the drive to zero rather than finding it already at zero.
        modUtils::WriteAnalogCommand(amps, 0);
        ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 0.5);
        window.log().Clear();
        // Counted before the call, so only the records written by this TerminateTest are compared.
        const int terminatedBefore = TestLogLines("Ongoing Test Terminated: ").size();

        modUtils::TerminateTest(c.quiet);

        EXPECT_EQ(gTestState, -2);
        EXPECT_FALSE(gbPCMBaking);
        EXPECT_EQ(gCurrentCmd, 0.0f);
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.01);
        EXPECT_FALSE(Level(Sim::kHeatersLine));
        EXPECT_FALSE(Level(Sim::kLamp));
        // The stage itself is left for the next ready tick.
        EXPECT_TRUE(Level(Sim::kStageB));
        EXPECT_TRUE(gbHeaterPower);
        EXPECT_EQ(window.log().Count("StopButtSetup"), 1);

        // The state record, then (unless quiet) the termination record.
        const QStringList log = LogLines("TestLog.txt");
        // Returns the index of the last log line containing text, or -1 if there is none.
        // Comparing two such indices checks the order of the records.
        const auto lastLine = [&log](const QString& text) {
            for (int i = log.size() - 1; i >= 0; --i)
                if (log[i].contains(text)) return i;
            return -1;
        };
        const int stateAt = lastLine("TerminateTest: Teststate changed from  2 to -2");
        ASSERT_GE(stateAt, 0) << log.join("\n").toStdString();
        EXPECT_EQ(TestLogLines("Ongoing Test Terminated: ").size() - terminatedBefore, c.terminatedRecords);
        if (c.terminatedRecords > 0) {
            // When it is written, the termination record must come after the state change record.
            EXPECT_GT(lastLine("Ongoing Test Terminated: "), stateAt);
        }

        // Powers the heater off and deletes the log, so the next case starts from the same state.
        modUtils::HeaterPowerOnOff(false);
        QFile::remove(gsLogPath + "TestLog.txt");
    }
}

// A fault's end leaves the test to be ended again by the tick: one end, one record. A test
// started before the tick came ends with its own record.
TEST_F(Termination, AFaultsEndIsRecordedOnce) {
    struct Case {
        const char* name;
        bool newTestBetween;
        int records;
    };
    // In the second case a new test starts between the fault and the tick. TerminateTest then ends
    // that test with its own record, giving two records in all instead of one.
    for (const Case c : {Case{"ended again by the tick", false, 1}, Case{"a new test ended", true, 2}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(gsLogPath + "TestLog.txt");
        RunningTestWithStageOn(2);
        // Whichever call writes it, the first case must end with exactly one termination record.
        modUtils::EndTestPending();
        ASSERT_TRUE(gbTerminatePending);
        if (c.newTestBetween) {
            gbTerminatePending = false;  // as a start clears it
            RunningTestWithStageOn(2);
            gbTerminatePending = true;  // as the wait window's Abort asks
        }
        modUtils::TerminateTest(false);
        EXPECT_EQ(TestLogLines("Ongoing Test Terminated: ").size(), c.records);
        modUtils::HeaterPowerOnOff(false);
    }
}

TEST_F(Termination, TerminateTestInAMacroTestReappliesTheContactPressure) {
    RunningTestWithStageOn(2);
    gbMacroTest = true;
    // A contact pressure of 50 gives analogOut[1] a value to change to, so the inequality shows
    // that the pressure was written again.
    window.controls.SetText(MainCtl::ContactPress, "50");
    const double before = Sim::TheInstrument().Now().analogOut[1];
    modUtils::TerminateTest(true);
    EXPECT_NE(Sim::TheInstrument().Now().analogOut[1], before);
}

// An output that fails while a test is being ended: the test still ends, as safe as the
// outputs that answer allow, and the failure is passed on to the caller once it has; here
// each failure is one the program cannot run past, so the program ends with the heater safe.
struct WayOutFailure {
    const char* name;
    // The board call that is made to fail once.
    CbwCall call;
    // The channel the failure applies to; -1 is used for the conversion call.
    int channel;
    QString message;  // shown before the program ends; empty: none
    // Whether the analog drive can still be checked against zero after the failure.
    bool driveAnswers;
};
void PrintTo(const WayOutFailure& f, std::ostream* os) { *os << f.name; }

// The first case fails a digital output and expects a message. The second fails the drive's unit
// conversion, shows no message, and leaves the drive unchecked.
const WayOutFailure kWayOutFailures[] = {
    {"HeaterEnableComplement", CbwCall::DBitOut, 7, "Error from cbDBitOut-2, SetDoutLine", true},
    {"DriveConversion", CbwCall::FromEngUnits, -1, QString(), false},
};

class TerminationFailure : public HeaterRig, public testing::WithParamInterface<WayOutFailure> {
  protected:
    ScopedCbwFaults faults_;
};

TEST_P(TerminationFailure, StillEndsTheTestAndIsPassedOn) {
    const WayOutFailure& c = GetParam();
    RunningTestWithStageOn(2);
    gPowerCmd = 150;
    modUtils::SetHeatersLine(true, false);
    modUtils::StatusLamp(false);
    float amps = 2.0f;
    modUtils::WriteAnalogCommand(amps, 0);
    ASSERT_TRUE(Level(Sim::kHeatersLine));
    ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 0.5);

    // Arms a single DEVNOTRESPONDING failure of c.call on c.channel. It is armed after setup, so
    // only TerminateTest meets it.
    CbwFaults::FailNext(c.call, DEVNOTRESPONDING, -1, -1, 0, c.channel);
    bool safeAtMessage = false;
    // Records whether the stage and heaters line were already off when the message appeared,
    // showing the outputs are made safe before the program waits on the operator.
    operatorPrompt.onPrompt = [&safeAtMessage](const SeenPrompt&) {
        safeAtMessage = !Level(Sim::kStageB) && !Level(Sim::kHeatersLine);
    };
    if (!c.message.isEmpty()) operatorPrompt.ExpectMsgBox(c.message);
    // ProgramEnded must reach the caller. end_.calls below checks that the program was ended
    // exactly once.
    EXPECT_THROW(modUtils::TerminateTest(false), ProgramEnded) << "the failure was not passed on";
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    if (!c.message.isEmpty()) {
        EXPECT_TRUE(safeAtMessage);
    }
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(gTestState, -2);
    EXPECT_FALSE(gbPCMBaking);
    EXPECT_EQ(gCurrentCmd, 0.0f);
    EXPECT_FALSE(Level(Sim::kHeatersLine));
    EXPECT_FALSE(Level(Sim::kLamp));
    // Unlike a plain termination, this failure path also switches the stage off.
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    if (c.driveAnswers) {
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.01);
    }
    // The state change is recorded once even though an output failed.
    EXPECT_EQ(TestLogLines("TerminateTest: Teststate changed from  2 to -2").size(), 1);
}

// Names each instance after its failure's name field.
INSTANTIATE_TEST_SUITE_P(Outputs, TerminationFailure, testing::ValuesIn(kWayOutFailures),
                         [](const testing::TestParamInfo<WayOutFailure>& info) { return info.param.name; });

class Shutdown : public HeaterRig {
  protected:
    void SetUp() override {
        HeaterRig::SetUp();
        gbFullOperation = true;
        SysParams[kSp_SerialNumber] = 4711.0;
        gSerialNumber = 4711;
        // The padded text lets WritesTheFilesSwitchesTheChillerOffAndEnds check that the saved
        // baseline name is trimmed to "Stack 7".
        window.controls.ListAddItem(MainCtl::BaseLineCombo, "  Stack 7  ");
        window.controls.SetText(MainCtl::BaseLineCombo, "  Stack 7  ");
        gChillerSetPt = 18;
        ASSERT_TRUE(modChiller::SwitchChiller(true));
        ASSERT_TRUE(chiller_->Now().on);
        // The test is already at state -2, so the shutdown starts from an ended test with the
        // stage and heaters line still on.
        RunningTestWithStageOn(-2);
        modUtils::SetHeatersLine(true, true);
    }

    // Runs the shutdown, which must end the program.
    void RunShutdown() {
        // The shutdown must throw ProgramEnded and log EndOrvalis exactly once.
        EXPECT_THROW(modUtils::TerminateSession(), ProgramEnded);
        EXPECT_EQ(window.log().Count("EndOrvalis"), 1);
    }

    void ExpectHeaterOffAndChillerOff() {
        EXPECT_FALSE(Level(Sim::kStageA));
        EXPECT_FALSE(Level(Sim::kStageB));
        EXPECT_FALSE(Level(Sim::kHeatersLine));
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_FALSE(gbHeaterPower);
        EXPECT_FALSE(chiller_->Now().on);
        EXPECT_EQ(TestLogLines("Orvalis Session Terminated by User").size(), 1);
    }
};

TEST_F(Shutdown, WritesTheFilesSwitchesTheChillerOffAndEnds) {
    RunShutdown();
    ExpectHeaterOffAndChillerOff();
    EXPECT_EQ(gsBaseLineFile, "Stack 7");
    EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "BaseLineFile"), "Stack 7");
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
    EXPECT_TRUE(QFileInfo(modFileUtils::BackupFileName(false)).isFile());
    // The shutdown leaves the contact pressure control at "10".
    EXPECT_EQ(window.controls.Text(MainCtl::ContactPress), "10");
}

TEST_F(Shutdown, AFailedSettingsWriteStillEndsWithTheHeaterOff) {
    // A folder where the settings file belongs: the write is refused and reported.
    ASSERT_TRUE(QDir().mkpath(modIO::SettingsFilePath()));
    operatorPrompt.ExpectMsgBox("Could not save");
    bool heaterOnDuringMessage = true;
    operatorPrompt.onPrompt = [&heaterOnDuringMessage](const SeenPrompt&) {
        // Remains false only if both the stage and the heaters line are already off when the save
        // failure is reported.
        heaterOnDuringMessage = Level(Sim::kStageB) || Level(Sim::kHeatersLine);
    };
    RunShutdown();
    EXPECT_FALSE(heaterOnDuringMessage);
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    ExpectHeaterOffAndChillerOff();
    EXPECT_TRUE(QFileInfo(modFileUtils::SysFilePath()).isFile());
}

TEST_F(Shutdown, ARefusedHeaterSwitchOffIsMadeGoodBeforeTheChillerGoesOff) {
    // The board refuses the first write (line 4, the stage's hold line) once.
    float amps = 2.0f;
    // Puts a nonzero drive on channel 0, so the final check shows that the shutdown zeroed it
    // despite the refused write.
    modUtils::WriteAnalogCommand(amps, 0);
    CbwFaults::FailNext(CbwCall::DBitOut, 1, 1);
    operatorPrompt.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
    RunShutdown();
    EXPECT_TRUE(operatorPrompt.AllAnswered());
    ExpectHeaterOffAndChillerOff();
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.01);
}

// The session ends with its sound: after the last record of the test log, before the
// window ends the program.
TEST_F(Shutdown, PlaysTheShutdownSoundLast) {
    QDir().mkpath(gsAppPath + "Sounds");
    // A file must exist at the sound's path for the injected player to be asked to play it.
    WriteBytes(gsAppPath + "Sounds/Shutdown.wav", "RIFF");
    QStringList played;
    bool loggedBefore = false;
    int endsBefore = -1;
    modSound::SetSoundPlayer([&](const QString& path) {
        played << QFileInfo(path).fileName();
        // At play time, the session record must already be in the test log, and EndOrvalis must
        // not yet be logged.
        loggedBefore = TestLogLines("Orvalis Session Terminated by User").size() == 1;
        endsBefore = window.log().Count("EndOrvalis");
    });
    RunShutdown();
    // Removes the injected player, so later tests do not call into this test's captured locals.
    modSound::SetSoundPlayer(nullptr);
    EXPECT_EQ(played, QStringList{"Shutdown.wav"});
    EXPECT_TRUE(loggedBefore);
    EXPECT_EQ(endsBefore, 0);
}
