// Finding the chosen calibrator on the COM ports.
#include "core/settings_file.h"
#include "tests/instrument/tc_calibrator_rig.h"

namespace {

using modTcComm::kTcCalAdditel221A;
using modTcComm::kTcCalManual;
using modTcComm::kTcCalMartel8001;
using modTcComm::kTcCalMartel8010;
using modTcComm::kTcCalUnical;

// Builds the progress line the search sends to the calibration window for each port it tries; the
// model test expects it for ports 1 and 3 only, so the chiller's port 2 gets no such line.
QString Searching(int port) {
    return "  ... searching for Tc Calibrator on COM port #" + QString::number(port) + " ...";
}

// Pairs a model with the start of its found message; the expected text appends "found on COM Port
// #3" straight after it, so each foundText ends in a space.
struct FindCase {
    short type;
    const char* foundText;
};

class FindsEachModel : public TcCalibratorRig, public ::testing::WithParamInterface<FindCase> {};

// COM1 holds another model, COM2 the chiller (which would answer anything), COM3 the
// calibrator chosen: the chiller is never sent a byte and COM3 is found.
TEST_P(FindsEachModel, OnItsPortPassingOverAnotherModelAndTheChiller) {
    const FindCase& c = GetParam();
    // (c.type + 1) % 4 always differs from c.type, so COM1 holds a model other than the chosen
    // one; the search must try it (it is logged) and pass over it.
    Put(1, (c.type + 1) % 4);
    // Five canned "OK" lines let the chiller answer several writes if any reached it; the test
    // then requires that it received no bytes at all.
    FixedReplyPeer chiller({"OK\r\n", "OK\r\n", "OK\r\n", "OK\r\n", "OK\r\n"});
    peers[2] = &chiller;
    // The chiller's port and type mark COM2 as taken, so the search skips it instead of probing
    // it.
    gChillerComPort = 2;
    gChillerType = 3;
    Sim::SimCalibrator& wanted = Put(3, c.type);
    gTcCalType = c.type;

    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_EQ(text, QString(c.foundText) + "found on COM Port #3");
    EXPECT_EQ(gTcCalComPort, 3);
    EXPECT_EQ(gTcCalType, c.type);
    EXPECT_TRUE(chiller.received.isEmpty()) << chiller.received.toHex(' ').toStdString();
    EXPECT_FALSE(wanted.Received().isEmpty());
    // Exactly two progress lines, in port order, show that COM2 was skipped and that the search
    // stopped at COM3.
    EXPECT_EQ(calibration.log().Strings(), QStringList({"WriteTcCalTextMsg(" + Searching(1) + ")",
                                                        "WriteTcCalTextMsg(" + Searching(3) + ")"}));
    // The settings file keeps the choice.
    EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "TcCalType"),
              c.type == 0 ? QString() : QString::number(c.type));
}

// Each parameter is named "Type" plus its model number, which gives four distinct test names.
INSTANTIATE_TEST_SUITE_P(TcCalibrator, FindsEachModel,
                         ::testing::Values(FindCase{kTcCalUnical, "Unical TC Calibrator "},
                                           FindCase{kTcCalMartel8001, "Martel 8001 Calibrator "},
                                           FindCase{kTcCalMartel8010, "Martel 8010 Calibrator "},
                                           FindCase{kTcCalAdditel221A, "Additel 221A Calibrator "}),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

using TcCalibratorSearch = TcCalibratorRig;

// Found marks COM3 as the remembered port; with COM3 made silent, the first search tries only that
// port ("3-3"), leaves ports 1 and 5 untouched and resets the remembered port to 0.
TEST_F(TcCalibratorSearch, TheRememberedPortAloneIsTriedAndForgottenWhenSilent) {
    Sim::SimCalibrator& first = Put(1, kTcCalAdditel221A);
    Sim::SimCalibrator& remembered = Found(3, kTcCalAdditel221A);
    Sim::SimCalibrator& last = Put(5, kTcCalAdditel221A);
    remembered.SetFault(Sim::CalibratorFault::NoReply);

    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "Tc Calibrator not found on COM Ports 3-3");
    EXPECT_EQ(gTcCalComPort, 0);
    EXPECT_TRUE(first.Received().isEmpty());
    EXPECT_TRUE(last.Received().isEmpty());

    // The next search tries every port again and takes the first that answers.
    EXPECT_TRUE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "Additel 221A Calibrator found on COM Port #1");
    EXPECT_EQ(gTcCalComPort, 1);
    // Each of the two searches sets the busy pointer and then restores it, which gives true, false
    // twice.
    EXPECT_EQ(prompts.pointerChanges, (std::vector<bool>{true, false, true, false}))
        << "busy while it searches";
}

// The remembered port is the chiller's, so the search skips it and scans on, finding the Martel
// 8010 on COM4.
TEST_F(TcCalibratorSearch, ARememberedPortThatIsNowTheChillersIsNotTried) {
    FixedReplyPeer chiller;
    peers[3] = &chiller;
    Put(4, kTcCalMartel8010);
    gTcCalType = kTcCalMartel8010;
    gTcCalComPort = 3;
    gChillerComPort = 3;
    gChillerType = 0;

    QString text;
    EXPECT_TRUE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "Martel 8010 Calibrator found on COM Port #4");
    EXPECT_TRUE(chiller.received.isEmpty());
}

// None of the three Unicals answers as the Additel that is sought, and the failure message names
// the span 1-5 that covers them.
TEST_F(TcCalibratorSearch, NothingAnsweringNamesTheRangeSearched) {
    Put(1, kTcCalUnical);
    Put(3, kTcCalUnical);
    Put(5, kTcCalUnical);
    gTcCalType = kTcCalAdditel221A;
    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "Tc Calibrator not found on COM Ports 1-5");
    EXPECT_EQ(gTcCalComPort, 0);
}

// With no peers at all, and then with only the chiller's port, the search reports no available
// port rather than a not-found range.
TEST_F(TcCalibratorSearch, NoPortsOrOnlyTheChillersPortMeansNoPortAvailable) {
    gTcCalType = kTcCalUnical;
    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "No comm ports available!");

    FixedReplyPeer chiller;
    peers[2] = &chiller;
    gChillerComPort = 2;
    gChillerType = 2;
    // Cleared so that the second check cannot pass on the message left over from the first call.
    text.clear();
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "No comm ports available!");
    EXPECT_TRUE(chiller.received.isEmpty());
}

// For the manual type, InitTCCalibrator succeeds at once: text stays as it was, nothing is sent or
// logged, and the virtual clock does not move.
TEST_F(TcCalibratorSearch, TheManualCalibratorIsFoundAtOnceWithoutTraffic) {
    Sim::SimCalibrator& sim = Put(1, kTcCalUnical);
    gTcCalType = kTcCalManual;
    QString text = "unchanged";
    EXPECT_TRUE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(sim.Received().isEmpty());
    EXPECT_TRUE(calibration.log().calls.empty());
    EXPECT_EQ(ElapsedMs(), 0);

    // Nothing is sent to it either.
    EXPECT_FALSE(modTcComm::SetTCCalTemp(50, text));
    // The set still fails for the manual type, with a message that ends in the degree sign and
    // "C".
    EXPECT_EQ(text, "Problem sending Tc Calibrator command: 50" + QString(QChar(0xB0)) + "C");
}

// Devices that answer with replies of the right length but the wrong frame are not
// taken for the calibrator.
struct WrongFrameCase {
    const char* name;
    short type;
    // FixedReplyPeer answers each write with the next entry, and an empty entry means no reply to
    // that write; once the list runs out the peer stays silent.
    QList<QByteArray> replies;  // one per write of the set-up
};

class WrongFrame : public TcCalibratorRig, public ::testing::WithParamInterface<WrongFrameCase> {};

// A lone peer on COM2 plays the wrong replies, so the search fails and names only port 2.
TEST_P(WrongFrame, IsRefused) {
    const WrongFrameCase& c = GetParam();
    FixedReplyPeer peer(c.replies);
    peers[2] = &peer;
    gTcCalType = c.type;
    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    EXPECT_EQ(text, "Tc Calibrator not found on COM Ports 2-2");
}

// Each reply list is close to a valid one but differs in framing: a leading space, a "?" refusal,
// a missing line ending, or lower case.
const WrongFrameCase kWrongFrames[] = {
    {"Martel8001Display", kTcCalMartel8001, {"0.0\r\n", "", "", "", "v0.0\r\n"}},
    {"Martel8001Refusal", kTcCalMartel8001, {"?\r\n", "", "", "", "0.0\r\n"}},
    {"Martel8010Identity", kTcCalMartel8010, {"", "", "", "", " MARTEL,8010,108765,2.14\r\n"}},
    {"Martel8010Chatter",
     kTcCalMartel8010,
     {"?\r\n", "?\r\n", "?\r\n", "?\r\n", "MARTEL,8010,108765,2.14\r\n"}},
    {"Additel221AOk", kTcCalAdditel221A, {"OKOK"}},
    {"Additel221ALowerCase", kTcCalAdditel221A, {"ok\r\n"}},
};
INSTANTIATE_TEST_SUITE_P(TcCalibrator, WrongFrame, ::testing::ValuesIn(kWrongFrames),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the model's reply is not pinned down, every form it may take is accepted: a
// Unical byte may be answered by anything (an acknowledgement as well as its echo), a
// Martel 8010 identity is whatever begins with "MARTEL".
class ReplyForm : public TcCalibratorRig, public ::testing::WithParamInterface<WrongFrameCase> {};

// The same single peer on COM2, but here the search must succeed and remember that port.
TEST_P(ReplyForm, IsFound) {
    const WrongFrameCase& c = GetParam();
    FixedReplyPeer peer(c.replies);
    peers[2] = &peer;
    gTcCalType = c.type;
    QString text;
    EXPECT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_EQ(gTcCalComPort, 2);
}

// Turns a byte string into one-byte replies, so a peer answering each written byte with its
// counterpart echoes the frames byte by byte.
QList<QByteArray> EachByte(const QByteArray& frames) {
    QList<QByteArray> replies;
    for (const char b : frames) replies.append(QByteArray(1, b));
    return replies;
}

// Each Unical list holds 14 replies, one per byte of the two 7-byte frames in the echo string.
const WrongFrameCase kReplyForms[] = {
    {"UnicalAcknowledgement", kTcCalUnical, QList<QByteArray>(14, "\x06")},
    {"UnicalEcho", kTcCalUnical, EachByte(QByteArray::fromHex("011A2A0000002A01190200000002"))},
    {"UnicalText", kTcCalUnical, QList<QByteArray>(14, "OK\r\n")},
    {"Martel8010FourFields", kTcCalMartel8010, {"", "", "", "", "MARTEL,8010,108765,2.14\r\n"}},
    {"Martel8010Dashes", kTcCalMartel8010, {"", "", "", "", "MARTEL-8010-108765-2.14\r\n"}},
    {"Martel8010Words", kTcCalMartel8010, {"", "", "", "", "MARTEL ELECTRONICS 8010 rev 2\r\n"}},
    {"Martel8010NameAlone", kTcCalMartel8010, {"", "", "", "", "MARTEL"}},
};
INSTANTIATE_TEST_SUITE_P(TcCalibrator, ReplyForm, ::testing::ValuesIn(kReplyForms),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulated calibrators, in each reply form their protocol allows, are found and set.
struct SimFormCase {
    const char* name;
    short type;
    // A captureless lambda converts to this function pointer, so each case can set the sim's reply
    // form after Put has created it.
    void (*form)(Sim::SimCalibrator&);
};

class SimulatedCalibratorForms : public TcCalibratorRig, public ::testing::WithParamInterface<SimFormCase> {};

// After the sim on COM2 is put in its form, the search and a 50 degree set must both succeed, and
// the sim must end at 50.0.
TEST_P(SimulatedCalibratorForms, AreFoundAndSet) {
    const SimFormCase& c = GetParam();
    Sim::SimCalibrator& sim = Put(2, c.type);
    c.form(sim);
    gTcCalType = c.type;
    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_TRUE(modTcComm::SetTCCalTemp(50, text)) << gTcCommErrText.toStdString();
    EXPECT_DOUBLE_EQ(sim.Temperature(), 50.0);
}

const SimFormCase kSimForms[] = {
    {"UnicalAcknowledging", kTcCalUnical, [](Sim::SimCalibrator&) {}},
    {"UnicalEchoing", kTcCalUnical,
     [](Sim::SimCalibrator& s) { static_cast<Sim::SimUnical&>(s).SetAnswer(Sim::SimUnical::Answer::Echo); }},
    {"Martel8010", kTcCalMartel8010, [](Sim::SimCalibrator&) {}},
    {"Martel8010LongerIdentity", kTcCalMartel8010,
     [](Sim::SimCalibrator& s) {
         // The static_cast relies on Put having built the model that matches c.type.
         static_cast<Sim::SimMartel8010&>(s).SetIdentity("MARTEL ELECTRONICS CORP. 8010 S/N 108765 V2.14");
     }},
};
INSTANTIATE_TEST_SUITE_P(TcCalibrator, SimulatedCalibratorForms, ::testing::ValuesIn(kSimForms),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that comes after its wait stays on the line while the port is closed; the next
// opening clears it, so it answers nothing later.
class LateAnswer : public TcCalibratorRig, public ::testing::WithParamInterface<short> {};

// The 3500 ms reply delay makes the first search fail, and advancing the clock 60 s lets the late
// reply arrive; with the sim then silent, only that stale reply could make the second search
// succeed.
TEST_P(LateAnswer, FromOneSearchDoesNotAnswerTheNext) {
    Sim::SimCalibrator& sim = Put(2, GetParam());
    gTcCalType = GetParam();
    sim.SetReplyDelayMs(3500);
    QString text;
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text));
    clock.Advance(60 * 1000);  // the operator reads the message; the answer has come meanwhile
    sim.SetFault(Sim::CalibratorFault::NoReply);
    EXPECT_FALSE(modTcComm::InitTCCalibrator(text)) << "found by the answer to the search before";
}

// Covers only the Martel 8010 and the Additel 221A, named by their model numbers.
INSTANTIATE_TEST_SUITE_P(TcCalibrator, LateAnswer, ::testing::Values(kTcCalMartel8010, kTcCalAdditel221A),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
