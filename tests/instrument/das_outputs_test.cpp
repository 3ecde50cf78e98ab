// Digital lines, analog outputs and the enclosure door lock on the boards.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "instrument/daq/heater_watch.h"
#include "instrument/daq/mcc/cbw_counts.h"
#include "tests/instrument/boards_passed_on.h"
#include "tests/instrument/das_boards.h"
#include "tests/support/held_ticks.h"

using namespace modDasCalls;

namespace {

struct LineRequest {
    int line;
    bool state;
    int refusals = 0;  // the board refuses this many writes from this request on
};

struct LineCase {
    const char* name;
    std::vector<LineRequest> requests;
    QStringList writes;  // the writes sent to the board's lines (refused ones too), in order
    bool heatersOn;
};

struct AnalogRequest {
    int channel;
    float volts;
    int refusals = 0;  // the board refuses this many writes from this request on
};

struct AnalogCase {
    const char* name;
    bool initialised;  // both outputs written once before; false: the first writes after start
    std::vector<AnalogRequest> requests;
    std::vector<double> writtenVolts;  // per write sent to the board (refused ones too), any channel
};

std::vector<double> AnalogWrites() {
    std::vector<double> volts;
    for (const QString& line : CbwFaults::Log().filter(QRegularExpression("^cbAOut ")))
        volts.push_back(CountsToVolts(line.section(' ', 4, 4).toInt()));
    return volts;
}

}  // namespace

TEST_P(DasBoards, DigitalLineCacheWritesOnlyChangesThatReachedTheBoard) {
    const LineCase cases[] = {
        {"RepeatIsNotWritten", {{4, true}, {4, true}}, {"cbDBitOut 0 1 4 1"}, false},
        // Every output was written 0 at start-up: asking for 0 again writes nothing.
        {"StartUpStateKnown", {{3, false}, {5, false}, {6, false}}, {}, false},
        {"HeaterEnableWritesItsComplement", {{6, true}}, {"cbDBitOut 0 1 6 1", "cbDBitOut 0 1 7 0"}, true},
        {"HeaterEnableOffAgain",
         {{6, true}, {6, false}},
         {"cbDBitOut 0 1 6 1", "cbDBitOut 0 1 7 0", "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 7 1"},
         false},
        // A refused write puts the heater in its safe state at once: the lines that keep it
        // powered (the stage's hold line 4, the heater enable), then the pre-charge line 3 and
        // the enable's complement, as every safe state writes them.
        {"FailedHeaterOffGoesToTheSafeState",
         {{6, true}, {6, false, 1}, {6, false}},
         {"cbDBitOut 0 1 6 1", "cbDBitOut 0 1 7 0", "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 4 0",
          "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 3 0", "cbDBitOut 0 1 7 1"},
         false},
        // A heater-off that reached the board neither by itself nor by the safe state is
        // tried again at the next call.
        {"FailedHeaterOffIsRetried",
         {{6, true}, {6, false, 5}, {6, false}},
         {"cbDBitOut 0 1 6 1", "cbDBitOut 0 1 7 0", "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 4 0",
          "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 3 0", "cbDBitOut 0 1 7 1", "cbDBitOut 0 1 6 0",
          "cbDBitOut 0 1 7 1"},
         false},
        {"FailedStageWriteIsRetried",
         {{4, true, 1}, {4, true}, {4, true}},
         {"cbDBitOut 0 1 4 1", "cbDBitOut 0 1 4 0", "cbDBitOut 0 1 6 0", "cbDBitOut 0 1 3 0",
          "cbDBitOut 0 1 7 1", "cbDBitOut 0 1 4 1"},
         false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams();
        StartBoards();
        bool heaterWasOnWhenRefused = false;
        for (const LineRequest& r : c.requests) {
            if (r.refusals > 0) {
                prompt_.ExpectMsgBox("Error from cbDBitOut, SetDoutLine");
                CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, r.refusals);
            }
            SetDoutLine(r.line, r.state);
            if (r.refusals > 0 && r.line == 6) heaterWasOnWhenRefused = gbHeatersOn;
        }
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(Writes("cbDBitOut 0 1"), c.writes);
        EXPECT_EQ(gbHeatersOn, c.heatersOn);
        if (c.name == std::string("FailedHeaterOffIsRetried")) {
            EXPECT_TRUE(heaterWasOnWhenRefused) << "the line is known to be on until a write reaches it";
        }
        for (int line = 3; line <= 7; ++line) {
            const auto cached = gDoutCache[static_cast<size_t>(line)];
            ASSERT_TRUE(cached.has_value()) << line;
            EXPECT_EQ(*cached, Sim::TheInstrument().AuxLineLevel(line)) << "line " << line;
        }
        boards_.reset();
    }
}

TEST_P(DasBoards, AnalogOutputCacheWritesOnlyChangesThatReachedTheBoard) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const AnalogCase cases[] = {
        // The first write of each output after start reaches the board, 0 V included.
        {"FirstWriteOfEachOutput", false, {{0, 0.0f}, {1, 0.0f}, {0, 0.0f}}, {0.0, 0.0}},
        {"ChangesOnly", true, {{1, 0.5f}, {1, 0.5f}, {1, 0.75f}}, {0.5, 0.75}},
        // A refused write is tried again at once; once through, nothing more.
        {"RefusedWriteIsRetried", true, {{1, 0.5f, 1}, {1, 0.5f}}, {0.5, 0.5}},
        // Refused with its three retries: told once, the heater drive going to 0 V at each
        // refusal, and the next request writes again.
        {"OutputThatKeepsFailingIsToldOnce",
         true,
         {{1, 0.5f, 4}, {1, 0.5f, 4}, {1, 0.5f}},
         {0.5, 0.5, 0.5, 0.5, 0.0, 0.5, 0.5, 0.5, 0.5, 0.0, 0.5}},
        // Only the board's range limits an output; a value that is no number drives 0 V.
        {"LimitedToTheBoardRange", true, {{0, 12.0f}, {0, -11.0f}, {0, float(nan)}}, {10.0, -10.0, 0.0}},
    };
    for (const AnalogCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams();
        StartBoards();  // start-up writes no analog output
        if (c.initialised) {
            WriteAnalogLine(0, 0.25f);
            WriteAnalogLine(1, 0.25f);
        }
        CbwFaults::Clear();
        bool told = false;
        for (const AnalogRequest& r : c.requests) {
            if (r.refusals > 3 && !told) {
                prompt_.ExpectMsgBox("Error in WriteAnalogLine:USB device is not responding.");
                told = true;
            }
            if (r.refusals > 0) CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, r.refusals);
            WriteAnalogLine(r.channel, r.volts);
        }
        EXPECT_TRUE(prompt_.AllAnswered());
        const std::vector<double> written = AnalogWrites();
        ASSERT_EQ(written.size(), c.writtenVolts.size());
        for (size_t i = 0; i < written.size(); ++i) EXPECT_NEAR(written[i], c.writtenVolts[i], 0.001) << i;
        boards_.reset();
    }
}

// A regulator output that refused is tried again, as a Start does, with the pressure last
// asked of it, not the one it held before.
TEST_P(DasBoards, ARefusingRegulatorIsRetriedWithThePressureLastAsked) {
    SetUpInstrumentParams();
    StartBoards();
    WriteAnalogLine(0, 0.25f);
    WriteAnalogLine(1, 0.25f);
    CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, 4);
    prompt_.ExpectMsgBox("Error in WriteAnalogLine:USB device is not responding.");
    WriteAnalogLine(1, 0.5f);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(RefusingOutputs(), QStringList{AnalogOutputName(1)});
    CbwFaults::Clear();
    EXPECT_TRUE(RetryRefusingOutputs());
    const std::vector<double> written = AnalogWrites();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written.front(), 0.5, 0.001);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], 0.5, 0.001);
}

// The drive never exceeds the model's maximum current; only the voltage calibration's
// fixed command of 9 A is driven as given, recorded within the maximum.
TEST_P(DasBoards, HeaterDriveStaysWithinTheMaximumCurrentButForTheVoltageCalibration) {
    struct Case {
        int model;
        float command;
        bool voltageCalibration;
        float recorded;
        double volts;
        bool held = false;  // the safe state has held the drive since an abort
    };
    const Case cases[] = {
        {9121, 4.0f, false, 4.0f, 4.0},  // 1 V per A
        {9121, 9.0f, false, 6.8f, 6.8},  // limited to the 6.8 A maximum
        {9121, 15.0f, false, 6.8f, 6.8},
        {9121, 9.0f, true, 6.8f, 9.0},     // the voltage calibration's fixed 9
        {9221, 9.0f, false, 9.0f, 6.75},   // 0.75 V per A, below the 12.8 A maximum
        {9221, 14.0f, false, 12.8f, 9.6},  // limited to the 12.8 A maximum
        {9221, 9.0f, true, 9.0f, 6.75},
        {9121, -4.3f, false, 0.0f, 0.0},  // no negative current is ever commanded
        {9221, -1.0f, true, 0.0f, 0.0},
        // After an abort nothing drives the heater until the stage is switched on again.
        {9121, 4.0f, false, 0.0f, 0.0, true},
        {9221, 9.0f, true, 0.0f, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.model << " " << c.command << " " << c.voltageCalibration << " " << c.held);
        SetUpInstrumentParams(c.model);
        StartBoards();
        if (c.held) {
            float before = 2.0f;
            modUtils::WriteAnalogCommand(before, 0);
            ASSERT_GT(Sim::TheInstrument().Now().analogOut[0], 1.0);
            HeaterSafeState();
        }
        float command = c.command;
        if (c.voltageCalibration) {
            modUtils::WriteVoltageCalCommand(command);
        } else {
            modUtils::WriteAnalogCommand(command, 0);
            EXPECT_FLOAT_EQ(command, c.recorded);
        }
        EXPECT_FLOAT_EQ(gCurrentCmd, c.recorded);
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], c.volts, 0.001);
        if (c.held) {
            // Released as the stage is switched on for a new test or step.
            modUtils::ReleaseHeaterDrive();
            float again = 2.0f;
            modUtils::WriteAnalogCommand(again, 0);
            EXPECT_GT(Sim::TheInstrument().Now().analogOut[0], 1.0);
        }
        boards_.reset();
    }
}

TEST_P(DasBoards, DoorLatchReadsPortBOrLineTwo) {
    struct Case {
        bool doorBoard;
        bool doorOpen;  // USB-DIO24: port B reads 254 instead of 255
        bool noFlow;    // line 2 reads 1
        bool latched;
    };
    const Case cases[] = {{true, false, false, true},  {true, true, false, false},
                          {true, false, true, true},   {false, false, false, true},
                          {false, false, true, false}, {false, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doorBoard << c.doorOpen << c.noFlow);
        SetUpInstrumentParams();
        SysParams[kSp_EnclosureSensor] = c.doorBoard ? 1.0 : 0.0;
        Sim::Config config;
        config.faults.doorOpen = c.doorOpen;
        config.faults.noFlow = c.noFlow;
        StartBoards(config);
        EXPECT_EQ(EnclosureLatched(), c.latched);
        boards_.reset();
    }
}

TEST_P(DasBoards, DoorLockPulsesOnlyWhenTheRequestChanges) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    StartBoards();  // start-up unlocked the door
    ASSERT_FALSE(Sim::TheInstrument().Now().doorLocked);

    const qint64 before = clock().MonotonicMs();
    EXPECT_TRUE(SetEnclosureLock(true));
    EXPECT_GE(clock().MonotonicMs() - before, 150);  // the drive is held for the pulse
    EXPECT_TRUE(Sim::TheInstrument().Now().doorLocked);
    CbwFaults::Clear();
    EXPECT_TRUE(SetEnclosureLock(true));
    EXPECT_TRUE(Writes("cbDBitOut 1").isEmpty()) << "the same request again drives nothing";

    EXPECT_TRUE(SetEnclosureLock(false));
    EXPECT_FALSE(Sim::TheInstrument().Now().doorLocked);
}

// A tick that runs inside the pulse's wait and asks for the other state must not
// drive the lines in the middle of the pulse; it is carried out at its next check.
TEST_P(DasBoards, ALockRequestDuringThePulseWaitsForTheNextCheck) {
    SysParams[kSp_EnclosureSensor] = 1.0;
    StartBoards();
    bool asked = false;
    clock().AddListener([&](qint64) {
        if (gbPulseTimerOn && !asked) {
            asked = true;
            EXPECT_TRUE(SetEnclosureLock(false));
        }
    });
    EXPECT_TRUE(SetEnclosureLock(true));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(Sim::TheInstrument().Now().doorLocked) << "the lock pulse ran undisturbed";
    ASSERT_TRUE(gDasState.lock.has_value());
    EXPECT_TRUE(*gDasState.lock);

    EXPECT_TRUE(SetEnclosureLock(false));  // the next check
    EXPECT_FALSE(Sim::TheInstrument().Now().doorLocked);
}

TEST_P(DasBoards, WithoutTheDoorBoardTheLockDoesNothing) {
    StartBoards();
    EXPECT_FALSE(DIOOuputBit(FIRSTPORTA, 0, 1));
    EXPECT_TRUE(SetEnclosureLock(true));
    EXPECT_TRUE(SetEnclosureLock(false));
    EXPECT_TRUE(CbwFaults::Log().isEmpty());
}

TEST_P(DasBoards, EveryEndingLeavesTheHeaterOff) {
    StartBoards();
    SetDoutLine(3, true);
    SetDoutLine(4, true);
    SetDoutLine(6, true);
    float amps = 5;
    modUtils::WriteAnalogCommand(amps, 0);
    ASSERT_NEAR(Sim::TheInstrument().Now().analogOut[0], 5.0, 0.001);

    EXPECT_THROW(EndProgram(0, "test"), ProgramEnded);
    for (int line : {3, 4, 6}) EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(line)) << line;
    EXPECT_TRUE(Sim::TheInstrument().AuxLineLevel(7));
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
    EXPECT_FALSE(gbHeatersOn);
    EXPECT_EQ(gCurrentCmd, 0.0f);
    // The layer knows the lines are off: a later off request writes nothing.
    CbwFaults::Clear();
    SetDoutLine(6, false);
    EXPECT_TRUE(Writes("cbDBitOut 0 1").isEmpty());
}

// The safe state's own writes that the board refuses: each refusing output is recorded, so
// that no start closes the stage on it, and every message asks for the instrument to be
// switched off for as long as a line that holds the heater on (the stage's hold line, the
// heater enable) is not known to be off; the request goes once the line has been written off.
TEST_P(DasBoards, TheSafeStateAsksForTheInstrumentOffOnlyWhileAHeaterLineIsNotKnownOff) {
    struct Case {
        const char* name;
        int deadLine;          // refuses every write from the first fault on (-1: every line, 0: none)
        bool deadDrive;        // the heater drive refuses as well
        int stillDead;         // the line that still refuses after the first fault (0: none)
        bool retry;            // the outputs are retried (as a Start does) before the second fault
        QStringList refusing;  // the outputs recorded as refusing after the first fault
        bool askedAtFirst;     // the first fault's message asks for the instrument off
        bool askedAfterRetry;
        bool askedAtSecond;
    };
    const QString pulse = "digital line 3 (heater power stage A)";
    const QString stage = "digital line 4 (heater power stage B)";
    const QString enable = "digital line 6 (heater enable)";
    const QString complement = "digital line 7 (heater enable complement)";
    const QString drive = "analog output 0 (heater drive)";
    const Case cases[] = {
        {"StageHoldLineAnswersAgain", 4, false, 0, false, {stage}, true, false, false},
        {"HeaterEnableAnswersAgain", 6, false, 0, false, {enable}, true, false, false},
        {"PulseLineAloneHoldsNothing", 3, false, 3, false, {pulse}, false, false, false},
        {"OneOfTwoLinesAnswersAgain",
         -1,
         false,
         6,
         true,
         {stage, enable, pulse, complement},
         true,
         true,
         true},
        {"EveryLineAnswersAgain", -1, false, 0, true, {stage, enable, pulse, complement}, true, false, false},
        {"DriveAlone", 0, true, 0, false, {drive}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpInstrumentParams();
        StartBoards();
        SwitchTheHeaterOn();
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);

        if (c.deadLine != 0) CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, c.deadLine);
        if (c.deadDrive) CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, -1, -1, 0, 0);
        const auto asked = [this] {
            return prompt_.Seen().back().text.contains("switch the Conduvant off now!");
        };
        prompt_.ExpectMsgBox("Error in ExecSeqReads");
        ReportBoardFault("Error in ExecSeqReads");
        ASSERT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(asked(), c.askedAtFirst);
        EXPECT_EQ(RefusingOutputs(), c.refusing);

        CbwFaults::Heal(CbwCall::DBitOut);
        CbwFaults::Heal(CbwCall::AOut);
        if (c.stillDead != 0) CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, c.stillDead);
        if (c.retry) {
            EXPECT_EQ(RetryRefusingOutputs(), c.stillDead == 0);
            EXPECT_EQ(HeaterSwitchOffRefused(), c.askedAfterRetry);
            // The heaters are known off once their enable line has taken the write.
            EXPECT_EQ(gbHeatersOn, c.stillDead == 6);
        }
        prompt_.ExpectMsgBox("Error in GetExecSeqData");
        ReportBoardFault("Error in GetExecSeqData");
        ASSERT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(asked(), c.askedAtSecond);
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
        CbwFaults::Clear();
        EXPECT_TRUE(RetryRefusingOutputs());
        boards_.reset();
    }
}

namespace {

// What reached the board's backend of the heater's outputs: "drive <counts>" and
// "line <n> <level>", in order.
class HeaterWritesRecorded final : public BoardsPassedOn {
  public:
    QStringList writes;
    HeldTicks::WatchsFirstWrite* watchsFirstWrite = nullptr;  // held there, when given

    int AOut(int b, int chan, int range, unsigned short counts) override {
        if (watchsFirstWrite) watchsFirstWrite->AtWrite();
        if (chan == 0) writes << QStringLiteral("drive %1").arg(counts);
        return BoardsPassedOn::AOut(b, chan, range, counts);
    }
    int DBitOut(int b, int p, int n, unsigned short v) override {
        if (watchsFirstWrite) watchsFirstWrite->AtWrite();
        if (n == 3 || n == 4 || n == 6 || n == 7) writes << QStringLiteral("line %1 %2").arg(n).arg(v);
        return BoardsPassedOn::DBitOut(b, p, n, v);
    }
};

// A write the board took that keeps the heater off.
bool SafeWrite(const QString& write) {
    const QString zero = QString::number(CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0));
    return write == "drive " + zero || write == "line 7 1" || (write.endsWith(" 0") && write != "line 7 0");
}

// The heater driven as a test drives it: the power stage on in its order, the heater enable,
// 4 V of drive.
void DriveTheHeater() {
    SetDoutLine(3, true);
    SetDoutLine(4, true);
    SetDoutLine(3, false);
    SetDoutLine(6, true);
    WriteAnalogLine(0, 4.0f);
    ASSERT_TRUE(HeaterDriven());
}

bool HeaterOff() {
    const Sim::Instrument::Outputs out = Sim::TheInstrument().OutputsNow();
    return !out.stageOn && std::fabs(out.drive) < 0.001 &&
           !Sim::TheInstrument().AuxLineLevel(Sim::kHeatersLine);
}

}  // namespace

// The normal safe state, a crash's and the heater watch's write one table: the same outputs,
// the same values, in the same order.
TEST_P(DasBoards, EverySafeStateWritesTheSameWritesInTheSameOrder) {
    StartBoards();
    const auto writesOf = [](const std::function<void()>& safeState) {
        DriveTheHeater();
        HeaterWritesRecorded recorded;
        safeState();
        return recorded.writes;
    };
    const QStringList normal = writesOf(&HeaterSafeState);
    const QStringList crash = writesOf([] { EXPECT_TRUE(HeaterSafeStateAtCrash()); });
    const QStringList watch = writesOf([this] {
        clock().Advance(8000);
        EXPECT_TRUE(HeaterWatch::Look());
    });
    const QString zero = QString::number(CbwCounts::ToCounts(CbwCounts::Span(BIP10VOLTS), 0.0));
    EXPECT_EQ(normal, QStringList({"drive " + zero, "line 4 0", "line 6 0", "line 3 0", "line 7 1"}));
    EXPECT_EQ(crash, normal);
    EXPECT_EQ(watch, normal);
}

// While the watch holds the heater, no write of the layer drives it, whichever output it asks
// for and however: the one gate of its writes holds them all.
TEST_P(DasBoards, WhileTheWatchHoldsTheHeaterNoWriteDrivesIt) {
    StartBoards();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"the stage's pre-charge line", [] { SetDoutLine(3, true); }},
        {"the stage's hold line", [] { SetDoutLine(4, true); }},
        {"the heater enable", [] { SetDoutLine(6, true); }},
        {"the enable's complement", [] { SetDoutLine(7, false); }},
        {"the drive", [] { WriteAnalogLine(0, 6.0f); }},
        {"the outputs tried again", [] { RetryRefusingOutputs(); }},
        {"a test that drives the heater",
         [] {
             SetDoutLine(3, true);
             SetDoutLine(4, true);
             SetDoutLine(6, true);
             WriteAnalogLine(0, 6.0f);
         }},
    };
    DriveTheHeater();
    clock().Advance(8000);
    ASSERT_TRUE(HeaterWatch::Look());
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        HeaterWritesRecorded recorded;
        write();
        EXPECT_TRUE(HeaterOff());
        // Not even for a moment: each write the board took was a safe one.
        for (const QString& w : recorded.writes) EXPECT_TRUE(SafeWrite(w)) << w.toStdString();
    }
}

// The gate holds from the watch's first write, not only once its writes are done: what a test
// asks while the watch is still making them drives nothing either.
TEST_P(DasBoards, TheGateHoldsFromTheWatchsFirstWrite) {
    StartBoards();
    DriveTheHeater();
    clock().Advance(8000);
    HeldTicks::WatchsFirstWrite first;
    HeaterWritesRecorded recorded;
    recorded.watchsFirstWrite = &first;
    QStringList asked;
    EXPECT_TRUE(first.LookWhile([&recorded, &asked] {
        const qsizetype before = recorded.writes.size();
        SetDoutLine(3, true);
        SetDoutLine(6, false);
        SetDoutLine(6, true);
        WriteAnalogLine(0, 6.0f);
        asked = recorded.writes.mid(before);
    }));
    EXPECT_TRUE(asked.contains("line 6 0")) << "the test's writes did not reach the board";
    for (const QString& w : asked) EXPECT_TRUE(SafeWrite(w)) << w.toStdString();
    EXPECT_TRUE(HeaterOff());
}
