// The port list and the search of the ports for a chiller.
#include "tests/instrument/chiller_rig.h"

namespace {

using Sim::ChillerModel;

// The three status requests the search sends, in the order it sends them: the framed Thermo
// request, then Lytron's, then PolyScience's. EachFamilyOnItsPort checks this order on a silent
// port.
const QByteArray kThermoStatus = Hex("CA00010900F5");
const QByteArray kLytronStatus = "\nR\r";
const QByteArray kPolyStatus = "RW\r";

// Fixture for runs of modChiller::InitialSerialPortTests. It adds the prompts a search is expected
// to raise and a way to place a chiller the program has not yet found.
class ChillerSearch : public ChillerRig {
  protected:
    // Every search that reaches the ports raises the modeless wait form twice, so both are
    // expected. Tests that end in manual control add ExpectManualFallback after it.
    void ExpectNotice() {
        operatorPrompt.ExpectModeless("frmChillerSerialPortWait");
        operatorPrompt.ExpectModeless("frmChillerSerialPortWait");
    }
    // The exclamation box the search shows when no port answers as a chiller. The refusal and
    // nothing-answering cases expect it after the wait notice.
    void ExpectManualFallback() {
        operatorPrompt.ExpectMsgBox("No response from the Chiller!", Vb::vbOK, Vb::vbExclamation,
                                    "Chiller Serial-Link Check");
    }
    // A chiller on COM n for the search to find (the program knows nothing of it yet).
    Sim::SimChiller& Place(ChillerModel model, int port) {
        Sim::SimChiller& c = Chiller(model, port);
        // Port 0 and type -1 are what a failed search leaves, as the refusal tests check, so any
        // port and type seen afterwards were set by the search itself.
        gChillerComPort = 0;
        gChillerType = -1;
        return c;
    }
};

// COM1 and COM3 open while COM2 does not. The enumeration keeps only the two that open, in
// ascending order, sets gbComPortsFound and logs each found port to TestLog.txt.
TEST_F(ChillerSearch, ListsThePortsThatOpenAndLogsThem) {
    SilentPort(1);
    SilentPort(3);
    EXPECT_TRUE(modIO::EnumComPorts());
    EXPECT_EQ(gComPorts, (QList<short>{1, 3}));
    EXPECT_TRUE(gbComPortsFound);
    EXPECT_TRUE(Logged("TestLog.txt", "Serial Port COM 1 found"));
    EXPECT_TRUE(Logged("TestLog.txt", "Serial Port COM 3 found"));
    EXPECT_FALSE(Logged("TestLog.txt", "Serial Port COM 2 found"));
}

// One chiller family placed on one port, with the found-text it must give and the exact requests
// its port must receive before the search stops.
struct FindCase {
    const char* name;
    ChillerModel model;
    int port;
    QString foundText;
    QList<QByteArray> requestsOnItsPort;
};

class ChillerSearchFinds : public ChillerSearch, public ::testing::WithParamInterface<FindCase> {};

// A silent device on COM1 is asked in all three ways, the chiller's port until its
// family answers, and a chiller on a later port is never asked.
TEST_P(ChillerSearchFinds, EachFamilyOnItsPort) {
    const FindCase& c = GetParam();
    SilentPort(1);
    Sim::SimChiller& chiller = Place(c.model, c.port);
    // The PolyScience on COM7 lies past the found chiller, so the search must stop at its first
    // match and never write to it.
    Sim::SimChiller& later = Place(ChillerModel::PolyScience, 7);
    ExpectNotice();

    modChiller::InitialSerialPortTests();

    EXPECT_EQ(gChillerType, short(c.model));
    EXPECT_EQ(gChillerComPort, c.port);
    EXPECT_EQ(modChiller::ChillerFoundText(gChillerComPort), c.foundText);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1) << "the control mode stays serial";
    // COM1 has the ScriptedPeer of SilentPort(1). Since it answered nothing, it must have received
    // all three requests, in family order.
    EXPECT_EQ(static_cast<ScriptedPeer*>(peers[1])->writes,
              (QList<QByteArray>{kThermoStatus, kLytronStatus, kPolyStatus}));
    EXPECT_EQ(chiller.Received(), c.requestsOnItsPort);
    EXPECT_TRUE(later.Received().isEmpty());
    // MSComm2 is left closed after the search.
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

// A family is asked in search order until it answers: Merlin and Thermoflex after the framed
// request alone, Lytron after the framed and Lytron requests, PolyScience after all three. Ports 2
// to 5 all lie between the silent COM1 and the later chiller on COM7.
const FindCase kFinds[] = {
    {"MerlinM25", ChillerModel::MerlinM25, 2, "Merlin M25 Chiller found on COM port 2", {kThermoStatus}},
    {"Thermoflex900",
     ChillerModel::Thermoflex900,
     3,
     "Thermoflex 900 Chiller found on COM port 3",
     {kThermoStatus}},
    {"LytronKodiak",
     ChillerModel::LytronKodiak,
     4,
     "Lytron Kodiak Chiller found on COM port 4",
     {kThermoStatus, kLytronStatus}},
    {"PolyScience",
     ChillerModel::PolyScience,
     5,
     "PolyScience Chiller found on COM port 5",
     {kThermoStatus, kLytronStatus, kPolyStatus}},
};

INSTANTIATE_TEST_SUITE_P(Families, ChillerSearchFinds, ::testing::ValuesIn(kFinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChillerSearch, LogsTheExchangeInTheChillerLog) {
    Place(ChillerModel::Thermoflex900, 3);
    ExpectNotice();
    modChiller::InitialSerialPortTests();
    const QStringList lines = LogLines("ChillerLog.txt");
    // Exactly three lines: the port opened, the framed status request sent, and the 11-byte reply.
    // The Thermoflex answers the first request, so no Lytron or PolyScience line follows.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("COM3 has been opened... on "));
    EXPECT_TRUE(lines[1].startsWith("Sending Chiller Status Request CMD to Thermo Fischer Chiller on "));
    EXPECT_TRUE(lines[2].startsWith("A total of 11 bytes received from Thermo Fischer Chiller on "));
}

// The search is long: the busy pointer shows from its first wait to its end, notice included.
TEST_F(ChillerSearch, ShowsTheBusyPointerWhileItSearches) {
    Place(ChillerModel::Thermoflex900, 3);
    ExpectNotice();
    // Every prompt the search raises, both wait notices included, must come while the busy pointer
    // is on.
    operatorPrompt.onPrompt = [this](const SeenPrompt&) { EXPECT_TRUE(operatorPrompt.busy); };
    modChiller::InitialSerialPortTests();
    // The hook captures this; clearing it stops it checking prompts raised after the search.
    operatorPrompt.onPrompt = nullptr;
    // Exactly one change on and one off: the pointer is set once at the start and cleared once at
    // the end.
    EXPECT_EQ(operatorPrompt.pointerChanges, (std::vector<bool>{true, false}));
}

// A reply that comes in a few bytes at a time is read whole.
TEST_F(ChillerSearch, ReadsAReplyThatComesInPieces) {
    Sim::SimChiller chiller(ChillerModel::Thermoflex900);
    TricklePeer line(chiller, 3);
    // The trickling line is COM2. The search must gather its pieces into the whole reply before
    // judging it, or the Thermoflex (type 1) would be passed by.
    peers[2] = &line;
    ExpectNotice();
    modChiller::InitialSerialPortTests();
    EXPECT_EQ(gChillerType, 1);
    EXPECT_EQ(gChillerComPort, 2);
}

struct RefuseCase {
    const char* name;
    QList<QByteArray> replies;  // to the framed, Lytron and PolyScience requests
};

class ChillerSearchRefuses : public ChillerSearch, public ::testing::WithParamInterface<RefuseCase> {};

// Replies of the length a family gives, but not of its form, find no chiller.
TEST_P(ChillerSearchRefuses, ARightLengthWrongFrame) {
    // The replies answer the requests in order, so the one entry that is malformed is the only
    // reply the search gets to judge.
    ScriptedPeer device(GetParam().replies);
    peers[3] = &device;
    ExpectNotice();
    ExpectManualFallback();
    modChiller::InitialSerialPortTests();
    EXPECT_EQ(gChillerType, -1);
    EXPECT_EQ(gChillerComPort, 0);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    // Three writes show that a wrong reply from one family does not stop the search asking the
    // next.
    EXPECT_EQ(device.writes.size(), 3) << "every family was asked";
}

// A well-formed framed status reply built by the test's own encoder. Changed copies it and alters
// one byte, so each case breaks a single field.
const QByteArray kMerlinStatus = ChillerWire::Frame(ChillerWire::kCmdStatus, Hex("0100"));  // 8 bytes
QByteArray Changed(QByteArray b, int at, char to) {
    b[at] = to;
    return b;
}

// Framed cases change byte 0 (lead), 2 (address), 3 (echo), 4 (length) or 7 (checksum, low bit
// flipped), or carry one data byte instead of two. Leading empty entries hold the places of the
// requests before the family under test. The Lytron string is split so the escape \x01 ends there,
// since a C++ hex escape would also take the digits after it. PolyScience is refused with "!",
// with no CR, and with the digit 2.
const RefuseCase kRefusals[] = {
    {"FramedWrongLead", {Changed(kMerlinStatus, 0, '\xCB')}},
    {"FramedWrongAddress", {Changed(kMerlinStatus, 2, '\x02')}},
    {"FramedWrongEcho", {Changed(kMerlinStatus, 3, '\x20')}},
    {"FramedWrongLength", {Changed(kMerlinStatus, 4, '\x03')}},
    {"FramedWrongChecksum", {Changed(kMerlinStatus, 7, char(kMerlinStatus[7] ^ 0x01))}},
    {"FramedTooShort", {ChillerWire::Frame(ChillerWire::kCmdStatus, Hex("01"))}},
    {"LytronControlCharacter",
     {QByteArray(),
      "\nR 0000\x01"
      "001\r"}},
    {"LytronNoCr", {QByteArray(), "\nR 00000001 "}},
    {"LytronTooShort", {QByteArray(), "\nR 00001\r"}},
    {"PolyScienceBang", {QByteArray(), QByteArray(), "!\r"}},
    {"PolyScienceNoCr", {QByteArray(), QByteArray(), "1 "}},
    {"PolyScienceOtherDigit", {QByteArray(), QByteArray(), "2\r"}},
};

INSTANTIATE_TEST_SUITE_P(Replies, ChillerSearchRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A PolyScience answers its status with "0" or "1", or "?" when it does not tell.
TEST_F(ChillerSearch, PolyScienceStatusRepliesThatFindIt) {
    // Each reply runs a whole search with a fresh ScriptedPeer on COM3, its first two entries
    // empty as in the refusal cases. "0", "1" and "?" each give type 3 on port 3.
    for (const QByteArray reply : {"0\r", "1\r", "?\r"}) {
        ScriptedPeer device({QByteArray(), QByteArray(), reply});
        peers[3] = &device;
        ExpectNotice();
        modChiller::InitialSerialPortTests();
        EXPECT_EQ(gChillerType, 3) << reply.toStdString();
        EXPECT_EQ(gChillerComPort, 3) << reply.toStdString();
    }
}

struct FormCase {
    const char* name;
    ChillerModel model;
    // A captureless lambda in kForms converts to this pointer; it turns one reply form on in the
    // simulated chiller's Params.
    void (*form)(Sim::SimChiller::Params&);
};

class SimulatedChillerForms : public ChillerSearch, public ::testing::WithParamInterface<FormCase> {};

// The simulated chiller, in each reply form its protocol allows, is found, switched and read.
TEST_P(SimulatedChillerForms, AreUnderstood) {
    const FormCase& c = GetParam();
    Sim::SimChiller::Params params;
    // Bath, room and set point all at 23 make the expected reading "23" whichever of them a
    // protocol reports.
    params.bathTemp = params.roomTemp = params.setPoint = 23;
    c.form(params);
    Sim::SimChiller& chiller = Chiller(c.model, 3, params);
    // As in Place, the globals are reset after placing the chiller so that only the search can set
    // them.
    gChillerComPort = 0;
    gChillerType = -1;
    ExpectNotice();
    modChiller::InitialSerialPortTests();
    ASSERT_EQ(gChillerType, short(c.model));
    ASSERT_EQ(gChillerComPort, 3);
    // The driver is looked up from the found type, so switching goes through whichever family the
    // search chose.
    EXPECT_TRUE(ChillerDriverOf(gChillerType)->switchOn(true));
    EXPECT_TRUE(chiller.Now().on);
    EXPECT_EQ(modChiller::ReadChillerTemp(), "23");
}

// The form flags are set only in Lytron and PolyScience cases; every other case keeps the default
// Params.
const FormCase kForms[] = {
    {"MerlinM25", ChillerModel::MerlinM25, [](Sim::SimChiller::Params&) {}},
    {"Thermoflex900", ChillerModel::Thermoflex900, [](Sim::SimChiller::Params&) {}},
    {"Lytron", ChillerModel::LytronKodiak, [](Sim::SimChiller::Params&) {}},
    {"LytronBareOnOff", ChillerModel::LytronKodiak,
     [](Sim::SimChiller::Params& p) { p.lytronBareOnOff = true; }},
    {"LytronPaddedReading", ChillerModel::LytronKodiak,
     [](Sim::SimChiller::Params& p) { p.lytronPaddedReading = true; }},
    {"PolyScience", ChillerModel::PolyScience, [](Sim::SimChiller::Params&) {}},
    {"PolyScienceStatusUnknown", ChillerModel::PolyScience,
     [](Sim::SimChiller::Params& p) { p.polyScienceStatusUnknown = true; }},
};

INSTANTIATE_TEST_SUITE_P(Forms, SimulatedChillerForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChillerSearch, WithoutPortsSaysSoAndLeavesTheControlMode) {
    // No port is set up, so the search stops with the no-port box, and the control mode keeps its
    // serial value 1, unlike the no-response fallback, which writes 0.
    operatorPrompt.ExpectMsgBox("No COM Ports Available", Vb::vbOK, Vb::vbOKOnly, "Comm Port Problem");
    modChiller::InitialSerialPortTests();
    EXPECT_FALSE(gbComPortsFound);
    EXPECT_EQ(gChillerType, -1);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
}

// Each family's wait runs its full time: half a second, then three seconds for a reply.
TEST_F(ChillerSearch, NothingAnsweringEndsInManualControlAfterTheFullWaits) {
    SilentPort(1);
    gbFullOperation = true;
    ExpectNotice();
    ExpectManualFallback();
    const double start = Seconds();
    modChiller::InitialSerialPortTests();
    // Worked: 0.5 s plus 3.5 s for each of the three families gives at least 11.0 s on the clock.
    EXPECT_GE(Seconds() - start, 0.5 + 3 * 3.5);
    EXPECT_EQ(gChillerType, -1);
    EXPECT_EQ(gChillerComPort, 0);
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 0);
    EXPECT_EQ(modChiller::ChillerFoundText(gChillerComPort),
              "No Chiller found on any COM port." + QString(45, ' '));
    // The no-chiller sentence has 33 characters; 45 spaces of padding bring it to 78.
    EXPECT_EQ(modChiller::ChillerFoundText(gChillerComPort).size(), 78);
    for (const char* family : {"Thermo Fischer", "Lytron", "PolyScience"}) {
        EXPECT_TRUE(Logged("ChillerLog.txt", QString("No Data Received from %1 Chiller").arg(family)));
        EXPECT_TRUE(
            Logged("TestLog.txt", QString("Chiller Error: No Data Received from %1 Chiller").arg(family)));
    }
    // The manual control was saved with the instrument's parameters.
    EXPECT_EQ(modFileUtils::ReadIniValue(modFileUtils::SysFilePath(), "SysParams", "ChillerControl"), "0");
}

TEST(ChillerFoundText, OtherTypesAreNamedByNumber) {
    // A plain TEST with no rig, so gChillerType is put back to -1 by hand at the end. Type 7 has
    // no family and gets the fallback text, and port 0 leaves the found-text without a number.
    gChillerType = 7;
    EXPECT_EQ(modChiller::ChillerFoundText(3), "Unhandled message code: 7");
    gChillerType = 1;
    EXPECT_EQ(modChiller::ChillerFoundText(0), "Thermoflex 900 Chiller found on COM port ");
    gChillerType = -1;
}

}  // namespace
