// The older models' acquisition cycle on the simulated module and the virtual clock: the
// module search, the buffer-done cycle and its pacing, demo mode, and the failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/test_log.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/tick_mark.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/sequencer_globals.h"
#include "tests/older/older_test_env.h"

namespace {

class OlderCycle : public OlderDasTest {
  protected:
    void TearDown() override {
        modFileUtils::SetTestLogValuesSource(nullptr);
        ResetChillerControl();
        OlderDasTest::TearDown();
    }
    // The sequencer wired in as the program wires it: a board fault ends the running test.
    static void WireSequencer() {
        InstallSequencer([] { return true; });
    }
    // Counts the processing runs and notes when each began, on the program's clock.
    void RecordProcessing(qint64 workMs = 0) {
        modDasCalls::SetReadSetProcessor([this, workMs] {
            runsAtMs_.push_back(clock().MonotonicMs());
            means_ = {gReadSet.ChannelMean(3), gReadSet.ChannelMean(7)};
            scans_ = gReadSet.Scans();
            clock().Advance(workMs);
        });
    }
    std::vector<qint64> runsAtMs_;
    std::pair<float, float> means_;
    int scans_ = -1;
};

TEST_F(OlderCycle, TheModuleSearchTakesOnlyTheModuleItIsMadeFor) {
    struct Case {
        QStringList boards;
        bool ready;
    };
    const Case cases[] = {
        {{"DT9804"}, true},
        {{"DT9816", "DT9804-EC-I"}, true},  // the first name that begins "DT9804"
        {{}, false},                        // nothing listed
        {{"DT9816"}, false},                // another model is never driven
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boards.join(',').toStdString());
        StartModule(OlderInstrument::Model9100(), false);
        Sim::TheSimulatedDtModule().SetBoardNames(c.boards);
        ScriptedPrompt answers;
        if (!c.ready)
            answers.ExpectMsgBox(
                "Conduvant Hardware not found. Check USB Connection!\r\nDo you want to run Demo Mode?",
                Vb::vbYes, Vb::vbYesNo | Vb::vbCritical, QString());
        modDasCalls::InitializeDAS();
        EXPECT_TRUE(answers.AllAnswered());
        EXPECT_EQ(modDasCalls::DasReady(), c.ready);
        EXPECT_EQ(gbDemoMode, !c.ready);
        modDasCalls::ResetDasState();
        gbDemoMode = false;
        instrument_.reset();
    }
}

TEST_F(OlderCycle, NoToTheDemoOfferEndsTheProgram) {
    StartModule(OlderInstrument::Model9100(), false);
    Sim::TheSimulatedDtModule().SetBoardNames({});
    prompt_.ExpectMsgBox("Do you want to run Demo Mode?", Vb::vbNo);
    EXPECT_THROW(modDasCalls::InitializeDAS(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_FALSE(gbDemoMode);
}

// A module that cannot be configured (here: its buffer refused) ends the program after
// naming the error's number.
TEST_F(OlderCycle, AModuleThatCannotBeConfiguredEndsTheProgram) {
    StartModule(OlderInstrument::Model9100(), false);
    Dt::TheFaults().allocBuffer = Dt::kErrNoMemory;
    // The library's errors are numbered from 80040000 hex.
    const QString text = QStringLiteral("Board/Subsystem not available. \r\nError # -2147221496 @ line ");
    prompt_.ExpectMsgBox(text, Vb::vbOK, Vb::vbExclamation, QString());
    EXPECT_THROW(modDasCalls::InitializeDAS(), ProgramEnded);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_FALSE(prompt_.Seen().empty());
    EXPECT_EQ(prompt_.Seen().back().text.toStdString(), text.toStdString());
    EXPECT_EQ(end_.calls, 1);
    EXPECT_FALSE(modDasCalls::DasReady());
    EXPECT_FALSE(gbDemoMode);
}

// A start the module refuses is reported, unless it says it is already running; either
// way the acquisition is reset and not started again.
TEST_F(OlderCycle, AFailedStartIsReportedUnlessTheSubsystemIsAlreadyRunning) {
    struct Case {
        int error;
        const char* text;  // nullptr: nothing shown
    };
    const Case cases[] = {{Dt::kErrRunning, nullptr}, {Dt::kErrNoBuffers, "No buffers on the ready queue"}};
    StartModule();
    for (const Case& c : cases) {
        SCOPED_TRACE(Dt::ErrorText(c.error).toStdString());
        ScriptedPrompt prompt;
        if (c.text) prompt.ExpectMsgBox(c.text, Vb::vbOK, Vb::vbExclamation, "Error in StartADReads");
        Dt::TheFaults().start = c.error;
        modDasCalls::StartADReads();
        ASSERT_TRUE(prompt.AllAnswered());
        ASSERT_EQ(prompt.Seen().size(), c.text ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(prompt.Seen()[0].text.toStdString(), c.text);
        }
        EXPECT_FALSE(TheDtControls().AD.Running());
        EXPECT_EQ(end_.calls, 0);
    }
}

TEST_F(OlderCycle, EachBufferIsProcessedAndTheTestCycleIsPacedToOneSecond) {
    StartModule();
    RecordProcessing(200);
    modDasCalls::StartADReads();
    Run(6000);
    ASSERT_GE(runsAtMs_.size(), 5u);
    // The first buffer is complete 0.525 s after the start; from the second tick on each
    // restart waits for one second after the one before it.
    EXPECT_NEAR(runsAtMs_[0], 525, 10);
    EXPECT_NEAR(runsAtMs_[1] - runsAtMs_[0], 725, 20) << "the first restart has no stamp to wait for";
    for (size_t i = 2; i < runsAtMs_.size(); ++i)
        EXPECT_NEAR(runsAtMs_[i] - runsAtMs_[i - 1], 1000, 20) << "tick " << i;
    // The read set holds 600 scans of the instrument's channels.
    EXPECT_EQ(scans_, 600);
    const double tc1Volts = Sim::TheInstrument().ChannelVolts(3);
    EXPECT_NEAR(means_.first, tc1Volts, 0.002);
    EXPECT_NEAR(means_.second, Sim::TheInstrument().ChannelVolts(7), 0.002);
}

// The wait for the next second lies outside the tick: a tick lasts its processing, and what the
// operator does between two ticks never lands in the middle of one.
TEST_F(OlderCycle, TheCycleWaitsForItsPaceOutsideTheTick) {
    StartModule();
    RecordProcessing(200);
    qint64 longest = 0;
    clock().AddListener([this, &longest](qint64) {
        if (const std::optional<Moment> started = TickMark::Started())
            longest = std::max(longest, clock().MonotonicMs() - started->programMs);
    });
    modDasCalls::StartADReads();
    Run(6000);
    ASSERT_GE(runsAtMs_.size(), 5u);
    EXPECT_LE(longest, 250) << "the tick waited for the next second inside itself";
}

TEST_F(OlderCycle, CalibrationTicksFollowEachOtherAsFastAsAcquisitionAndProcessingAllow) {
    StartModule();
    gbCalib = true;
    RecordProcessing(200);
    modDasCalls::StartADReads();
    Run(4000);
    ASSERT_GE(runsAtMs_.size(), 4u);
    for (size_t i = 1; i < runsAtMs_.size(); ++i)
        EXPECT_NEAR(runsAtMs_[i] - runsAtMs_[i - 1], 725, 20) << "0.525 s of buffer plus 0.2 s of processing";
}

TEST_F(OlderCycle, AStartInsideATickIsNotProcessedInsideIt) {
    StartModule();
    int nested = 0;
    bool inside = false;
    modDasCalls::SetReadSetProcessor([&] {
        if (inside) ++nested;
        inside = true;
        // A dialog of the processing stops and starts acquisition around itself.
        modDasCalls::StopADReads();
        modDasCalls::StartADReads();
        Run(800);
        inside = false;
    });
    modDasCalls::StartADReads();
    Run(4000);
    EXPECT_EQ(nested, 0);
}

TEST_F(OlderCycle, DemoModeDispatchesOnceASecondWithoutReadings) {
    StartModule(OlderInstrument::Model9100(), false);
    gbDemoMode = true;
    RecordProcessing();
    modDasCalls::StartADReads();
    modDasCalls::StartADReads();  // a second start makes no second cycle
    Run(3500);
    modDasCalls::StartADReads();
    Run(1500);
    ASSERT_EQ(runsAtMs_.size(), 5u);
    for (size_t i = 1; i < runsAtMs_.size(); ++i) EXPECT_NEAR(runsAtMs_[i] - runsAtMs_[i - 1], 1000, 20);
    EXPECT_EQ(scans_, 0) << "an empty read set";
}

TEST_F(OlderCycle, ABufferErrorIsReportedSwitchesTheHeaterOffAndAbortsTheTest) {
    StartModule();
    WireSequencer();
    int runs = 0;
    modDasCalls::SetReadSetProcessor([&runs] { ++runs; });
    // A running test with the heater power stage on and the heater driven.
    modDasCalls::SetDoutLine(0, true);
    modDasCalls::SetDoutLine(1, true);
    modDasCalls::SetDoutLine(0, false);
    modDasCalls::SetDoutLine(3, true);
    modDasCalls::WriteAnalogLine(0, 3.0f);
    gTestState = 3;
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    Dt::TheFaults().inputToVolts = Dt::kErrBadArgument;
    prompt_.ExpectMsgBox("Program error in BufferDone: " + Dt::ErrorText(Dt::kErrBadArgument));
    prompt_.onPrompt = [](const SeenPrompt&) {
        // The heater is off while the message waits.
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0.0);
    };
    modDasCalls::StartADReads();
    Run(3000);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gTestState, -2) << "the test is aborted";
    EXPECT_FALSE(gbHeatersOn);
    EXPECT_EQ(end_.calls, 0) << "the program goes on";
    EXPECT_FALSE(TheDtControls().AD.Running()) << "acquisition waits for the next start";
}

// Each error event of the module has stopped the acquisition: the operator is told, the
// heater is off while the message waits, and the test is aborted.
TEST_F(OlderCycle, AnErrorEventOfTheModuleIsReportedSwitchesTheHeaterOffAndAbortsTheTest) {
    struct Case {
        int event;
        const char* text;
        const char* title;
        bool stopRequest;  // the Stop button's click comes first
    };
    const Case cases[] = {
        {Dt::kRateTooFast, "Acquisition stopped, rate too fast for current options", "Error", false},
        {Dt::kTriggerError, "ADC trigger error, acquisition stopped", "DAS Error", true},
        {Dt::kOverrun, "ADC overrun error, acquisition stopped", "Error", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StartModule();
        WireSequencer();
        int runs = 0;
        modDasCalls::SetReadSetProcessor([&runs] { ++runs; });
        modDasCalls::SetDoutLine(0, true);
        modDasCalls::SetDoutLine(1, true);
        modDasCalls::SetDoutLine(0, false);
        modDasCalls::SetDoutLine(3, true);
        modDasCalls::WriteAnalogLine(0, 3.0f);
        gTestState = 3;
        gbStopRequest = false;
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
        ScriptedPrompt prompt;
        prompt.ExpectMsgBox(c.text, Vb::vbOK, Vb::vbExclamation, c.title);
        prompt.onPrompt = [&c](const SeenPrompt&) {
            EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
            EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0.0);
            EXPECT_EQ(gbStopRequest, c.stopRequest);
        };
        Sim::TheSimulatedDtModule().InjectErrorEvent(c.event);
        modDasCalls::StartADReads();
        Run(3000);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(runs, 0) << "no buffer was filled";
        EXPECT_EQ(gTestState, -2) << "the test is aborted";
        EXPECT_FALSE(gbHeatersOn);
        EXPECT_EQ(end_.calls, 0) << "the program goes on";
        EXPECT_FALSE(TheDtControls().AD.Running()) << "acquisition waits for the next start";
        EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(c.text));

        // The next start takes the cycle up again.
        modDasCalls::StartADReads();
        Run(1000);
        EXPECT_EQ(runs, 1);
        modDasCalls::ResetDasState();
        instrument_.reset();
    }
}

TEST_F(OlderCycle, AnEventWithoutAFilledBufferIsReportedAndProcessesNothing) {
    StartModule();
    int runs = 0;
    modDasCalls::SetReadSetProcessor([&runs] { ++runs; });
    prompt_.ExpectMsgBox("Null buffer handle in AD queue");
    modDasCalls::BufferDone();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(runs, 0);
}

}  // namespace
