// The uldaq backend's own part: what the program is told when the library, one of its
// functions or a board is missing, and the library's errors as the layer's. (The
// acquisition itself over this backend runs in the DasBoards and BoardFault tests.)
#include <functional>

#include "instrument/daq/mcc/uldaq_api.h"
#include "tests/instrument/das_boards.h"

using namespace modDasCalls;

namespace {

struct StartCase {
    const char* name;
    QStringList libraries;
    bool boards;                      // the stand-in has the simulated boards behind it
    const char* failing = nullptr;    // a library function that fails once, with ...
    int error = Uldaq::ERR_NO_ERROR;  // ... this error
    QString message;
};

const QString kStandin = QStringLiteral(ULDAQ_STANDIN_DIR "/libuldaq.so.1");
const QString kPartial = QStringLiteral(ULDAQ_STANDIN_PARTIAL_DIR "/libuldaq.so.1");

}  // namespace

// Whatever is missing, the program hears what was looked for and goes on without a
// backend: the board search shows its USB link message and the program ends.
TEST_F(DasTest, AMissingLibraryFunctionOrBoardIsNamedAndTheNoBoardPathFollows) {
    const StartCase cases[] = {
        {"no library",
         {"/nonexistent/libuldaq.so.1", "/nonexistent/libuldaq.so"},
         true,
         nullptr,
         0,
         "The board library was not found (looked for /nonexistent/libuldaq.so.1, /nonexistent/libuldaq.so)"},
        {"the second name found",
         {"/nonexistent/libuldaq.so.1", kPartial},
         true,
         nullptr,
         0,
         "The board library " + kPartial + " lacks ulAInScanStop"},
        {"a function missing", StandinLibraries(ULDAQ_STANDIN_PARTIAL_DIR), true, nullptr, 0,
         "The board library " + kPartial + " lacks ulAInScanStop"},
        {"no board", StandinLibraries(), false, nullptr, 0, "No board was found through " + kStandin},
        {"no inventory", StandinLibraries(), true, "ulGetDaqDeviceInventory", Uldaq::ERR_DEAD_DEV,
         "No board was found through " + kStandin + ": Stand-in library error 8"},
    };
    StandinLibrary standin;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        standin.Serve(c.boards ? &Sim::SimulatedBoards() : nullptr);
        if (c.failing) standin.FailNext(c.failing, c.error);

        EXPECT_EQ(InstallUldaqBoards(c.libraries).toStdString(), c.message.toStdString());
        EXPECT_EQ(CbwBackendInUse(), nullptr);

        const int endsBefore = end_.calls;
        prompt_.ExpectMsgBox("Conduvant USB connection is not initialized.", Vb::vbOK, Vb::vbOKOnly,
                             "USB Link Error");
        EXPECT_THROW(InitializeDAS(), ProgramEnded);
        EXPECT_EQ(end_.calls, endsBefore + 1);
        EXPECT_FALSE(DasReady());
    }
}

namespace {

struct ErrorCase {
    const char* name;
    const char* failing;  // the library function made to fail, or nullptr: the board refuses
    int error;
    std::function<int()> call;
    int code;  // the layer's code
    const char* text;
};

class UldaqErrors : public DasOnBackend {
  protected:
    void SetUp() override {
        backend_ = BoardBackend::Uldaq;
        DasOnBackend::SetUp();
    }
};

int Scan(int board, int low, int high) {
    int rate = 1143;
    return cbAInScan(board, low, high, 7 * (high - low + 1), &rate, BIP10VOLTS, gWinBuf.handle, BACKGROUND);
}

}  // namespace

TEST_F(UldaqErrors, LibraryErrorsReachTheLayerAsItsCodesAndTexts) {
    unsigned short value = 0;
    const ErrorCase cases[] = {
        {"device dead", "ulDBitOut", Uldaq::ERR_DEAD_DEV, [] { return cbDBitOut(0, AUXPORT, 3, 1); },
         DEVNOTRESPONDING, "USB device is not responding."},
        {"device unplugged", "ulDIn", Uldaq::ERR_DEV_NOT_CONNECTED,
         [&value] { return cbDIn(1, FIRSTPORTB, &value); }, DEVNOTRESPONDING,
         "USB device is not responding."},
        {"scan running", "ulAInScan", Uldaq::ERR_ALREADY_ACTIVE, [] { return Scan(0, 1, 7); }, ALREADYACTIVE,
         "A background operation is already running."},
        {"overrun", "ulAInScanStatus", Uldaq::ERR_OVERRUN,
         [] {
             short status;
             int count, index;
             return cbGetIOStatus(0, &status, &count, &index, AIFUNCTION);
         },
         OVERRUN, "A/D data lost: FIFO overrun."},
        {"no outputs", "ulAOut", Uldaq::ERR_BAD_DEV_TYPE, [] { return cbAOut(0, 0, BIP10VOLTS, 32768); },
         NOTDACONF, "Board has no D/A converter."},
        {"bad bit", "ulDConfigBit", Uldaq::ERR_BAD_BIT_NUM,
         [] { return cbDConfigBit(0, AUXPORT, 3, DIGITALOUT); }, BADBITNUMBER, "Invalid digital bit number."},
        // Errors the layer does not name keep the library's own text.
        {"no permission", "ulDBitIn", Uldaq::ERR_USB_DEV_NO_PERMISSION,
         [&value] { return cbDBitIn(0, AUXPORT, 2, &value); }, VENDORERRBASE + 4, "Stand-in library error 4"},
        {"no firmware", "ulAInScanStop", Uldaq::ERR_FPGA_FILE_NOT_FOUND,
         [] { return cbStopIOBackground(0, AIFUNCTION); }, VENDORERRBASE + 42, "Stand-in library error 42"},
        // What the boards themselves refuse, through the library.
        {"input line written", nullptr, 0, [] { return cbDBitOut(0, AUXPORT, 1, 1); }, NOTOUTPUTPORT,
         "Digital line is not set for output."},
        {"channel 8", nullptr, 0, [] { return Scan(0, 1, 8); }, BADADCHAN, "Invalid A/D channel."},
        {"door board has no inputs to scan", nullptr, 0, [] { return Scan(1, 0, 0); }, NOTADCONF,
         "Board has no A/D converter."},
        {"door board has no outputs", nullptr, 0, [] { return cbAOut(1, 0, BIP10VOLTS, 32768); }, NOTDACONF,
         "Board has no D/A converter."},
        {"nothing at number 4", nullptr, 0, [&value] { return cbDIn(4, FIRSTPORTB, &value); }, BOARDNOTFOUND,
         "No board installed at this board number."},
    };
    StartBoards();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failing) uldaq_->library.FailNext(c.failing, c.error);
        EXPECT_EQ(c.call(), c.code);
        char text[ERRSTRLEN];
        ASSERT_EQ(cbGetErrMsg(c.code, text), NOERRORS);
        EXPECT_STREQ(text, c.text);
    }
}

// The board numbers are the places in the library's inventory; the layer reads the
// devices' names, counts and ports from the library.
TEST_F(UldaqErrors, BoardsAnswerUnderTheirPlaceInTheInventory) {
    Sim::Config config;
    config.instrument.mainBoard = 2;
    config.instrument.dio24Board = 0;
    StartBoards(config, false);
    char name[BOARDNAMELEN];
    const char* names[] = {"USB-DIO24/37", "USB-TEMP", "USB-1608GX-2AO"};
    for (int board = 0; board < 3; ++board) {
        ASSERT_EQ(cbGetBoardName(board, name), NOERRORS);
        EXPECT_STREQ(name, names[board]);
    }
    EXPECT_EQ(cbGetBoardName(3, name), BOARDNOTFOUND);
    struct {
        int info, board, dev, item, value;
    } const configs[] = {
        {BOARDINFO, 2, 0, BINUMADCHANS, 8},         {BOARDINFO, 2, 0, BINUMDACHANS, 2},
        {BOARDINFO, 2, 0, BIDINUMDEVS, 1},          {BOARDINFO, 0, 0, BINUMADCHANS, 0},
        {BOARDINFO, 0, 0, BIDINUMDEVS, 4},          {DIGITALINFO, 2, 0, DIDEVTYPE, AUXPORT},
        {DIGITALINFO, 0, 1, DIDEVTYPE, FIRSTPORTB}, {DIGITALINFO, 0, 2, DINUMBITS, 4},
        {DIGITALINFO, 2, 0, DIOUTMASK, 0xFF},       {BOARDINFO, 2, 0, BIBOARDTYPE, BOARDTYPE_USB1608GX2AO},
    };
    for (const auto& k : configs) {
        int v = -1;
        EXPECT_EQ(cbGetConfig(k.info, k.board, k.dev, k.item, &v), NOERRORS) << k.board << " " << k.item;
        EXPECT_EQ(v, k.value) << "board " << k.board << " device " << k.dev << " item " << k.item;
    }
}
