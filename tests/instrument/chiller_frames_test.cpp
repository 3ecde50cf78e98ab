// Every frame the program sends to a chiller, byte for byte, and its reading of
// every reply, per protocol.
#include <functional>

#include "tests/instrument/chiller_rig.h"

namespace {

using Sim::ChillerModel;

// ---- What the program sends -----------------------------------------------------------------

struct SentCase {
    const char* name;
    ChillerModel model;
    // A captureless lambda calling one modChiller or modIO entry, run against the chiller that
    // Chiller(model) places.
    std::function<void()> action;
    QList<QByteArray> writes;  // each write of the program, in order
};

class ChillerFramesSent : public ChillerRig, public ::testing::WithParamInterface<SentCase> {};

TEST_P(ChillerFramesSent, ByteExact) {
    const SentCase& c = GetParam();
    Sim::SimChiller& chiller = Chiller(c.model);
    c.action();
    // Received lists every write in order, so an extra, missing or reordered frame fails the case.
    EXPECT_EQ(chiller.Received(), c.writes);
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen()) << "the port stays closed between operations";
}

using namespace modChiller;

// Framed set points go out as two writes: the set-point request frame that RequestSetPt also
// sends, then the set frame. Worked: Thermoflex 20 °C is 200 tenths, 0x00C8, and 26 °C is 260,
// 0x0104; Merlin 35 °C is the whole-degree word 0x0023. Lytron sends hundredths as four hex
// digits: 20 °C is 2000, 07D0, and 18 °C is 1800, 0708. PolyScience writes one decimal place, so
// 20 becomes SS20.0.
const SentCase kSent[] = {
    // Framed byte protocol, Merlin M25.
    {"MerlinOn", ChillerModel::MerlinM25, [] { ChillerOnThermoOk(true); }, {Hex("CA00018105010000000077")}},
    {"MerlinOff", ChillerModel::MerlinM25, [] { ChillerOnThermoOk(false); }, {Hex("CA00018105000000000078")}},
    {"MerlinSet20",
     ChillerModel::MerlinM25,
     [] { SetSetPointThermo(20); },
     {Hex("CA000170008E"), Hex("CA0001F0020014F8")}},
    {"MerlinSet35",
     ChillerModel::MerlinM25,
     [] { SetSetPointThermo(35); },
     {Hex("CA000170008E"), Hex("CA0001F0020023E9")}},
    {"MerlinRead", ChillerModel::MerlinM25, [] { ReadChillerThermo(); }, {Hex("CA00012000DE")}},
    {"MerlinRequestSetPt", ChillerModel::MerlinM25, [] { RequestSetPt(); }, {Hex("CA000170008E")}},
    // Framed byte protocol, Thermoflex 900: tenths of a degree, high byte first.
    {"ThermoflexOn", ChillerModel::Thermoflex900, [] { ChillerOnThermoOk(true); }, {Hex("CA00018101017B")}},
    {"ThermoflexOff", ChillerModel::Thermoflex900, [] { ChillerOnThermoOk(false); }, {Hex("CA00018101007C")}},
    {"ThermoflexSet20",
     ChillerModel::Thermoflex900,
     [] { SetSetPointThermo(20); },
     {Hex("CA000170008E"), Hex("CA0001F00200C844")}},
    {"ThermoflexSet26",
     ChillerModel::Thermoflex900,
     [] { SetSetPointThermo(26); },
     {Hex("CA000170008E"), Hex("CA0001F002010407")}},
    {"ThermoflexSet30",
     ChillerModel::Thermoflex900,
     [] { SetSetPointThermo(30); },
     {Hex("CA000170008E"), Hex("CA0001F002012CDF")}},
    {"ThermoflexRead", ChillerModel::Thermoflex900, [] { ReadChillerThermo(); }, {Hex("CA00012000DE")}},
    // Lytron: LF, text, CR.
    {"LytronOn", ChillerModel::LytronKodiak, [] { ChillerOnLytronOk(true); }, {"\nW80\r"}},
    {"LytronOff", ChillerModel::LytronKodiak, [] { ChillerOnLytronOk(false); }, {"\nW40\r"}},
    {"LytronSet20", ChillerModel::LytronKodiak, [] { SetSetPointLytron(20); }, {"\nP07D0\r"}},
    {"LytronSet35", ChillerModel::LytronKodiak, [] { SetSetPointLytron(35); }, {"\nP0DAC\r"}},
    {"LytronSet18", ChillerModel::LytronKodiak, [] { SetSetPointLytron(18); }, {"\nP0708\r"}},
    {"LytronSet10", ChillerModel::LytronKodiak, [] { SetSetPointLytron(10); }, {"\nP03E8\r"}},
    {"LytronSet40", ChillerModel::LytronKodiak, [] { SetSetPointLytron(40); }, {"\nP0FA0\r"}},
    {"LytronRead", ChillerModel::LytronKodiak, [] { ReadChillerLytron(); }, {"\nT\r"}},
    // PolyScience: text, CR.
    {"PolyScienceOn", ChillerModel::PolyScience, [] { ChillerOnPolyScienceOk(true); }, {"SO1\r"}},
    {"PolyScienceOff", ChillerModel::PolyScience, [] { ChillerOnPolyScienceOk(false); }, {"SO0\r"}},
    {"PolyScienceSet20", ChillerModel::PolyScience, [] { SetSetPointPolyScience(20); }, {"SS20.0\r"}},
    {"PolyScienceSet35", ChillerModel::PolyScience, [] { SetSetPointPolyScience(35); }, {"SS35.0\r"}},
    {"PolyScienceRead", ChillerModel::PolyScience, [] { ReadChillerPolyScience(); }, {"RT\r"}},
    // The status requests of the port search.
    {"ThermoStatusRequest",
     ChillerModel::MerlinM25,
     [] { modIO::ChillerPortThermoOk(3); },
     {Hex("CA00010900F5")}},
    {"LytronStatusRequest", ChillerModel::LytronKodiak, [] { modIO::ChillerPortLytronOk(3); }, {"\nR\r"}},
    {"PolyScienceStatusRequest",
     ChillerModel::PolyScience,
     [] { modIO::ChillerPortPolyScienceOk(3); },
     {"RW\r"}},
};

INSTANTIATE_TEST_SUITE_P(EveryCommand, ChillerFramesSent, ::testing::ValuesIn(kSent),
                         [](const auto& info) { return std::string(info.param.name); });

// The checksum rule reproduces every fixed checksum, computed the way the packets are built.
TEST(ChillerChecksum, ReproducesTheFixedFrames) {
    // The same fixed frames kSent and the search expect, each ending in its checksum byte.
    const char* frames[] = {"CA00010900F5",           "CA000170008E",           "CA00012000DE",
                            "CA00018105010000000077", "CA00018105000000000078", "CA00018101017B",
                            "CA00018101007C",         "CA0001F0020014F8",       "CA0001F00200C844",
                            "CA0001F002012CDF"};
    for (const char* hex : frames) {
        const QByteArray f = Hex(hex);
        // gChillerPacket is shared; clearing it removes bytes left by an earlier, longer frame so
        // the packet holds this frame alone.
        gChillerPacket.fill(0);
        for (qsizetype i = 0; i < f.size(); ++i) gChillerPacket[i] = quint8(f[i]);
        int sum = 0;
        // The count passed is the frame length less two, e.g. 4 for the six-byte status request.
        // The sum comes back through the reference and must equal the frame's last byte.
        modChiller::CalculateChecksum(short(f.size() - 2), sum);
        EXPECT_EQ(sum, quint8(f.back())) << hex;
        EXPECT_TRUE(modChiller::VerifyCheckSum(f)) << hex;
        // Rebuilding from the command at byte 3 and the data at byte 5, of the length byte 4
        // gives, must reproduce the frame. For the status request that length is 0 and the data is
        // empty.
        EXPECT_EQ(ChillerWire::Frame(quint8(f[3]), f.mid(5, quint8(f[4]))), f) << hex;
    }
}

TEST(ChillerChecksum, VerifyRefusesWhatIsNoFramedReply) {
    EXPECT_FALSE(modChiller::VerifyCheckSum(QByteArray()));
    EXPECT_FALSE(modChiller::VerifyCheckSum(QString("CA")));  // text, not bytes
    // These two frames differ only in their final byte, so the checksum alone decides between
    // them.
    EXPECT_FALSE(modChiller::VerifyCheckSum(Hex("CA0001200300012CAF")));
    EXPECT_TRUE(modChiller::VerifyCheckSum(Hex("CA0001200300012CAE")));
}

// ---- How the program reads the replies --------------------------------------------------------

struct ReadCase {
    const char* name;
    ChillerModel model;
    QByteArray reply;
    QString reading;
};

class ChillerReplyRead : public ChillerRig, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ChillerReplyRead, GivesTheReading) {
    const ReadCase& c = GetParam();
    // One scripted reply on COM3, with the globals set by hand, skips the search; ReadChillerTemp
    // picks the reader from gChillerType.
    ScriptedPeer device({c.reply});
    peers[3] = &device;
    gChillerComPort = 3;
    gChillerType = short(c.model);
    EXPECT_EQ(modChiller::ReadChillerTemp(), c.reading);
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

// Worked: Thermoflex 0x012C is 300 tenths, "30", and 0x00EB is 235, "23.5"; Merlin 0x0014 is 20.
// Lytron 0x0A8C is 2700 hundredths, "27", and 0x0992 is 2450, which rounds half to even to "24".
// Lytron replies of 8 and 9 characters are read; those of 7, 10 and 11 are not. PolyScience
// "+023.9" is read only as "+023.", so 23, while "+23.95" is read as 23.9 and rounds to 24.
const ReadCase kReads[] = {
    // Framed: bytes 6 and 7 high byte first; Thermoflex in tenths, Merlin whole degrees.
    {"ThermoflexTenths30", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("11012C")), "30"},
    {"ThermoflexTenths20", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("1100C8")), "20"},
    {"ThermoflexTenths235", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("1100EB")), "23.5"},
    {"MerlinWhole", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("100014")), "20"},
    {"ThermoBadChecksum", ChillerModel::Thermoflex900, Hex("CA0001200300012CAF"), "--"},
    {"ThermoWrongEcho", ChillerModel::Thermoflex900, ChillerWire::Frame(0x70, Hex("11012C")), "--"},
    {"ThermoShortData", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("01")), "--"},
    {"ThermoTwoDataBytes", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("1101")), "--"},
    {"ThermoWrongLead", ChillerModel::Thermoflex900, Hex("CB0001200300012CAE"), "--"},
    {"ThermoNoReply", ChillerModel::Thermoflex900, QByteArray(), "--"},
    // Lytron: ASCII hex in bytes 3 to 6, hundredths of a degree, rounded half to even.
    {"LytronEight", ChillerModel::LytronKodiak, "\nT 07D0\r", "20"},
    {"LytronNine", ChillerModel::LytronKodiak, "\nT 0A8C \r", "27"},
    {"LytronHalfToEven", ChillerModel::LytronKodiak, "\nT 0992\r", "24"},  // 24.50
    {"LytronSeven", ChillerModel::LytronKodiak, "\nT 07D\r", "--"},
    {"LytronTen", ChillerModel::LytronKodiak, "\nT 07D0 1\r", "--"},
    {"LytronEleven", ChillerModel::LytronKodiak, "\nT 07D0 12\r", "--"},
    {"LytronNotHex", ChillerModel::LytronKodiak, "\nT 07G0\r", "--"},
    {"LytronNoCr", ChillerModel::LytronKodiak, "\nT 07D0 ", "--"},
    {"LytronNoReply", ChillerModel::LytronKodiak, QByteArray(), "--"},
    // PolyScience: seven characters, the first five read as a number.
    {"PolyScienceNegative", ChillerModel::PolyScience, "-005.2\r", "-5"},
    {"PolySciencePositive", ChillerModel::PolyScience, "+023.9\r", "23"},
    {"PolyScienceFiveCharactersRounded", ChillerModel::PolyScience, "+23.95\r", "24"},
    {"PolyScienceHalfToEven", ChillerModel::PolyScience, "+22.50\r", "22"},
    {"PolyScienceSix", ChillerModel::PolyScience, "+23.9\r", "--"},
    {"PolyScienceQuestion", ChillerModel::PolyScience, "?\r", "--"},
    {"PolyScienceGarbage", ChillerModel::PolyScience, "+0x3.9\r", "--"},
    {"PolyScienceNoReply", ChillerModel::PolyScience, QByteArray(), "--"},
};

INSTANTIATE_TEST_SUITE_P(EveryReply, ChillerReplyRead, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// The framed temperature is a signed word: a bath below 0 °C reads below 0, not near
// 65536 (6553.6 °C in tenths).
const ReadCase kSignedReads[] = {
    {"ThermoflexMinusFive", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("11FFCE")), "-5"},
    {"ThermoflexMinusTwelveAndAHalf", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("11FF83")),
     "-12.5"},
    {"ThermoflexMinusATenth", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("11FFFF")), "-0.1"},
    {"ThermoflexZero", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("110000")), "0"},
    {"ThermoflexATenth", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("110001")), "0.1"},
    {"ThermoflexTwelveAndAHalf", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("11007D")),
     "12.5"},
    {"ThermoflexLowestWord", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("118000")), "-3276.8"},
    {"ThermoflexHighestWord", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("117FFF")), "3276.7"},
    {"MerlinMinusFive", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("10FFFB")), "-5"},
    {"MerlinMinusOne", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("10FFFF")), "-1"},
    {"MerlinZero", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("100000")), "0"},
    {"MerlinOne", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("100001")), "1"},
    {"MerlinThirtyFive", ChillerModel::MerlinM25, ChillerWire::Frame(0x20, Hex("100023")), "35"},
};

// Worked: Thermoflex 0xFFCE is 65486 unsigned but -50 as a signed word, so "-5"; 0x8000 is -32768,
// "-3276.8"; 0x7FFF is 32767, "3276.7". Merlin 0xFFFB is -5 whole degrees.
INSTANTIATE_TEST_SUITE_P(BelowAndAboveZero, ChillerReplyRead, ::testing::ValuesIn(kSignedReads),
                         [](const auto& info) { return std::string(info.param.name); });

struct AckCase {
    const char* name;
    ChillerModel model;
    QByteArray reply;
    bool acknowledged;
};

class ChillerOnOffReply : public ChillerRig, public ::testing::WithParamInterface<AckCase> {};

TEST_P(ChillerOnOffReply, DecidesSuccess) {
    const AckCase& c = GetParam();
    ScriptedPeer device({c.reply});
    peers[3] = &device;
    gChillerComPort = 3;
    gChillerType = short(c.model);
    // The button is shown first so the test can see an acknowledged "on" hide it.
    frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, true);
    // The model's own on/off call.
    const auto switchChiller = [&c](bool on) {
        return c.model == ChillerModel::PolyScience    ? modChiller::ChillerOnPolyScienceOk(on)
               : c.model == ChillerModel::LytronKodiak ? modChiller::ChillerOnLytronOk(on)
                                                       : modChiller::ChillerOnThermoOk(on);
    };
    const bool ok = switchChiller(true);
    EXPECT_EQ(ok, c.acknowledged);
    // Only an acknowledged "on" is recorded, and a recorded "on" hides the Chiller On button.
    EXPECT_EQ(window.controls.Visible(MainCtl::SonicClickChillerOnBtn), !c.acknowledged);
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
    // The record a later switch-on trusts: on, then off, only as acknowledged.
    EXPECT_EQ(RecordedOnOff(gChillerType), c.acknowledged ? 1 : 0);
    // A fresh peer with the same single reply answers the off command.
    ScriptedPeer offDevice({c.reply});
    peers[3] = &offDevice;
    const bool off = switchChiller(false);
    EXPECT_EQ(off, c.acknowledged);
    // An acknowledged off records -1; an unacknowledged one leaves 0.
    EXPECT_EQ(RecordedOnOff(gChillerType), c.acknowledged ? -1 : 0);
}

// PolyScience accepts only "!" followed by CR. Lytron accepts any non-empty reply whose first
// character, after an optional LF, is not "?", even binary bytes or a bare "OK". A framed reply
// must echo the on/off command 0x81 and pass its checksum: 7C in place of 7B fails, and so does a
// valid frame for command 0x20.
const AckCase kAcks[] = {
    {"PolyScienceBang", ChillerModel::PolyScience, "!\r", true},
    {"PolyScienceQuestion", ChillerModel::PolyScience, "?\r", false},
    {"PolyScienceOther", ChillerModel::PolyScience, "1\r", false},
    {"PolyScienceNone", ChillerModel::PolyScience, QByteArray(), false},
    // Lytron: any reply but one beginning with "?" (after its LF).
    {"LytronEcho", ChillerModel::LytronKodiak, "\nW80\r", true},
    {"LytronEchoWithoutCr", ChillerModel::LytronKodiak, "\nW80", true},
    {"LytronBare", ChillerModel::LytronKodiak, "OK", true},
    {"LytronBinary", ChillerModel::LytronKodiak, Hex("0AF7A80D"), true},
    {"LytronQuestion", ChillerModel::LytronKodiak, "\n?\r", false},
    {"LytronQuestionBare", ChillerModel::LytronKodiak, "?", false},
    {"LytronQuestionFirst", ChillerModel::LytronKodiak, "?W80\r", false},
    {"LytronNone", ChillerModel::LytronKodiak, QByteArray(), false},
    {"MerlinEcho", ChillerModel::MerlinM25, ChillerWire::Frame(0x81, Hex("0100000000")), true},
    {"ThermoflexEcho", ChillerModel::Thermoflex900, ChillerWire::Frame(0x81, Hex("01")), true},
    {"ThermoBadChecksum", ChillerModel::Thermoflex900, Hex("CA00018101017C"), false},
    {"ThermoOtherCommand", ChillerModel::Thermoflex900, ChillerWire::Frame(0x20, Hex("01")), false},
    {"ThermoNone", ChillerModel::Thermoflex900, QByteArray(), false},
};

INSTANTIATE_TEST_SUITE_P(EveryReply, ChillerOnOffReply, ::testing::ValuesIn(kAcks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Set points the protocols cannot carry ------------------------------------------------------

struct RangeCase {
    const char* name;
    ChillerModel model;
    // Whole degrees as passed to SetChillerSetPt; each case lies outside what its protocol's
    // encoding can hold.
    short setPoint;
};

class ChillerSetPointRange : public ChillerRig, public ::testing::WithParamInterface<RangeCase> {};

// The old encodings wrapped round (a Thermoflex 52 °C, a Lytron 41 °C): nothing is sent
// and the operator is told.
TEST_P(ChillerSetPointRange, SendsNothingAndSays) {
    const RangeCase& c = GetParam();
    Sim::SimChiller& chiller = Chiller(c.model);
    operatorPrompt.ExpectMsgBox("cannot be sent to this chiller");
    modChiller::SetChillerSetPt(c.setPoint);
    // Not even the set-point request frame goes out, so the range check comes before any write.
    EXPECT_TRUE(chiller.Received().isEmpty());
}

// Worked: Merlin sends whole degrees in one byte, 0 to 255, so 256 and -1 are refused. Thermoflex
// 3277 °C is 32770 tenths, past 32767. Lytron 41 °C is 4100 hundredths, past 4095, while 40 °C,
// 4000, still goes out as 0FA0.
const RangeCase kRanges[] = {
    {"MerlinNegative", ChillerModel::MerlinM25, -1},
    {"MerlinAboveByte", ChillerModel::MerlinM25, 256},
    {"ThermoflexNegative", ChillerModel::Thermoflex900, -5},
    {"ThermoflexAboveWord", ChillerModel::Thermoflex900, 3277},
    {"LytronAbove4095", ChillerModel::LytronKodiak, 41},
    {"LytronNegative", ChillerModel::LytronKodiak, -2},
};

INSTANTIATE_TEST_SUITE_P(OutOfRange, ChillerSetPointRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Tenths of a degree, high byte first: the "minus 256" bytes up to 51.1 °C, the true
// word above, where that rule had no byte; nothing below 0 °C.
TEST(ChillerWireEncoding, ThermoflexSetPointIsTheWordOfTenths) {
    const struct {
        short setPoint;
        std::optional<QByteArray> data;
    } cases[] = {{0, Hex("0000")},   {20, Hex("00C8")},  {25, Hex("00FA")},
                 {26, Hex("0104")},  {51, Hex("01FE")},  {52, Hex("0208")},
                 {100, Hex("03E8")}, {-1, std::nullopt}, {-5, std::nullopt}};
    // For type 1, 25 °C is 250, 0x00FA; 51 °C is 510, 0x01FE; 52 °C is 520, 0x0208. Negative set
    // points give no data.
    for (const auto& c : cases)
        EXPECT_EQ(ChillerWire::ThermoSetPointData(1, c.setPoint), c.data) << c.setPoint;
    // Type 0 encodes whole degrees, 20 as 0x0014, the word the Merlin set frame carries; type 2
    // gets no framed data.
    EXPECT_EQ(ChillerWire::ThermoSetPointData(0, 20), Hex("0014"));
    EXPECT_EQ(ChillerWire::ThermoSetPointData(2, 20), std::nullopt);
}

// The simulated Lytron's reply holds four hex digits, also below 40.96 °C (0x1000
// hundredths), where the value has only three.
TEST_F(ChillerRig, TheSimulatedLytronIsReadBelowAndAbove4096Hundredths) {
    const struct {
        double bath;
        const char* reading;
    } cases[] = {{12.0, "12"}, {40.0, "40"}, {41.0, "41"}, {52.25, "52"}};
    // Each case places a fresh Lytron on its own port, 3 to 6. Worked: 12 °C is 1200 hundredths,
    // 0x04B0, and 41 °C is 4100, 0x1004; 52.25 °C is 5225 and reads as 52.
    int port = 3;
    for (const auto& c : cases) {
        Sim::SimChiller::Params params;
        params.bathTemp = params.roomTemp = c.bath;
        Chiller(ChillerModel::LytronKodiak, port++, params);
        EXPECT_EQ(modChiller::ReadChillerLytron(), c.reading) << c.bath;
    }
}

// ---- The set-point line ---------------------------------------------------------------------------

TEST_F(ChillerRig, SetPointShowsTheStoredSetPointInTheStatusBarAndTheLog) {
    Chiller(ChillerModel::PolyScience);
    // The status line shows the stored gChillerSetPt, so it is given the same 35 as the argument.
    gChillerSetPt = 35;
    modChiller::SetChillerSetPt(35);
    EXPECT_EQ(window.StatusText(1), QString::fromUtf8("Chiller Set to 35°C"));
    EXPECT_TRUE(Logged("TestLog.txt", QString::fromUtf8("Chiller Set to 35°C")));
}

}  // namespace
