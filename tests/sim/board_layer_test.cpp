// The board layer and its simulated boards: the backend seam, finding boards, their
// configuration, argument checks, digital ports, conversions and the fault seam.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "instrument/daq/mcc/cbw.h"
#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "platform/clock.h"
#include "sim/instrument.h"
#include "sim/mcc_boards.h"
#include "sim/simulation.h"
#include "tests/sim/sim_test_support.h"

namespace {

using SimTest::kMainBoard;
// Board number at which the default configuration is expected to put the simulated DIO24; only the
// first configuration test moves it, to 5.
constexpr int kDio24 = 1;

// The buffer is filled with blanks, not zeros, so an empty result can only come from
// cbGetBoardName writing a terminator itself; `code`, when given, receives the call's error code.
std::string Name(int board, int* code = nullptr) {
    char name[BOARDNAMELEN];
    std::memset(name, ' ', sizeof name);
    const int e = cbGetBoardName(board, name);
    if (code) *code = e;
    return name;
}

// Asserts that the text lookup itself succeeds, so even a code the library does not know (9999
// below) must return NOERRORS with some text.
std::string Message(int code) {
    char text[ERRSTRLEN];
    EXPECT_EQ(cbGetErrMsg(code, text), NOERRORS);
    return text;
}

// Without a backend the layer finds no board: every board call answers BOARDNOTFOUND,
// there is no sample buffer, and the library's own texts are still there.
TEST(BoardLayerOff, NoBoardIsFoundWithoutABackend) {
    // No simulation is created in this test, so the assert checks that no backend has been left
    // installed.
    ScopedCbwFaults faults;
    ASSERT_EQ(CbwBackendInUse(), nullptr);
    for (int board = 0; board < MAXBOARDS; ++board) {
        int code = 0;
        EXPECT_EQ(Name(board, &code), "") << board;
        EXPECT_EQ(code, BOARDNOTFOUND);
    }
    // Preset to a non-zero value so the next check proves the failed call writes 0 rather than
    // leaving its output untouched.
    int value = 7;
    EXPECT_EQ(cbGetConfig(BOARDINFO, 0, 0, BINUMADCHANS, &value), BOARDNOTFOUND);
    EXPECT_EQ(value, 0);
    unsigned short bit = 1;
    EXPECT_EQ(cbDBitIn(0, AUXPORT, 0, &bit), BOARDNOTFOUND);
    EXPECT_EQ(cbDBitOut(0, AUXPORT, 3, 0), BOARDNOTFOUND);
    EXPECT_EQ(cbAOut(0, 0, BIP10VOLTS, 32768), BOARDNOTFOUND);
    // With no board, an allocation returns the zero handle, and handle 1 below was never handed
    // out.
    EXPECT_EQ(cbWinBufAlloc(10), 0);
    int rate = 10;
    EXPECT_EQ(cbAInScan(0, 0, 0, 10, &rate, BIP10VOLTS, 1, BACKGROUND), BOARDNOTFOUND);
    EXPECT_EQ(cbWinBufFree(1), BADMEMHANDLE);
    // `rate` is reused here to take the error code. MAXBOARDS is one past the last board number,
    // so it gets BADBOARD; an empty number inside the range gets BOARDNOTFOUND.
    EXPECT_EQ(Name(MAXBOARDS, &rate), "");
    EXPECT_EQ(rate, BADBOARD);
    // These texts are checked with no backend installed.
    EXPECT_EQ(Message(BOARDNOTFOUND), "No board installed at this board number.");
    EXPECT_EQ(Message(BADBOARD), "Invalid board number.");
}

// The simulated boards serve the layer while a simulation is on, and only then.
TEST(BoardLayerOff, TheSimulatedBoardsServeOnlyWhileInstalled) {
    VirtualClock clock;
    ScopedClock useClock{&clock};
    {
        // The inner braces end the simulation before the checks below, so they see its backend
        // removed again.
        Sim::ScopedSimulation sim{clock};
        EXPECT_EQ(CbwBackendInUse(), &Sim::SimulatedBoards());
        EXPECT_NE(Name(kMainBoard).find("1608GX"), std::string::npos);
    }
    EXPECT_EQ(CbwBackendInUse(), nullptr);
    int code = 0;
    EXPECT_EQ(Name(kMainBoard, &code), "");
    EXPECT_EQ(code, BOARDNOTFOUND);
}

// Members are built in declaration order and destroyed in reverse. The clock is installed before
// the simulation that is built on it, and the simulation is torn down first, while the clock and
// the fault seam are still in place.
class BoardLayer : public ::testing::Test {
  protected:
    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
    ScopedCbwFaults faults_;
    Sim::ScopedSimulation sim_{clock_};
};

TEST_F(BoardLayer, BoardsAnswerUnderTheirNumbersWithTheirNamesAndCounts) {
    Sim::Config c;
    c.instrument.mainBoard = 3;
    c.instrument.dio24Board = 5;
    // Boards 3 and 5 now answer, and every other number must read as empty, including the default
    // numbers.
    Sim::TheInstrument().Configure(c);
    for (int board = 0; board < MAXBOARDS; ++board) {
        const std::string name = Name(board);
        if (board == 3)
            EXPECT_NE(name.find("1608GX"), std::string::npos) << name;
        else if (board == 5)
            EXPECT_NE(name.find("DIO"), std::string::npos) << name;
        else
            EXPECT_EQ(name, "") << board;
    }
    struct {
        int board, item, expected;
    } const cases[] = {
        {3, BINUMADCHANS, 8},
        {3, BINUMDACHANS, 2},
        {3, BIDINUMDEVS, 1},
        {5, BINUMADCHANS, 0},
        {5, BINUMDACHANS, 0},
        {5, BIDINUMDEVS, 4},
        {3, BIBOARDTYPE, BOARDTYPE_USB1608GX2AO},
        {5, BIBOARDTYPE, BOARDTYPE_USBDIO24},
    };
    for (const auto& k : cases) {
        int v = -1;
        EXPECT_EQ(cbGetConfig(BOARDINFO, k.board, 0, k.item, &v), NOERRORS);
        EXPECT_EQ(v, k.expected) << "board " << k.board << " item " << k.item;
    }
    // The main board has one digital device, its AUXPORT, so device 1 on it is BADDEVNUM. On the
    // DIO24, device 1 is port B.
    int type = 0;
    EXPECT_EQ(cbGetConfig(DIGITALINFO, 3, 0, DIDEVTYPE, &type), NOERRORS);
    EXPECT_EQ(type, AUXPORT);
    EXPECT_EQ(cbGetConfig(DIGITALINFO, 5, 1, DIDEVTYPE, &type), NOERRORS);
    EXPECT_EQ(type, FIRSTPORTB);
    EXPECT_EQ(cbGetConfig(DIGITALINFO, 3, 1, DIDEVTYPE, &type), BADDEVNUM);
}

TEST_F(BoardLayer, DioBoardCanBeLeftOut) {
    Sim::Config c;
    // A board number of -1 leaves the digital board out, so no number returns a name containing
    // "DIO".
    c.instrument.dio24Board = -1;
    Sim::TheInstrument().Configure(c);
    for (int board = 0; board < MAXBOARDS; ++board)
        EXPECT_EQ(Name(board).find("DIO"), std::string::npos) << board;
}

TEST_F(BoardLayer, SettlingTimeIsKeptInNanoseconds) {
    int v = 0;
    // 100 * 1000 ns is 100 µs, read back unchanged as 100000. Zero is refused as a value, the item
    // is refused on the digital board, and it is refused under DIGITALINFO.
    EXPECT_EQ(cbSetConfig(BOARDINFO, kMainBoard, 0, BIADCSETTLETIME, 100 * 1000), NOERRORS);
    EXPECT_EQ(cbGetConfig(BOARDINFO, kMainBoard, 0, BIADCSETTLETIME, &v), NOERRORS);
    EXPECT_EQ(v, 100000);
    EXPECT_EQ(cbSetConfig(BOARDINFO, kMainBoard, 0, BIADCSETTLETIME, 0), BADCONFIGVAL);
    EXPECT_EQ(cbSetConfig(BOARDINFO, kDio24, 0, BIADCSETTLETIME, 1000), BADCONFIGITEM);
    EXPECT_EQ(cbSetConfig(DIGITALINFO, kMainBoard, 0, BIADCSETTLETIME, 1000), BADCONFIGTYPE);
    // The log's first entry is the set call at the top of this test, with its arguments. This
    // shows each test starts with an empty log and that the log records the get call after it.
    ASSERT_FALSE(CbwFaults::Log().isEmpty());
    EXPECT_EQ(CbwFaults::Log().first(), "cbSetConfig 2 0 0 283 100000");
}

TEST_F(BoardLayer, ScanArgumentsAreChecked) {
    // 700 samples are 100 scans of the seven channels 1..7.
    const HGLOBAL buf = cbWinBufAlloc(700);
    struct {
        int board, low, high, count, rate, range, options;
        HGLOBAL handle;
        int expected;
        const char* what;
    } const cases[] = {
        {kMainBoard, 1, 7, 700, 1143, BIP10VOLTS, BACKGROUND, buf, NOERRORS, "the program's block"},
        {kMainBoard, 1, 8, 700, 1143, BIP10VOLTS, BACKGROUND, buf, BADADCHAN, "channel 8"},
        {kMainBoard, 5, 4, 700, 1143, BIP10VOLTS, BACKGROUND, buf, BADADCHAN, "low above high"},
        {kMainBoard, 1, 7, 701, 1143, BIP10VOLTS, BACKGROUND, buf, BADCOUNT, "partial scan"},
        {kMainBoard, 1, 7, 0, 1143, BIP10VOLTS, BACKGROUND, buf, BADCOUNT, "no samples"},
        {kMainBoard, 1, 7, 707, 1143, BIP10VOLTS, BACKGROUND, buf, BADBUFFERSIZE, "more than the buffer"},
        {kMainBoard, 1, 7, 700, 0, BIP10VOLTS, BACKGROUND, buf, BADRATE, "rate 0"},
        {kMainBoard, 1, 7, 700, 80000, BIP10VOLTS, BACKGROUND, buf, BADRATE, "above the board's rate"},
        {kMainBoard, 1, 7, 700, 1143, UNI10VOLTS, BACKGROUND, buf, BADRANGE, "unipolar range"},
        {kMainBoard, 1, 7, 700, 1143, BIP10VOLTS, BACKGROUND | CONTINUOUS, buf, BADOPTION, "continuous"},
        {kMainBoard, 1, 7, 700, 1143, BIP10VOLTS, BACKGROUND, buf + 99, BADMEMHANDLE, "unknown buffer"},
        {kDio24, 0, 0, 10, 1000, BIP10VOLTS, BACKGROUND, buf, NOTADCONF, "board without inputs"},
        {4, 0, 0, 10, 1000, BIP10VOLTS, BACKGROUND, buf, BOARDNOTFOUND, "empty board number"},
    };
    for (const auto& k : cases) {
        int rate = k.rate;
        EXPECT_EQ(cbAInScan(k.board, k.low, k.high, k.count, &rate, k.range, k.handle, k.options), k.expected)
            << k.what;
        // Stops the background scan a successful case leaves running, so that later cases are not
        // refused as ALREADYACTIVE.
        cbStopIOBackground(kMainBoard, AIFUNCTION);
    }
    EXPECT_EQ(cbWinBufFree(buf), NOERRORS);
    // A handle is valid only once, and a zero-size allocation yields the zero handle.
    EXPECT_EQ(cbWinBufFree(buf), BADMEMHANDLE);
    EXPECT_EQ(cbWinBufAlloc(0), 0);
}

TEST_F(BoardLayer, ForegroundScanIsCompleteOnReturn) {
    const HGLOBAL buf = cbWinBufAlloc(70);
    int rate = 1143;
    // FOREGROUND returns only after all 70 samples (10 scans) are taken, so the status is idle
    // with the full count without the clock moving.
    ASSERT_EQ(cbAInScan(kMainBoard, 1, 7, 70, &rate, BIP10VOLTS, buf, FOREGROUND), NOERRORS);
    short status = RUNNING;
    int cur = 0, index = 0;
    ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    EXPECT_EQ(status, IDLE);
    EXPECT_EQ(cur, 70);
    cbWinBufFree(buf);
}

TEST_F(BoardLayer, CountsAndVoltsConvertOverTheRange) {
    struct {
        float volts;
        unsigned short counts;
    } const cases[] = {{0, 32768}, {-10, 0}, {9.9997f, 65535}, {12, 65535}, {-12, 0}, {5, 49152}};
    for (const auto& k : cases) {
        unsigned short c = 0;
        ASSERT_EQ(cbFromEngUnits(kMainBoard, BIP10VOLTS, k.volts, &c), NOERRORS);
        EXPECT_EQ(c, k.counts) << k.volts;
    }
    for (float v = -9.9f; v < 9.9f; v += 0.37f) {
        unsigned short c = 0;
        float back = 0;
        ASSERT_EQ(cbFromEngUnits(kMainBoard, BIP10VOLTS, v, &c), NOERRORS);
        ASSERT_EQ(cbToEngUnits(kMainBoard, BIP10VOLTS, c, &back), NOERRORS);
        // The round trip may be off by at most half a count, 20/65536/2 ≈ 0.00015 V, plus float
        // slack.
        EXPECT_NEAR(back, v, 20.0 / 65536 / 2 + 1e-6);
    }
    unsigned short c = 0;
    // 77 is not a range code and is refused.
    EXPECT_EQ(cbFromEngUnits(kMainBoard, 77, 1, &c), BADRANGE);
}

TEST_F(BoardLayer, AnalogOutputsReachTheInstrument) {
    SimTest::WriteVolts(0, 4.5);
    SimTest::WriteVolts(1, 2.5);
    const auto s = Sim::TheInstrument().Now();
    // 0.0004 V is a little over one count of 0.000305 V.
    EXPECT_NEAR(s.analogOut[0], 4.5, 0.0004);
    EXPECT_NEAR(s.analogOut[1], 2.5, 0.0004);
    // Channel 2 is past the main board's two outputs, only the bipolar 10 V range is taken, and
    // the digital board has no outputs.
    EXPECT_EQ(cbAOut(kMainBoard, 2, BIP10VOLTS, 0), BADDACHAN);
    EXPECT_EQ(cbAOut(kMainBoard, 0, BIP5VOLTS, 0), BADRANGE);
    EXPECT_EQ(cbAOut(kDio24, 0, BIP10VOLTS, 0), NOTDACONF);
}

TEST_F(BoardLayer, AuxLinesWriteOnlyAsOutputsAndReadTheInstrument) {
    unsigned short v = 9;
    // At power-up every line is an input.
    EXPECT_EQ(cbDBitOut(kMainBoard, AUXPORT, 3, 1), NOTOUTPUTPORT);
    SimTest::SetUpLines();
    EXPECT_EQ(cbDBitOut(kMainBoard, AUXPORT, 0, 1), NOTOUTPUTPORT);
    EXPECT_EQ(cbDBitOut(kMainBoard, AUXPORT, 8, 1), BADBITNUMBER);
    EXPECT_EQ(cbDBitOut(kMainBoard, FIRSTPORTA, 3, 1), BADPORTNUM);
    EXPECT_EQ(cbDConfigBit(kMainBoard, AUXPORT, 0, 7), BADDIRECTION);

    // Lines 3..6 at 0, line 7 at 1 after the set-up; outputs read back their level.
    ASSERT_EQ(cbDIn(kMainBoard, AUXPORT, &v), NOERRORS);
    EXPECT_EQ(v & 0xF8, 0x80);
    ASSERT_EQ(cbDBitOut(kMainBoard, AUXPORT, 5, 1), NOERRORS);
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 5, &v), NOERRORS);
    EXPECT_EQ(v, 1);
    // Inputs: no trip, core below the limit, coolant flowing.
    struct {
        int bit;
        unsigned short level;
    } const inputs[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& k : inputs) {
        ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, k.bit, &v), NOERRORS);
        EXPECT_EQ(v, k.level) << "line " << k.bit;
    }
    Sim::TheInstrument().SetCoolantFlowing(false);
    ASSERT_EQ(cbDBitIn(kMainBoard, AUXPORT, 2, &v), NOERRORS);
    EXPECT_EQ(v, 1);
}

TEST_F(BoardLayer, Dio24CarriesTheDoorLatchAndTheLock) {
    // Port A drives the lock, and port B reads the latch with every line high (255) while the door
    // is shut. The open door clears bit 0, giving 254.
    ASSERT_EQ(cbDConfigPort(kDio24, FIRSTPORTA, DIGITALOUT), NOERRORS);
    ASSERT_EQ(cbDConfigPort(kDio24, FIRSTPORTB, DIGITALIN), NOERRORS);
    unsigned short port = 0;
    ASSERT_EQ(cbDIn(kDio24, FIRSTPORTB, &port), NOERRORS);
    EXPECT_EQ(port, 255);
    Sim::Faults f;
    f.doorOpen = true;
    Sim::TheInstrument().SetFaults(f);
    ASSERT_EQ(cbDIn(kDio24, FIRSTPORTB, &port), NOERRORS);
    EXPECT_EQ(port, 254);

    // Lock: drive high, strobe 0 -> 1; unlock: the same edge with the drive low.
    auto pulse = [](int drive) {
        // The drive level is set before the strobe's 0 -> 1 edge, and dropping it afterwards does
        // not undo the state, so the lock state is taken at the edge.
        ASSERT_EQ(cbDBitOut(kDio24, FIRSTPORTA, 0, drive), NOERRORS);
        ASSERT_EQ(cbDBitOut(kDio24, FIRSTPORTA, 1, 0), NOERRORS);
        ASSERT_EQ(cbDBitOut(kDio24, FIRSTPORTA, 1, 1), NOERRORS);
        ASSERT_EQ(cbDBitOut(kDio24, FIRSTPORTA, 0, 0), NOERRORS);
    };
    pulse(1);
    EXPECT_TRUE(Sim::TheInstrument().Now().doorLocked);
    pulse(0);
    EXPECT_FALSE(Sim::TheInstrument().Now().doorLocked);
    EXPECT_EQ(cbDBitOut(kDio24, FIRSTPORTB, 0, 1), NOTOUTPUTPORT);
    // This board's lines are configured by port only, so a single-bit configuration is refused.
    EXPECT_EQ(cbDConfigBit(kDio24, FIRSTPORTA, 0, DIGITALOUT), BADPORTNUM);
}

TEST_F(BoardLayer, InjectedFailuresReturnTheirCodeAndCountTheCalls) {
    SimTest::SetUpLines();
    const HGLOBAL buf = cbWinBufAlloc(700);
    int rate = 1143;

    // Only the next scan fails, the retry succeeds, and Calls counts the refused call along with
    // the accepted one.
    CbwFaults::FailNext(CbwCall::AInScan, DEADADDEV);
    EXPECT_EQ(cbAInScan(kMainBoard, 1, 7, 700, &rate, BIP10VOLTS, buf, BACKGROUND), DEADADDEV);
    EXPECT_EQ(cbAInScan(kMainBoard, 1, 7, 700, &rate, BIP10VOLTS, buf, BACKGROUND), NOERRORS);
    EXPECT_EQ(CbwFaults::Calls(CbwCall::AInScan), 2);

    // With -1, every write fails until Clear; the line's level stays as it was.
    CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cbDBitOut(kMainBoard, AUXPORT, 6, 1), DEVNOTRESPONDING);
    EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(6));  // a failed write changes nothing

    // The failure is bound to the other board, so the same call on the main board still succeeds.
    CbwFaults::FailNext(CbwCall::AOut, DEADDADEV, 2, kDio24);  // only on the other board
    EXPECT_EQ(cbAOut(kMainBoard, 0, BIP10VOLTS, 40000), NOERRORS);

    CbwFaults::FailNext(CbwCall::WinBufAlloc, 1);
    EXPECT_EQ(cbWinBufAlloc(10), 0);

    CbwFaults::FailNext(CbwCall::GetStatus, DEVNOTRESPONDING);
    short status = RUNNING;
    int cur = 5, index = 5;
    // A failed status call still resets its outputs, which were preset to RUNNING and 5.
    EXPECT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), DEVNOTRESPONDING);
    EXPECT_EQ(status, IDLE);  // outputs are cleared, not left over
    EXPECT_EQ(cur, 0);

    // The log holds every attempt, the refused ones too.
    EXPECT_EQ(CbwFaults::Log().filter("cbDBitOut 0 1 6 1").size(), 3);
    // Clear ends the standing failure and also empties the log, which afterwards holds only the
    // one write below.
    CbwFaults::Clear();
    EXPECT_EQ(cbDBitOut(kMainBoard, AUXPORT, 6, 1), NOERRORS);
    EXPECT_EQ(CbwFaults::Log(), QStringList{"cbDBitOut 0 1 6 1"});
    // Stops the scan started by the successful retry above.
    cbStopIOBackground(kMainBoard, AIFUNCTION);
    cbWinBufFree(buf);
}

TEST_F(BoardLayer, StalledScanNeverCompletesUntilStopped) {
    // With stalls set, 10 s is far more than the ≈ 0.09 s that 100 scans at 1143 per second need,
    // yet the count stays 0 and the status RUNNING until the scan is stopped.
    CbwFaults::SetScanStalls(true);
    const HGLOBAL buf = cbWinBufAlloc(700);
    int rate = 1143;
    ASSERT_EQ(cbAInScan(kMainBoard, 1, 7, 700, &rate, BIP10VOLTS, buf, BACKGROUND), NOERRORS);
    clock_.Advance(10000);
    short status = IDLE;
    int cur = 0, index = 0;
    ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    EXPECT_EQ(status, RUNNING);
    EXPECT_EQ(cur, 0);
    ASSERT_EQ(cbStopIOBackground(kMainBoard, AIFUNCTION), NOERRORS);
    ASSERT_EQ(cbGetIOStatus(kMainBoard, &status, &cur, &index, AIFUNCTION), NOERRORS);
    EXPECT_EQ(status, IDLE);
    cbWinBufFree(buf);
}

TEST_F(BoardLayer, EveryErrorCodeHasItsOwnText) {
    const int codes[] = {BADBOARD,      DEADDIGITALDEV, DEADDADEV,        DEADADDEV,    NOTDIGITALCONF,
                         NOTDACONF,     NOTADCONF,      BADPORTNUM,       BADADCHAN,    BADCOUNT,
                         BADDAVAL,      BADDACHAN,      BADRANGE,         BADRATE,      BADOPTION,
                         ALREADYACTIVE, BADMEMHANDLE,   BADBUFFERSIZE,    BADBITNUMBER, BADDIRECTION,
                         BADCONFIGTYPE, BADCONFIGITEM,  BADDEVNUM,        BADCONFIGVAL, NOTOUTPUTPORT,
                         NOTINPUTPORT,  BOARDNOTFOUND,  DEVNOTRESPONDING, OVERRUN};
    std::set<std::string> seen;
    for (int code : codes) {
        const std::string text = Message(code);
        // Each text must fit the buffer, differ from the text given for the unknown code 9999, and
        // be new to the set, so no two codes share a text.
        EXPECT_LT(text.size(), 50u) << code;  // fits the program's 50-blank buffer
        EXPECT_NE(text, Message(9999)) << code;
        EXPECT_TRUE(seen.insert(text).second) << "duplicate text for " << code;
    }
}

}  // namespace
