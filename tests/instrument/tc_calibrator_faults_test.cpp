// Calibrators that keep silent, garble, answer late or refuse: each search and set
// ends with its failure and message after its full waits, on the virtual clock.
#include "tests/instrument/tc_calibrator_rig.h"

namespace {

using modTcComm::kTcCalAdditel221A;
using modTcComm::kTcCalMartel8001;
using modTcComm::kTcCalMartel8010;
using modTcComm::kTcCalUnical;
using Sim::CalibratorFault;

const QString kDegC = QString(QChar(0xB0)) + "C";

struct FaultCase {
    short type;
    CalibratorFault fault;
};

std::string FaultName(CalibratorFault f) {
    switch (f) {
        case CalibratorFault::None:
            return "None";
        case CalibratorFault::NoReply:
            return "NoReply";
        case CalibratorFault::GarbledReply:
            return "Garbled";
        case CalibratorFault::WrongChecksum:
            return "WrongChecksum";
        case CalibratorFault::LateReply:
            return "Late";
        case CalibratorFault::Refusal:
            return "QuestionMark";
    }
    return "?";
}

bool Silent(CalibratorFault f) { return f == CalibratorFault::NoReply || f == CalibratorFault::LateReply; }

// Only silence stops a Unical: what answers its bytes is not examined. Only the Unical
// frame has a checksum; the text models pass that fault by.
bool Fails(const FaultCase& c) {
    if (c.type == kTcCalUnical) return Silent(c.fault);
    return c.fault != CalibratorFault::WrongChecksum;
}

// The time a set takes when nothing useful comes back: the Unical waits 10 s for
// the first echo, the Martel 8001 reads after 3 s and waits 3 s more, the Martel
// 8010 spends 6 s and the Additel 3 s on each of three attempts.
qint64 SilentSetMs(short type) {
    switch (type) {
        case kTcCalUnical:
            return 10000;
        case kTcCalMartel8001:
            return 6000;
        case kTcCalMartel8010:
            return 18000;
        default:
            return 9000;
    }
}

std::vector<FaultCase> AllFaultCases() {
    std::vector<FaultCase> cases;
    for (const short type : {kTcCalUnical, kTcCalMartel8001, kTcCalMartel8010, kTcCalAdditel221A})
        for (const CalibratorFault f :
             {CalibratorFault::NoReply, CalibratorFault::GarbledReply, CalibratorFault::WrongChecksum,
              CalibratorFault::LateReply, CalibratorFault::Refusal})
            cases.push_back({type, f});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return "Type" + std::to_string(info.param.type) + FaultName(info.param.fault);
}

class FaultySearch : public TcCalibratorRig, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultySearch, FindsNothingAndSaysWhere) {
    const FaultCase& c = GetParam();
    Put(2, c.type).SetFault(c.fault);
    gTcCalType = c.type;
    QString text;
    const bool found = modTcComm::InitTCCalibrator(text);
    EXPECT_EQ(found, !Fails(c));
    if (Fails(c)) {
        EXPECT_EQ(text, "Tc Calibrator not found on COM Ports 2-2");
        EXPECT_EQ(gTcCalComPort, 0);
    }
    EXPECT_LT(ElapsedMs(), 20000);
}

INSTANTIATE_TEST_SUITE_P(TcCalibrator, FaultySearch, ::testing::ValuesIn(AllFaultCases()), CaseName);

class FaultySet : public TcCalibratorRig, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultySet, IsNotConfirmedAndTheProblemIsLogged) {
    const FaultCase& c = GetParam();
    Sim::SimCalibrator& sim = Found(2, c.type);
    sim.SetFault(c.fault);
    QString text;
    const bool ok = modTcComm::SetTCCalTemp(50, text);
    EXPECT_EQ(ok, !Fails(c));
    if (!Fails(c)) return;

    EXPECT_EQ(text, "Problem sending Tc Calibrator command: 50" + kDegC);
    ASSERT_FALSE(TestLogLines().isEmpty());
    EXPECT_TRUE(TestLogLines().last().startsWith(text)) << TestLogLines().last().toStdString();
    if (c.type == kTcCalUnical) {
        EXPECT_EQ(gTcCommErrText, "Error in Unical SetTCCalTemp: No reply from the calibrator");
    }
    if (c.fault == CalibratorFault::NoReply) {
        // Every wait lasts its full time, and no longer.
        EXPECT_GE(ElapsedMs(), SilentSetMs(c.type));
        EXPECT_LT(ElapsedMs(), SilentSetMs(c.type) + 1000);
    }
    EXPECT_LT(ElapsedMs(), 20000);
}

INSTANTIATE_TEST_SUITE_P(TcCalibrator, FaultySet, ::testing::ValuesIn(AllFaultCases()), CaseName);

// A reply that comes just before the end of its wait still counts.
struct InTimeCase {
    short type;
    qint64 replyDelayMs;
};

class ReplyJustInTime : public TcCalibratorRig, public ::testing::WithParamInterface<InTimeCase> {};

TEST_P(ReplyJustInTime, IsTaken) {
    const InTimeCase& c = GetParam();
    Sim::SimCalibrator& sim = Put(2, c.type);
    sim.SetReplyDelayMs(c.replyDelayMs);
    gTcCalType = c.type;
    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_TRUE(modTcComm::SetTCCalTemp(50, text)) << gTcCommErrText.toStdString();
    EXPECT_DOUBLE_EQ(sim.Temperature(), 50.0);
}

INSTANTIATE_TEST_SUITE_P(TcCalibrator, ReplyJustInTime,
                         ::testing::Values(InTimeCase{kTcCalUnical, 9900}, InTimeCase{kTcCalMartel8001, 2950},
                                           InTimeCase{kTcCalMartel8010, 2950},
                                           InTimeCase{kTcCalAdditel221A, 2950}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// A device that fails as soon as it is written to.
class BrokenPeer : public SerialPeer {
  public:
    void Receive(const QByteArray&) override { throw SerialError(kErrDeviceIO); }
    QByteArray Send() override { return {}; }
};

using TcCalibratorLinkErrors = TcCalibratorRig;

TEST_F(TcCalibratorLinkErrors, ASetUpThatFailsShowsItsErrorAndFindsNothing) {
    BrokenPeer broken;
    peers[2] = &broken;
    const struct {
        short type;
        const char* box;
    } cases[] = {
        {kTcCalMartel8001, "Error in SetupTcCalibratorMartel8001: Device I/O error"},
        {kTcCalMartel8010, "Error in SetupTcCalibratorMartel8010: Device I/O error"},
        {kTcCalAdditel221A, "Error in SetupTcCalibratorAdditel221A: Device I/O error"},
    };
    for (const auto& c : cases) {
        gTcCalType = c.type;
        prompts.ExpectMsgBox(c.box);
        QString text;
        EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
        EXPECT_EQ(text, "Tc Calibrator not found on COM Ports 2-2");
        EXPECT_TRUE(prompts.AllAnswered()) << c.box;
    }
    // The Unical's frame keeps its error for the callers instead.
    gTcCalType = kTcCalUnical;
    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(gTcCommErrText, "Error in SendTCCmd: Device I/O error");
}

TEST_F(TcCalibratorLinkErrors, ASetOnABrokenLinkKeepsItsErrorText) {
    BrokenPeer broken;
    peers[2] = &broken;
    gTcCalComPort = 2;
    const struct {
        short type;
        const char* error;
    } cases[] = {
        {kTcCalUnical, "Error in Unical SetTCCalTemp: Device I/O error"},
        {kTcCalMartel8001, "Error in Martel 8001 SetTCCalTemp: Device I/O error"},
        {kTcCalMartel8010, "Error in Martel 8010 SetTCCalTemp: Device I/O error"},
        {kTcCalAdditel221A, "Error in Additel 221A SetTCCalTemp: Device I/O error"},
    };
    for (const auto& c : cases) {
        gTcCalType = c.type;
        QString text;
        EXPECT_FALSE(modTcComm::SetTCCalTemp(50, text));
        EXPECT_EQ(gTcCommErrText, c.error);
    }
}

TEST_F(TcCalibratorLinkErrors, APortThatDoesNotOpenGetsNothingSent) {
    gTcCalType = kTcCalAdditel221A;
    gTcCalComPort = 9;  // no device there any more
    QString text;
    EXPECT_FALSE(modTcComm::SetTCCalTemp(50, text));
    EXPECT_EQ(gTcCommErrText, "Error in OpenCommPort: Invalid port number");
    EXPECT_EQ(ElapsedMs(), 0);

    gTcCalComPort = 0;  // none found: nothing is tried
    gTcCommErrText.clear();
    EXPECT_FALSE(modTcComm::SetTCCalTemp(50, text));
    EXPECT_TRUE(gTcCommErrText.isEmpty());
}

}  // namespace
