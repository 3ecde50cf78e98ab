// What the program sends to each calibrator, byte for byte and with its pauses, and
// how it reads each reply.
#include <cmath>

#include "tests/instrument/tc_calibrator_rig.h"

namespace {

using modTcComm::kTcCalAdditel221A;
using modTcComm::kTcCalMartel8001;
using modTcComm::kTcCalMartel8010;
using modTcComm::kTcCalUnical;

// Turns hex text into raw bytes, so each frame in the tables below can be written as pairs of hex
// digits.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// One expected write and the least time since the write before it (or since the start).
struct Sent {
    QByteArray bytes;
    qint64 afterMs = 0;
};

// Builds a failure message from the writes, each as space-separated hex plus its pause, joined by
// " | ". For example, {"5\r", 0} shows as "35 0d @0".
QString Show(const QList<Sent>& writes) {
    QStringList parts;
    for (const Sent& w : writes)
        parts << QString::fromLatin1(w.bytes.toHex(' ')) + " @" + QString::number(w.afterMs);
    return parts.join(" | ");
}

// The calibrator's writes with the time since the previous write.
QList<Sent> Actual(const Sim::SimCalibrator& sim, qint64 startMs) {
    // Turns the simulator's absolute write times into gaps from the write before. For example,
    // writes at 0, 750 and 750 ms with startMs 0 give pauses of 0, 750 and 0.
    QList<Sent> out;
    qint64 last = startMs;
    for (const auto& w : sim.Writes()) {
        out.append({w.bytes, w.atMs - last});
        last = w.atMs;
    }
    return out;
}

// Writes match byte for byte; each pause is at least the stated time and not much more.
void ExpectWrites(const QList<Sent>& actual, const QList<Sent>& expected) {
    // The size is asserted first, so the loop never indexes past either list, and the message
    // lists every actual write.
    ASSERT_EQ(actual.size(), expected.size()) << Show(actual).toStdString();
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // Comparing hex forms makes a mismatch print readable bytes instead of raw control
        // characters.
        EXPECT_EQ(actual[i].bytes.toHex(' '), expected[i].bytes.toHex(' ')) << "write " << i;
        // A pause passes when it lies in [expected, expected + 100) ms. For example, a stated 750
        // accepts 750 to 849.
        EXPECT_GE(actual[i].afterMs, expected[i].afterMs) << "write " << i;
        EXPECT_LT(actual[i].afterMs, expected[i].afterMs + 100) << "write " << i;
    }
}

// Every Unical byte is written alone and waits for its echo (20 ms in the simulator).
QList<Sent> UnicalBytes(const QByteArray& frames) {
    QList<Sent> out;
    // The first byte goes out at once and each later byte 20 ms after the one before, so a 7-byte
    // frame expects 7 writes at gaps 0, 20, 20, 20, 20, 20, 20.
    for (const char b : frames) out.append({QByteArray(1, b), out.isEmpty() ? 0 : 20});
    return out;
}

struct SetCase {
    const char* name;
    short type;
    float t;
    QList<Sent> writes;
};

class SetFrames : public TcCalibratorRig, public ::testing::WithParamInterface<SetCase> {};

// The calibrator is set up on port 4 before the set, and its writes are counted from time 0. A
// first expected pause of 0 therefore means the set writes immediately.
TEST_P(SetFrames, SendsTheModelsCommandsAndTheCalibratorTakesTheTemperature) {
    const SetCase& c = GetParam();
    Sim::SimCalibrator& sim = Found(4, c.type);
    // The Martel 8001 cannot be typed a fraction; it is shown the value beforehand.
    if (c.type == kTcCalMartel8001 && c.t != std::round(c.t)) sim.SetTemperature(c.t);

    QString text;
    EXPECT_TRUE(modTcComm::SetTCCalTemp(c.t, text)) << gTcCommErrText.toStdString();
    ExpectWrites(Actual(sim, 0), c.writes);
    EXPECT_DOUBLE_EQ(sim.Temperature(), double(c.t));
    // The confirmation text joins Vb::StrSingle of the temperature with a degree sign and "C". For
    // example, 50 gives "TC Calibrator command sent successfully: 50°C".
    EXPECT_EQ(text, "TC Calibrator command sent successfully: " + Vb::StrSingle(c.t) + QChar(0xB0) + "C");
}

// The Martel 8001 is typed one key per write, 750 ms apart, with the last key carrying "\r". A "d"
// then follows at once, except after a single key, where it waits 750 ms. The Martel 8010 sends
// OUT and then asks OUT? 3000 ms later. The Additel sends a single write.
const SetCase kSetCases[] = {
    {"Unical50", kTcCalUnical, 50, UnicalBytes(Hex("011B01F4000075"))},
    {"Unical100", kTcCalUnical, 100, UnicalBytes(Hex("011B03E800006B"))},
    {"Unical10", kTcCalUnical, 10, UnicalBytes(Hex("011B0064000064"))},
    {"Unical200", kTcCalUnical, 200, UnicalBytes(Hex("011B07D0000057"))},
    {"UnicalMinus5", kTcCalUnical, -5, UnicalBytes(Hex("011BFFCE00004D"))},
    {"UnicalFraction", kTcCalUnical, 37.5f, UnicalBytes(Hex("011B0177000078"))},
    {"Martel8001OneKey", kTcCalMartel8001, 5, {{"5\r", 0}, {"d", 750}}},
    {"Martel8001TwoKeys", kTcCalMartel8001, 50, {{"5", 0}, {"0\r", 750}, {"d", 0}}},
    {"Martel8001ThreeKeys", kTcCalMartel8001, 100, {{"1", 0}, {"0", 750}, {"0\r", 750}, {"d", 0}}},
    {"Martel8001Negative", kTcCalMartel8001, -5, {{"-", 0}, {"5\r", 750}, {"d", 0}}},
    {"Martel8001FractionNotTyped", kTcCalMartel8001, 37.5f, {{"d", 0}}},
    {"Martel8010", kTcCalMartel8010, 50, {{"OUT 50CEL\r", 0}, {"OUT?\r", 3000}}},
    {"Martel8010Negative", kTcCalMartel8010, -5, {{"OUT -5CEL\r", 0}, {"OUT?\r", 3000}}},
    {"Martel8010Fraction", kTcCalMartel8010, 37.5f, {{"OUT 37.5CEL\r", 0}, {"OUT?\r", 3000}}},
    {"Additel221A", kTcCalAdditel221A, 50, {{"255:W:SVAL:50\r", 0}}},
    {"Additel221ANegative", kTcCalAdditel221A, -5, {{"255:W:SVAL:-5\r", 0}}},
};
// Each case is named by its name field, so a failure names the row it came from.
INSTANTIATE_TEST_SUITE_P(TcCalibrator, SetFrames, ::testing::ValuesIn(kSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SetupCase {
    const char* name;
    short type;
    QList<Sent> writes;
};

class SetupFrames : public TcCalibratorRig, public ::testing::WithParamInterface<SetupCase> {};

// Here the search itself finds the calibrator placed on port 2. Since times count from 0, a first
// pause such as 1500 ms is a wait before the first write, and the search must leave gTcCalComPort
// at 2.
TEST_P(SetupFrames, TheSearchSendsTheModelsSetUpAndNamesThePort) {
    const SetupCase& c = GetParam();
    Sim::SimCalibrator& sim = Put(2, c.type);
    gTcCalType = c.type;
    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text));
    ExpectWrites(Actual(sim, 0), c.writes);
    EXPECT_EQ(gTcCalComPort, 2);
}

// The Martel 8010 starts 1500 ms in and then sends each set-up command 3000 ms after the one
// before. The Additel sends one set-up line after the same 1500 ms.
const SetupCase kSetupCases[] = {
    {"Unical", kTcCalUnical,
     UnicalBytes(Hex("011A2A0000002A"
                     "01190200000002"))},
    // The first "d" is answered after 20 ms, then the keys follow 0.75 s apart.
    {"Martel8001", kTcCalMartel8001, {{"d", 0}, {"t", 770}, {"S3", 750}, {"C", 750}, {"d", 750}}},
    {"Martel8010",
     kTcCalMartel8010,
     {{"OUT\r", 1500},
      {"TSENS_TYPE TC\r", 3000},
      {"TC_TYPE T\r", 3000},
      {"CJC_STATE ON\r", 3000},
      {"*IDN?\r", 3000}}},
    {"Additel221A", kTcCalAdditel221A, {{"255:W:STC:7:0:0:0\r", 1500}}},
};
INSTANTIATE_TEST_SUITE_P(TcCalibrator, SetupFrames, ::testing::ValuesIn(kSetupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reading the replies ----------------------------------------------------------------------

TEST(TcCalibratorReplies, Martel8001DisplayIsTheLastLineAsAReading) {
    // Only the last line is read, and it needs digits, a point and digits. "5" and "5." are
    // refused, as are a comma, a unit or a leading letter. A sign may be "+" or "-", even with a
    // space after it.
    const struct {
        const char* reply;
        std::optional<double> value;
    } cases[] = {
        {"0.0\r\n", 0.0},           {"-5.0\r\n", -5.0},
        {"- 5.0\r\n", -5.0},        {"100.0\r\n", 100.0},
        {"37.5\r", 37.5},           {"  12.5  \r\n", 12.5},
        {"1.0\r\n45.6\r\n", 45.6},  {"+7.25\r\n", 7.25},
        {"?\r\n", std::nullopt},    {"", std::nullopt},
        {"0,0\r\n", std::nullopt},  {"1/1\r\n", std::nullopt},
        {"5\r\n", std::nullopt},    {"5.\r\n", std::nullopt},
        {"v0.0\r\n", std::nullopt}, {"0.0 C\r\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(modTcComm::Martel8001Display(c.reply), c.value) << c.reply;
}

// A lone number reads with or without an exponent. Two lines, a trailing unit, a bare exponent or
// a value too large for a double ("1.0E+999") give no value.
TEST(TcCalibratorReplies, Martel8010OutputIsOneNumberOnOneLine) {
    const struct {
        const char* reply;
        std::optional<double> value;
    } cases[] = {
        {"5.000000E+01\r\n", 50.0},
        {"1.000000E+02\r", 100.0},
        {"1.00E+02", 100.0},
        {"-5.000000E+00\r\n", -5.0},
        {"2.500000E-01\r\n", 0.25},  // a negative exponent keeps its sign
        {"3.750000E+01\r\n", 37.5},
        {"50\r\n", 50.0},
        {"?\r\n", std::nullopt},
        {"", std::nullopt},
        {"6/111111F,12\r\n", std::nullopt},
        {"5.000000E+01\r\n5.000000E+01\r\n", std::nullopt},
        {"E+02\r\n", std::nullopt},
        {"5.000000E+01 CEL\r\n", std::nullopt},
        {"1.0E+999\r\n", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(modTcComm::Martel8010Output(c.reply), c.value) << c.reply;
}

// The reply must start with the exact upper-case "MARTEL" at its first character. The rest, even a
// second line, is not checked, while a leading space, lower case or a cut-off "MARTE" fails.
TEST(TcCalibratorReplies, Martel8010IdentityBeginsWithTheMakersName) {
    const struct {
        const char* reply;
        bool ok;
    } cases[] = {
        {"MARTEL,8010,108765,2.14\r\n", true},
        {"MARTEL,8010,108765,2.14", true},
        {"MARTEL ELECTRONICS,8010,1,1.0\r", true},
        {"MARTEL-8010-108765-2.14\r\n", true},
        {"MARTEL,8010,108765\r\n", true},
        {"MARTEL,8010,1,2\r\nMARTEL,8010,1,2\r\n", true},
        {"MARTEL", true},
        {"martel,8010,108765,2.14\r\n", false},
        {" MARTEL,8010,108765,2.14\r\n", false},
        {"NBSUFM-9121-219876-3/25\r\n", false},
        {"MARTE", false},
        {"?\r\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(modTcComm::Martel8010Identity(c.reply), c.ok) << c.reply;
}

// "OK" must stand alone, or after "255:", on a single line. With caseSensitive false, "ok" and
// "Ok" pass too; NOK, OKOK, a repeated line or a trailing "?" fail.
TEST(TcCalibratorReplies, Additel221AAcknowledgementIsOkAlone) {
    const struct {
        const char* reply;
        bool caseSensitive;
        bool ok;
    } cases[] = {
        {"OK\r\n", true, true},    {"OK", true, true},           {"255:OK\r\n", true, true},
        {"ok\r\n", true, false},   {"ok\r\n", false, true},      {"Ok\r", false, true},
        {"NOK\r\n", false, false}, {"BROKEN\r\n", false, false}, {"OKOK", false, false},
        {"PL\r\n", false, false},  {"?\r\n", false, false},      {"OK\r\nOK\r\n", false, false},
        {"", false, false},        {"OK\r?", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modTcComm::Additel221AOk(c.reply, c.caseSensitive), c.ok)
            << c.reply << " " << c.caseSensitive;
}

// Replies of devices that are not the simulator, read through a whole set exchange.
struct ReadCase {
    const char* name;
    short type;
    float t;
    QList<QByteArray> replies;  // one per write of the exchange
    bool confirmed;
};

class SetReplies : public TcCalibratorRig, public ::testing::WithParamInterface<ReadCase> {};

// Port 6 is set directly, so no search runs and the canned replies answer the set's own writes in
// order.
TEST_P(SetReplies, TheSetIsConfirmedOnlyByTheRightReading) {
    const ReadCase& c = GetParam();
    FixedReplyPeer peer(c.replies);
    peers[6] = &peer;
    gTcCalType = c.type;
    gTcCalComPort = 6;
    QString text;
    EXPECT_EQ(modTcComm::SetTCCalTemp(c.t, text), c.confirmed);
    const QString expected = QString(c.confirmed ? "TC Calibrator command sent successfully: "
                                                 : "Problem sending Tc Calibrator command: ") +
                             Vb::StrSingle(c.t) + QChar(0xB0) + "C";
    EXPECT_EQ(text, expected);
    // The set logs its text, so the last log line must begin with the same message that was
    // returned.
    ASSERT_FALSE(TestLogLines().isEmpty());
    EXPECT_TRUE(TestLogLines().last().startsWith(expected)) << TestLogLines().last().toStdString();
}

// A Martel 8001 entry holds three replies, one for each key and one for the "d", and only the last
// carries the display. A Martel 8010 attempt is an OUT and an OUT? pair, tried up to three times.
// The Additel has one reply per attempt, also up to three. For example, 37.96 confirms 38 since it
// is 0.04 off, while 37.9 and 38.1 do not.
const ReadCase kReadCases[] = {
    {"Martel8001Shows50", kTcCalMartel8001, 50, {"", "", "50.0\r\n"}, true},
    // 100.0 holds the text "10" but is not 10.
    {"Martel8001Shows100For10", kTcCalMartel8001, 10, {"", "", "100.0\r\n"}, false},
    {"Martel8001ShowsPlus5ForMinus5", kTcCalMartel8001, -5, {"", "", "5.0\r\n"}, false},
    {"Martel8001ShowsMinus5", kTcCalMartel8001, -5, {"", "", "-5.0\r\n"}, true},
    {"Martel8001Refuses", kTcCalMartel8001, 50, {"", "", "?\r\n"}, false},
    // A tenth of a degree off is another temperature.
    {"Martel8001Shows379For38", kTcCalMartel8001, 38, {"", "", "37.9\r\n"}, false},
    {"Martel8001Shows381For38", kTcCalMartel8001, 38, {"", "", "38.1\r\n"}, false},
    {"Martel8010E02", kTcCalMartel8010, 100, {"", "1.000000E+02\r\n"}, true},
    {"Martel8010Fraction", kTcCalMartel8010, 37.5f, {"", "3.750000E+01\r\n"}, true},
    // Rounded to whole degrees 37.5 would have passed for 38.
    {"Martel8010Near",
     kTcCalMartel8010,
     38,
     {"", "3.750000E+01\r\n", "", "3.750000E+01\r\n", "", "3.75E+01\r\n"},
     false},
    {"Martel8010Shows379For38",
     kTcCalMartel8010,
     38,
     {"", "3.790000E+01\r\n", "", "3.790000E+01\r\n", "", "3.79E+01\r\n"},
     false},
    // Within the twentieth of a degree a reading confirms.
    {"Martel8010Shows3796For38", kTcCalMartel8010, 38, {"", "3.796000E+01\r\n"}, true},
    {"Martel8010SecondAttempt", kTcCalMartel8010, 50, {"", "?\r\n", "", "5.000000E+01\r\n"}, true},
    {"Martel8010NoExponent", kTcCalMartel8010, 50, {"", "E\r\n", "", "E\r\n", "", "E\r\n"}, false},
    {"Additel221ALowerCase", kTcCalAdditel221A, 50, {"ok\r\n"}, true},
    {"Additel221AThirdAttempt", kTcCalAdditel221A, 50, {"", "?\r\n", "OK\r\n"}, true},
    {"Additel221ARefuses", kTcCalAdditel221A, 50, {"?\r\n", "NOK\r\n", "BOOK\r\n"}, false},
};
// Names come from each row's name field, as in the other tables.
INSTANTIATE_TEST_SUITE_P(TcCalibrator, SetReplies, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
