// The data-acquisition layer's start-up and read cycle on the boards.
#include <QCoreApplication>
#include <cmath>

#include "instrument/daq/acquisition_timer.h"
#include "platform/tick_mark.h"
#include "tests/instrument/das_boards.h"

using namespace modDasCalls;

namespace {

// The volts on a channel of the simulated instrument, without noise.
double Volts(int channel) { return Sim::TheInstrument().ChannelVolts(channel); }

}  // namespace

// Every DasBoards test of this program runs on the simulated boards and on the uldaq
// backend over them.
INSTANTIATE_TEST_SUITE_P(Backends, DasBoards, testing::Values(BoardBackend::Simulated, BoardBackend::Uldaq),
                         [](const testing::TestParamInfo<BoardBackend>& info) {
                             return BackendName(info.param);
                         });

// A previous run left the heater on and the door locked; start-up finds the boards and
// leaves the instrument safe and ready: outputs off, inputs reading the instrument, the
// door unlocked.
TEST_P(DasBoards, StartUpLeavesTheInstrumentSafeAndReady) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    StartBoards(Sim::Config(), false);
    for (int line = 3; line <= 7; ++line) ASSERT_EQ(cbDConfigBit(0, AUXPORT, line, DIGITALOUT), NOERRORS);
    for (int line : {3, 4, 5, 6}) ASSERT_EQ(cbDBitOut(0, AUXPORT, line, 1), NOERRORS);
    ASSERT_EQ(cbDConfigPort(1, FIRSTPORTA, DIGITALOUT), NOERRORS);
    for (auto [bit, level] : {std::pair{0, 1}, {1, 0}, {1, 1}, {0, 0}})
        ASSERT_EQ(cbDBitOut(1, FIRSTPORTA, bit, level), NOERRORS);
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    ASSERT_TRUE(Sim::TheInstrument().Now().doorLocked);

    InitializeDAS();

    EXPECT_TRUE(DasReady());
    EXPECT_EQ(gDasBoard, 0);
    EXPECT_EQ(gDio24Board, 1);
    EXPECT_TRUE(gbDio24Present);
    EXPECT_EQ(gWinBuf.size, 4210);
    Sim::Instrument& sim = Sim::TheInstrument();
    for (int line = 3; line <= 6; ++line) EXPECT_FALSE(sim.AuxLineLevel(line)) << line;
    EXPECT_TRUE(sim.AuxLineLevel(7)) << "the heater enable's complement";
    EXPECT_FALSE(sim.Now().stageOn);
    EXPECT_FALSE(gbHeatersOn);
    EXPECT_FALSE(sim.Now().doorLocked);
    int settleNs = 0;
    ASSERT_EQ(cbGetConfig(BOARDINFO, 0, 0, BIADCSETTLETIME, &settleNs), NOERRORS);
    EXPECT_EQ(settleNs, 1000) << "1 µs";
    // Lines 0 to 2 are inputs: they follow the instrument.
    EXPECT_FALSE(DinLineState(2));
    sim.SetCoolantFlowing(false);
    EXPECT_TRUE(DinLineState(2));
    EXPECT_TRUE(EnclosureLatched());
}

TEST_P(DasBoards, BoardSearchTakesTheFirstMainBoardAndGoesOnWithoutTheDoorBoard) {
    Sim::Config config;
    config.instrument.mainBoard = 3;  // a USB-DIO24 under 1 is asked first and passed over
    config.instrument.dio24Board = -1;
    SysParams[kSp_EnclosureSensor] = 1.0;
    StartBoards(config, false);
    InitializeDAS();

    EXPECT_EQ(gDasBoard, 3);
    EXPECT_FALSE(gbDio24Present);  // no 24-line board: silent
    EXPECT_TRUE(DasReady());
    EXPECT_TRUE(SetEnclosureLock(true));  // does nothing without the board
    EXPECT_TRUE(Writes("cbDBitOut 1").isEmpty());
}

TEST_P(DasBoards, WithoutABoardTheProgramEndsAfterTheUsbLinkMessage) {
    // The simulated instrument is off: no board answers under any number.
    prompt_.ExpectMsgBox(
        "Conduvant USB connection is not initialized.\r\nCheck USB connection to Conduvant and run InstaCal.",
        Vb::vbOK, Vb::vbOKOnly, "USB Link Error");
    EXPECT_THROW(InitializeDAS(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::GetBoardName), 11);
    EXPECT_FALSE(DasReady());
}

// Block length by calibration state: 2400 scans only while the thermocouple
// calibration reads its points.
TEST_P(DasBoards, BlockLengthFollowsTheThermocoupleCalibrationStep) {
    struct Case {
        bool calib;
        short tcCalStep;
        int scans;
    };
    const Case cases[] = {{false, 0, 600}, {false, 1, 600}, {true, 0, 600},
                          {true, 1, 2400}, {true, 2, 2400}, {true, 3, 600}};
    StartBoards();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "calib " << c.calib << " step " << c.tcCalStep);
        gbCalib = c.calib;
        gTcCalStep = c.tcCalStep;
        CbwFaults::Clear();
        const qint64 before = clock().MonotonicMs();
        StartADReads();
        EXPECT_EQ(gReadSet.Scans(), c.scans);
        // The block takes its scans at 1143 scans per second, and the tick waits for it.
        EXPECT_NEAR(clock().MonotonicMs() - before, c.scans / 1143.0 * 1000, 15);
    }
}

TEST_P(DasBoards, BufferGrowsWithAMarginAndTheSettlingTimeIsSentOnce) {
    StartBoards();
    StartADReads();
    EXPECT_EQ(gWinBuf.size, 5200);
    StartADReads();
    EXPECT_EQ(gWinBuf.size, 5200);
    gbCalib = true;
    gTcCalStep = 1;
    StartADReads();
    EXPECT_EQ(gWinBuf.size, 2400 * 7 + 1000);
    gbCalib = false;
    StartADReads();
    EXPECT_EQ(gWinBuf.size, 2400 * 7 + 1000);  // never shrinks
    EXPECT_EQ(CbwFaults::Calls(CbwCall::WinBufAlloc), 2);
    int settleNs = 0;
    ASSERT_EQ(cbGetConfig(BOARDINFO, gDasBoard, 0, BIADCSETTLETIME, &settleNs), NOERRORS);
    EXPECT_EQ(settleNs, 100000) << "100 µs from the first block on";
    EXPECT_EQ(CbwFaults::Calls(CbwCall::SetConfig), 1) << "sent once, not at every block";
    EXPECT_EQ(SettlingTimeSent(), 100);
}

TEST_P(DasBoards, ReadSetHoldsEachChannelInItsRowAndZerosInRowAndColumnZero) {
    StartBoards();
    // A heated block, so that the three thermocouples stand apart (about 93, 84 and 30 °C):
    // the power stage on in its order (A, B, A off), 5 A of drive, three hours to settle.
    SetDoutLine(3, true);
    SetDoutLine(4, true);
    SetDoutLine(3, false);
    WriteAnalogLine(0, 5.0f);
    clock().Advance(3 * 3600 * 1000);
    // The program's ticks came back all along meanwhile: the heater was watched.
    { const TickMark beat; }
    // Every channel then carries clearly different volts (supply, current, the three
    // thermocouples, regulator feedback, gauge), so two rows swapped, or a shift in the
    // sample order, puts volts in a row they do not belong to.
    for (int a = 1; a <= 7; ++a)
        for (int b = a + 1; b <= 7; ++b) ASSERT_GT(std::abs(Volts(a) - Volts(b)), 0.1) << a << " and " << b;

    int processed = 0;
    SetReadSetProcessor([&] {
        ++processed;
        EXPECT_EQ(gReadSet.Scans(), 600);
    });
    ReadCycle();
    SetReadSetProcessor(nullptr);
    EXPECT_EQ(processed, 1);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());

    for (int scan = 0; scan <= 600; ++scan) ASSERT_EQ(gReadSet(0, scan), 0.0f) << scan;
    for (int channel = 0; channel <= 7; ++channel) ASSERT_EQ(gReadSet(channel, 0), 0.0f) << channel;
    for (int channel = 1; channel <= 7; ++channel) {
        EXPECT_NEAR(gReadSet.ChannelMean(channel), Volts(channel), 0.01) << "channel " << channel;
        EXPECT_NEAR(gReadSet(channel, 1), Volts(channel), 0.02) << "channel " << channel;
        EXPECT_NEAR(gReadSet(channel, 600), Volts(channel), 0.02) << "channel " << channel;
    }
}

TEST_P(DasBoards, MoistureReadIsTheMeanOfOneHundredSamplesAndAcquisitionResumes) {
    Sim::Config config;
    config.faults.moistureVolts = 1.713;
    StartBoards(config);
    const float volts = ReadMoistureSensor();
    EXPECT_NEAR(volts, 1.713, 0.002);
    // Acquisition runs again, with a fresh block of the read channels.
    EXPECT_EQ(gReadSet.Scans(), 600);
    EXPECT_NEAR(gReadSet.ChannelMean(3), Volts(3), 0.01);
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
}

TEST_P(DasBoards, AScanLeftRunningIsWaitedForHalfASecondThenStopped) {
    StartBoards();
    ASSERT_TRUE(SetupSeqReads(600));
    CbwFaults::SetScanStalls(true);
    const qint64 before = clock().MonotonicMs();
    EXPECT_TRUE(BackgroundOpClear());
    EXPECT_GE(clock().MonotonicMs() - before, 500);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::StopBackground), 1);
}

TEST_P(DasBoards, StoppingAcquisitionSwitchesTheTickOffAndLeavesNoScan) {
    StartBoards();
    StartADReads();
    StopADReads();
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
    short status = RUNNING;
    int count = 0, index = 0;
    cbGetIOStatus(gDasBoard, &status, &count, &index, AIFUNCTION);
    EXPECT_EQ(status, IDLE);
}

TEST_P(DasBoards, DemoModeLeavesTheBoardAloneAndOnlyProcesses) {
    StartBoards();
    gbDemoMode = true;
    int processed = 0;
    SetReadSetProcessor([&] { ++processed; });
    ReadCycle();
    StopADReads();
    SetReadSetProcessor(nullptr);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::AInScan), 0);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::GetStatus), 0);
}

TEST_P(DasBoards, ProgramEndReleasesTheBuffer) {
    StartBoards();
    StartADReads();
    CbwFaults::Clear();
    FreeADBuffer();
    EXPECT_EQ(gWinBuf.handle, 0);
    EXPECT_EQ(gWinBuf.size, 0);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::WinBufFree), 1);
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
}

TEST_P(DasBoards, StoppingBeforeTheBoardIsFoundOnlySwitchesTheTickOff) {
    TheAcquisitionTimer().SetEnabled(true);
    StopADReads();
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
    EXPECT_EQ(CbwFaults::Calls(CbwCall::GetStatus), 0);
}

// The tick needs no window: with none installed, acquisition switches its timer and
// each tick reads a fresh block and processes it.
TEST(DasHeadless, ReadCyclesRunWithoutAWindow) {
    SetUpInstrumentParams();
    TempDataRoot root;
    ScriptedPrompt prompt;
    EndRecorder end;
    SimulatedBoards boards;
    ASSERT_FALSE(frmMainSvc().WindowEnabled()) << "no main window is installed";
    InitializeDAS();
    int processed = 0;
    SetReadSetProcessor([&processed] {
        ++processed;
        EXPECT_EQ(gReadSet.Scans(), 600);
        EXPECT_NEAR(gReadSet.ChannelMean(3), Sim::TheInstrument().ChannelVolts(3), 0.01);
    });
    StartADReads();
    EXPECT_TRUE(TheAcquisitionTimer().Enabled());
    for (int tick = 0; tick < 3; ++tick) {
        const qint64 before = boards.clock.MonotonicMs();
        TheAcquisitionTimer().Tick();
        EXPECT_GE(boards.clock.MonotonicMs() - before, 525) << "a whole block is read each tick";
    }
    EXPECT_EQ(processed, 3);
    StopADReads();
    EXPECT_FALSE(TheAcquisitionTimer().Enabled());
    SetReadSetProcessor(nullptr);
    ResetDasState();
    EXPECT_EQ(end.calls, 0);
}

// A tick's waits let events in, the timer's own among them: a tick that comes inside
// a running one is passed over, and so is every tick in demo mode.
TEST_P(DasBoards, ATickNeverStartsInsideAnotherNorInDemoMode) {
    StartBoards();
    int processed = 0;
    SetReadSetProcessor([&processed] {
        ++processed;
        TheAcquisitionTimer().Tick();
    });
    TheAcquisitionTimer().Tick();
    EXPECT_EQ(processed, 1);
    EXPECT_FALSE(TheAcquisitionTimer().InTick());
    gbDemoMode = true;
    TheAcquisitionTimer().Tick();
    gbDemoMode = false;
    EXPECT_EQ(processed, 1);
    SetReadSetProcessor(nullptr);
}

// Switched on, the timer runs the tick from the event loop.
TEST_P(DasBoards, TheTimerRunsTheTickFromTheEventLoop) {
    StartBoards();
    int processed = 0;
    SetReadSetProcessor([&processed] { ++processed; });
    TheAcquisitionTimer().SetInterval(0);
    StartADReads();
    QCoreApplication::processEvents();
    StopADReads();
    TheAcquisitionTimer().SetInterval(AcquisitionTimer::kDefaultIntervalMs);
    SetReadSetProcessor(nullptr);
    EXPECT_GE(processed, 1);
}

// The program is held up right after the board answered "running", until past the wait's
// deadline and the scan's end: the wait asks once more and takes the finished block.
TEST_P(DasBoards, AScanWaitHeldUpPastItsDeadlineAsksTheStatusOnceMore) {
    StartBoards();
    ASSERT_TRUE(SetupSeqReads(600));
    int heldUp = 0;
    CbwFaults::AfterStatus([this, &heldUp] {
        if (heldUp++ == 0) clock().Advance(2000);
    });
    bool done = false;
    EXPECT_NO_THROW(done = WaitSampling(1.425f));
    EXPECT_TRUE(done);
    EXPECT_EQ(heldUp, 2) << "one answer before the hold, one after";
    EXPECT_EQ(end_.calls, 0);
}
