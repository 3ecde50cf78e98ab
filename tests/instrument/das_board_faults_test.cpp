// Every board failure that the layer handles: the operator's message and whether the
// program ends. Whatever follows, the heater is off, its drive at 0 V, before the first
// message. A failure that ends the program shows first what was kept to tell the operator,
// then its own message, and leaves its reason on stderr.
#include <QFile>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/utils.h"
#include "platform/end_signals.h"
#include "platform/errors.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/instrument/das_boards.h"

using namespace modDasCalls;

namespace {

constexpr int kDead = DEVNOTRESPONDING;
const char* kDeadText = "USB device is not responding.";
constexpr CbwCall kNoFault = CbwCall::Count_;

struct Expected {
    ExpectedPrompt::Kind kind;
    QString text;
    QString title;  // the title and style are checked when the title is not empty
    int style = Vb::vbOKOnly;
};

// A row names only what sets it apart from a failure of one call, on the initialised layer
// with the heater on, that ends the program.
struct FaultCase {
    const char* name;
    CbwCall call;  // kNoFault: the action sets up its own
    std::function<void()> action;
    std::vector<Expected> prompts = {};
    int times = 1;
    bool initialised = true;  // the layer is initialised (and the heater on) before the action
    bool doorBoard = false;   // EnclosureSensor set, USB-DIO24 fitted
    bool ends = true;
    int faultBoard = -1;
    int after = 0;        // calls of the kind that pass before the failure
    bool leftOn = false;  // a previous run left the power stage on and the drive at 4 V
    // Of the prompts, those a failure the program ran on from showed before the end began:
    // what was kept shows after them.
    size_t toldBeforeTheEnd = 0;
};

Expected Msg(const QString& text, const QString& title = QString(), int style = Vb::vbOKOnly) {
    return {ExpectedPrompt::Message, text, title, style};
}

// The layer starting up on a board that a previous run, ended without its safe state, left
// with the heater on.
FaultCase AtStartUpAfterARunLeftItOn(const char* name, CbwCall call, std::vector<Expected> prompts = {}) {
    return {.name = name,
            .call = call,
            .action = InitializeDAS,
            .prompts = std::move(prompts),
            .initialised = false,
            .leftOn = true};
}

const std::vector<FaultCase>& Cases() {
    static const std::vector<FaultCase> cases = {
        // ---- start-up ----
        AtStartUpAfterARunLeftItOn("DigitalPortProbe", CbwCall::GetConfig,
                                   {{ExpectedPrompt::Form, "frmSystemDemoModeWarning", ""}}),
        AtStartUpAfterARunLeftItOn("ErrorHandlingRefused", CbwCall::ErrHandling),
        AtStartUpAfterARunLeftItOn("DigitalInputConfig", CbwCall::DConfigBit,
                                   {Msg("USB Link to DAS-Din Registers Failed", "Din Register Error")}),
        // The lines refuse at start-up: what a previous run left on them is unknown, so the
        // operator is asked to switch the instrument off.
        {.name = "OutputLinesAtStartUp",
         .call = CbwCall::DBitOut,
         .action = InitializeDAS,
         .prompts = {Msg(
             "Error from cbDBitOut, SetDoutLine\r\nThe heater could not be switched off: switch the "
             "Conduvant off now!")},
         .times = -1,
         .initialised = false,
         .ends = false},
        {.name = "AnalogChannelProbe",
         .call = CbwCall::GetConfig,
         .action =
             [] {
                 FindDasBoard(kMainBoard);
                 AinOutInitSetup();
             },
         .prompts = {Msg(QString("Cannot run example program - error 1002 occurred. (") + kDeadText + ")",
                         "Unexpected Library Error", Vb::vbCritical),
                     Msg("DAS module does not have analog input channels.")},
         .initialised = false},
        AtStartUpAfterARunLeftItOn("SampleBufferAlloc", CbwCall::WinBufAlloc),
        // A thermocouple calibration step's longer blocks grow the buffer.
        {.name = "SampleBufferGrowth",
         .call = CbwCall::WinBufAlloc,
         .action =
             [] {
                 gbCalib = true;
                 gTcCalStep = 1;
                 StartADReads();
             }},
        // What nothing in the layer foresaw (an exception from below) is reported, then ends.
        {.name = "UnforeseenFailure",
         .call = kNoFault,
         .action = [] { FailReported("AinOutInitSetup ", OrvalisError(kErrDeviceIO, "Device I/O error")); },
         .prompts = {Msg("Device I/O error")}},
        AtStartUpAfterARunLeftItOn("SettlingTime", CbwCall::SetConfig,
                                   {Msg("Error in cbSetConfig, SetADCSettlingTime")}),
        {.name = "DoorBoardPorts",
         .call = CbwCall::DConfigPort,
         .action = InitializeDAS,
         .prompts = {Msg(QString("Error in InitializeDIO24, DOUT Line Initialization: ") + kDeadText)},
         .initialised = false,
         .doorBoard = true},
        // ---- the read cycle ----
        {.name = "ScanStart",
         .call = CbwCall::AInScan,
         .action = StartADReads,
         .prompts = {Msg(QString("Error in SetupSeqReads, cbAinScan:") + kDeadText)}},
        // One failure, one message: the reports on its way out only go to the error log.
        {.name = "BufferCopy",
         .call = CbwCall::WinBufToArray,
         .action = StartADReads,
         .prompts = {Msg(QString("Error in cbWinBufToArray, GetExecSeqData:") + kDeadText)},
         .toldBeforeTheEnd = 1},
        {.name = "HungScan",
         .call = kNoFault,
         .action =
             [] {
                 CbwFaults::SetScanStalls(true);
                 StartADReads();
             },
         .prompts = {Msg("Sampling not done after 1.425 seconds", "Error: WaitSampling")}},
        // A status query that fails once is not taken for an idle board: the check waits,
        // stops the scan and goes on.
        {.name = "StatusQueryOnce",
         .call = CbwCall::GetStatus,
         .action =
             [] {
                 StartADReads();
                 EXPECT_EQ(gReadSet.Scans(), 600);
             },
         .prompts = {Msg("Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details")},
         .ends = false},
        {.name = "StatusQueryDead",
         .call = CbwCall::GetStatus,
         .action = StartADReads,
         .prompts = {Msg("Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details")},
         .times = -1,
         .toldBeforeTheEnd = 1},
        {.name = "StatusQueryDuringBlock",
         .call = kNoFault,
         .action =
             [] {
                 ASSERT_TRUE(SetupSeqReads(600));
                 CbwFaults::FailNext(CbwCall::GetStatus, kDead, 3);
                 EXPECT_TRUE(WaitSampling(1.425f));  // shown once; the block still completes
             },
         .prompts = {Msg(QString("Error in cbGetStatus, GetSampleData:") + kDeadText)},
         .ends = false},
        {.name = "ScanWillNotStop",
         .call = CbwCall::StopBackground,
         .action =
             [] {
                 ASSERT_TRUE(SetupSeqReads(600));
                 CbwFaults::SetScanStalls(true);
                 StopADReads();
             },
         .prompts = {Msg("Error in BackgroundOpClear, cbStopBackground: See ErrorLog for Details")}},
        {.name = "MoistureScanStart",
         .call = kNoFault,
         .action =
             [] {
                 ReadSet samples;
                 CbwFaults::FailNext(CbwCall::AInScan, kDead);
                 ExecChanZeroReads(samples);
             },
         .prompts = {Msg(QString("Error in Setup ExecChanZeroReads, cbAinScan:") + kDeadText)}},
        {.name = "MoistureBlockCopy",
         .call = kNoFault,
         .action =
             [] {
                 CbwFaults::FailNext(CbwCall::WinBufToArray, kDead);
                 ReadMoistureSensor();
             },
         .prompts = {Msg(QString("Error in cbWinBufToArray, GetExecSeqData:") + kDeadText)},
         .toldBeforeTheEnd = 1},
        // ---- digital lines, analog outputs, the door board ----
        {.name = "InputLineRead",
         .call = CbwCall::DBitIn,
         .action = [] { DinLineState(0); },
         .prompts = {Msg("Error from cbDBitIn, DinLineState")}},
        {.name = "HeaterEnableComplement",
         .call = CbwCall::DBitOut,
         .action = [] { SetDoutLine(6, false); },
         .prompts = {Msg("Error from cbDBitOut-2, SetDoutLine")},
         .after = 1},
        {.name = "HeaterOffWrite",
         .call = CbwCall::DBitOut,
         .action = [] { SetDoutLine(6, false); },
         .prompts = {Msg("Error from cbDBitOut, SetDoutLine")},
         .ends = false},
        {.name = "OutputConversion",
         .call = CbwCall::FromEngUnits,
         .action = [] { WriteAnalogLine(1, 2.5f); }},
        // Refused with its three retries.
        {.name = "AnalogOutput",
         .call = CbwCall::AOut,
         .action = [] { WriteAnalogLine(1, 2.5f); },
         .prompts = {Msg(QString("Error in WriteAnalogLine:") + kDeadText)},
         .times = 4,
         .ends = false},
        {.name = "AnalogOutputRefusedOnce",
         .call = CbwCall::AOut,
         .action = [] { WriteAnalogLine(1, 2.5f); },
         .ends = false},
        {.name = "DoorLatchRead",
         .call = CbwCall::DIn,
         .action = [] { EnclosureLatched(); },
         .prompts = {Msg(QString("Error in DIOInputBit, DIO Digital Bit Read: ") + kDeadText)},
         .doorBoard = true},
        {.name = "DoorLockWrite",
         .call = CbwCall::DBitOut,
         .action = [] { SetEnclosureLock(true); },
         .prompts = {Msg(QString("Error in DIOOuputBit, DIO Digital Bit Write: ") + kDeadText)},
         .doorBoard = true,
         .faultBoard = 1},
        // ---- the pressure regulator ----
        {.name = "RegulatorConversion",
         .call = kNoFault,
         .action =
             [] {
                 gConst[9] = 0;  // no full scale: the conversion divides by zero
                 float psi = 30;
                 modUtils::WriteAnalogCommand(psi, 1);
             },
         .prompts = {Msg("Error in GetPutPressReg:Division by zero")}},
    };
    return cases;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Each case on each backend.
class BoardFault : public DasOnBackend,
                   public testing::WithParamInterface<std::tuple<FaultCase, BoardBackend>> {
  protected:
    void SetUp() override {
        backend_ = std::get<1>(GetParam());
        DasOnBackend::SetUp();
    }
};

}  // namespace

TEST_P(BoardFault, ReachesItsMessageAndOutcome) {
    const FaultCase& c = std::get<0>(GetParam());
    if (c.doorBoard) SysParams[kSp_EnclosureSensor] = 1.0;
    StartBoards(Sim::Config(), c.initialised);
    if (c.leftOn) {
        // As a previous run that ended without its safe state leaves the board.
        for (int line = 3; line <= 7; ++line) ASSERT_EQ(cbDConfigBit(0, AUXPORT, line, DIGITALOUT), NOERRORS);
        for (const auto& [line, level] : {std::pair{3, 1}, {4, 1}, {3, 0}, {6, 1}, {7, 0}})
            ASSERT_EQ(cbDBitOut(0, AUXPORT, line, static_cast<unsigned short>(level)), NOERRORS);
        unsigned short counts = 0;
        ASSERT_EQ(cbFromEngUnits(0, BIP10VOLTS, 4.0f, &counts), NOERRORS);
        ASSERT_EQ(cbAOut(0, 0, BIP10VOLTS, counts), NOERRORS);
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    }
    if (c.initialised) {
        // The heater is on when the failure comes.
        SwitchTheHeaterOn();
        ASSERT_TRUE(gbHeatersOn);
        ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    }
    // A message kept inside the last tick to show once it had returned, not shown yet.
    const QString kept = QStringLiteral("Error in TestLog: the disk is full");
    if (c.ends) {
        const TickMark tick;
        MsgBoxAfterTick(kept, Vb::vbOKOnly);
    }
    for (size_t i = 0; i <= c.prompts.size(); ++i) {
        if (c.ends && i == c.toldBeforeTheEnd) prompt_.ExpectMsgBox(kept);
        if (i == c.prompts.size()) break;
        const Expected& e = c.prompts[i];
        if (e.kind == ExpectedPrompt::Form)
            prompt_.ExpectForm(e.text);
        else if (e.title.isEmpty())
            prompt_.ExpectMsgBox(e.text);
        else
            prompt_.ExpectMsgBox(e.text, Vb::vbOK, e.style, e.title);
    }
    // What the simulated power stage does while each message waits for the operator.
    std::vector<bool> heaterOffAtPrompt;
    prompt_.onPrompt = [&heaterOffAtPrompt](const SeenPrompt&) {
        Sim::Instrument& sim = Sim::TheInstrument();
        const auto now = sim.Now();
        heaterOffAtPrompt.push_back(!now.stageOn && std::fabs(now.analogOut[0]) < 0.001 &&
                                    !sim.AuxLineLevel(3) && !sim.AuxLineLevel(4) && !sim.AuxLineLevel(6));
    };
    CbwFaults::Clear();
    if (c.call != kNoFault) CbwFaults::FailNext(c.call, kDead, c.times, c.faultBoard, c.after);

    bool ended = false;
    testing::internal::CaptureStderr();
    try {
        c.action();
    } catch (const ProgramEnded&) {
        ended = true;
    }
    const QString stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(end_.calls, c.ends ? 1 : 0);
    EXPECT_TRUE(prompt_.AllAnswered()) << "a message, the kept one among them, was never shown";
    if (ended) {
        EXPECT_NE(end_.lastCode, 0);
        EXPECT_TRUE(!end_.lastReason.isEmpty() && stderrText.contains(end_.lastReason))
            << "the reason \"" << end_.lastReason.toStdString()
            << "\" is not on stderr: " << stderrText.toStdString();
    }
    for (size_t i = 0; i < heaterOffAtPrompt.size(); ++i)
        EXPECT_TRUE(heaterOffAtPrompt[i])
            << "the heater is still on while \"" << prompt_.Seen()[i].text.toStdString()
            << "\" waits for the operator";
    if (ended) {
        CbwFaults::Clear();  // what the board really shows
        for (int line : {3, 4, 6}) EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(line)) << "line " << line;
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
        if (c.initialised) {
            EXPECT_FALSE(gbHeatersOn);
            EXPECT_TRUE(Sim::TheInstrument().AuxLineLevel(7));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BoardFault,
                         testing::Combine(testing::ValuesIn(Cases()),
                                          testing::Values(BoardBackend::Simulated, BoardBackend::Uldaq)),
                         [](const testing::TestParamInfo<BoardFault::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    BackendName(std::get<1>(info.param));
                         });

TEST_P(DasBoards, AFailedStatusQueryIsWrittenToTheErrorLog) {
    StartBoards();
    prompt_.ExpectMsgBox("Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details");
    CbwFaults::FailNext(CbwCall::GetStatus, DEVNOTRESPONDING);
    EXPECT_TRUE(BackgroundOpClear());
    const QString log = QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt"));
    EXPECT_TRUE(log.contains("Error in BackgroundOpClear, cbGetStatus: USB device is not responding."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Parameters:  0, 0, 0, -1, 1")) << log.toStdString();
}

// One failure, one message: each call of the board tells its own, and a failure met while
// a message waits (a tick its event loop runs) is only logged.
TEST_P(DasBoards, EachCallOfTheBoardTellsItsFailureAndOneMetDuringAMessageIsLogged) {
    StartBoards();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        BoardCall boardCall;
        prompt_.ExpectMsgBox("Error in ExecSeqReads");
        ReportBoardFault("Error in ExecSeqReads");
        ASSERT_TRUE(prompt_.AllAnswered());
    }
    bool metDuringMessage = false;
    prompt_.onPrompt = [&metDuringMessage](const SeenPrompt&) {
        if (std::exchange(metDuringMessage, true)) return;
        ReportBoardFault("Error in GetExecSeqData");
    };
    prompt_.ExpectMsgBox("Error in ExecSeqReads");
    ReportBoardFault("Error in ExecSeqReads");
    prompt_.onPrompt = nullptr;
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), 3u);
    const QString log = QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt"));
    EXPECT_TRUE(log.contains("Error in GetExecSeqData")) << log.toStdString();
}

// Ending the running test meets a failure of its own (a file or an output it writes): the
// board's fault is still told, with the heater safe, and the failure goes no further.
TEST_P(DasBoards, AFailureWhileTheTestIsEndedDoesNotKeepTheFaultFromBeingTold) {
    StartBoards();
    SwitchTheHeaterOn();
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    bool ended = false;
    modUtils::SetFaultEndsRunningTest([&ended] {
        ended = true;
        throw OrvalisError(kErrDeviceIO, QStringLiteral("Device I/O error"));
    });
    bool safeAtMessage = false;
    prompt_.onPrompt = [&safeAtMessage](const SeenPrompt&) {
        const auto now = Sim::TheInstrument().Now();
        safeAtMessage = !now.stageOn && std::fabs(now.analogOut[0]) < 0.001;
    };
    prompt_.ExpectMsgBox("Error in ExecSeqReads");
    EXPECT_NO_THROW(ReportBoardFault("Error in ExecSeqReads"));
    modUtils::SetFaultEndsRunningTest(nullptr);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(ended);
    EXPECT_TRUE(safeAtMessage);
    EXPECT_EQ(end_.calls, 0);
}

namespace {

// A board fault the program cannot run past, and an end request (the system shutting down, the
// operator away) handled before the program has ended: while the running test is ended for the
// fault, under a window kept before the fault's message, or, for a fault met while the running
// test was ended for another, under that other fault's message. The program still ends as the
// fault: status 1, its reason on stderr, the heater safe.
struct RequestDuringAFatalFault {
    const char* name;
    enum { WhileTheTestIsEnded, UnderTheKeptWindow, UnderTheFirstFaultsMessage } moment;
};

void PrintTo(const RequestDuringAFatalFault& c, std::ostream* os) { *os << c.name; }

class FatalBoardFault : public DasOnBackend, public testing::WithParamInterface<RequestDuringAFatalFault> {
  protected:
    void TearDown() override {
        modUtils::SetFaultEndsRunningTest(nullptr);
        EndSignals::StopWatching();
        DasOnBackend::TearDown();
    }
};

}  // namespace

TEST_P(FatalBoardFault, AnEndRequestMeanwhileEndsAsTheFault) {
    const RequestDuringAFatalFault& c = GetParam();
    StartBoards();
    SwitchTheHeaterOn();
    ASSERT_TRUE(Sim::TheInstrument().Now().stageOn);
    std::signal(SIGTERM, SIG_DFL);  // as a program started in the foreground
    // The ordered end, as the session's end ends the program.
    EndSignals::Watch([](int) { EndProgram(0, QStringLiteral("EndOrvalis")); });
    const auto request = [] {
        ASSERT_EQ(raise(SIGTERM), 0);
        EndSignals::HandlePending();
    };
    const QString fault = QString("Error in WriteAnalogLine:") + kDeadText;
    const QString first = QStringLiteral("Error in ExecSeqReads");
    const QString kept = QStringLiteral("Error in TestLog: the disk is full");
    switch (c.moment) {
        case RequestDuringAFatalFault::WhileTheTestIsEnded:
            modUtils::SetFaultEndsRunningTest(request);
            break;
        case RequestDuringAFatalFault::UnderTheKeptWindow: {
            const TickMark tick;
            MsgBoxAfterTick(kept, Vb::vbOKOnly);
            prompt_.ExpectMsgBox(kept);
            prompt_.whileWaiting = [&request](const SeenPrompt&) { request(); };
            break;
        }
        case RequestDuringAFatalFault::UnderTheFirstFaultsMessage:
            modUtils::SetFaultEndsRunningTest([&fault] { EndOnBoardFault(fault); });
            prompt_.ExpectMsgBox(first);
            prompt_.whileWaiting = [&request](const SeenPrompt&) { request(); };
            break;
    }
    testing::internal::CaptureStderr();
    if (c.moment == RequestDuringAFatalFault::UnderTheFirstFaultsMessage) {
        EXPECT_THROW(ReportBoardFault(first), ProgramEnded);
    } else {
        EXPECT_THROW(EndOnBoardFault(fault), ProgramEnded);
    }
    const QString stderrText = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(end_.calls, 1);
    EXPECT_EQ(end_.lastCode, 1);
    EXPECT_EQ(end_.lastReason.toStdString(), fault.toStdString());
    EXPECT_TRUE(stderrText.contains(fault)) << "not on stderr: " << stderrText.toStdString();
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, FatalBoardFault,
    testing::Values(
        RequestDuringAFatalFault{"WhileTheTestIsEnded", RequestDuringAFatalFault::WhileTheTestIsEnded},
        RequestDuringAFatalFault{"UnderTheKeptWindow", RequestDuringAFatalFault::UnderTheKeptWindow},
        RequestDuringAFatalFault{"UnderTheFirstFaultsMessage",
                                 RequestDuringAFatalFault::UnderTheFirstFaultsMessage}),
    [](const testing::TestParamInfo<RequestDuringAFatalFault>& info) {
        return std::string(info.param.name);
    });
