/*
 * Stands in for the acquisition library's board calls over the simulated instrument: the analog
 * board sits at the instrument's main-board number and an optional DIO24 at its DIO24 number. Each
 * call first finds the board and its register copy, and all copies are wiped when the instrument's
 * Configure count has changed. Digital writes update the copy and drive the instrument's lines.
 * Reads take output lines from the copy and input lines from the instrument. Sample buffers are
 * vectors kept by handle, and Fill writes a scan's samples only when the scan or its buffer is
 * looked at, as many as the program clock says are due.
 */
#include "sim/mcc_boards.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/cbw_counts.h"
#include "platform/clock.h"
#include "sim/instrument.h"

namespace Sim {

// Any kind other than the two boards gets the empty description, whose kind is None.
const BoardInfo& InfoOf(BoardKind kind) {
    static const BoardInfo kNone{BoardKind::None, "", 0, 0, 0, 0};
    static const BoardInfo k1608{BoardKind::Usb1608GX, "USB-1608GX-2AO", 0x012B, 8, 2, 1};
    static const BoardInfo kDio24{BoardKind::UsbDio24, "USB-DIO24/37", 0x0028, 0, 0, 4};
    switch (kind) {
        case BoardKind::Usb1608GX:
            return k1608;
        case BoardKind::UsbDio24:
            return kDio24;
        default:
            return kNone;
    }
}

const BoardInfo& BoardAt(int boardNum) {
    // Without the instrument's lock: a crash's writes find their board here.
    const Instrument& instrument = TheInstrument();
    // The main-board number is checked first, so if both numbers coincide the board counts as the
    // analog board. A DIO24 number below 0 never matches.
    if (boardNum == instrument.MainBoard()) return InfoOf(BoardKind::Usb1608GX);
    if (instrument.Dio24Board() >= 0 && boardNum == instrument.Dio24Board())
        return InfoOf(BoardKind::UsbDio24);
    return InfoOf(BoardKind::None);
}

namespace {

// ---- Counts and volts ----

constexpr int kMaxAggregateRate = 500000;  // samples per second over all channels

using CbwCounts::Span;
using CbwCounts::ToCounts;
using CbwCounts::ToVolts;

// ---- Sample buffers ----

std::map<HGLOBAL, std::vector<unsigned short>> gBuffers;
// Handles start at 1, so that 0 can stand for a failed allocation.
HGLOBAL gNextHandle = 1;
// Larger requests are refused with the 0 handle.
constexpr int kMaxBufferPoints = 64 * 1024 * 1024;

// ---- Board registers and scans ----

struct Scan {
    // Cleared when the scan completes, when it is stopped, or when its buffer has gone.
    bool running = false;
    // low is the first channel and nChan the channels per scan. count is the total number of
    // samples, always a whole number of scans.
    int low = 0, nChan = 1, count = 0;
    // rate is in scans per second; span is the input range's span, used to convert volts to
    // counts.
    double rate = 1, span = 20;
    HGLOBAL handle = 0;
    // The clock time the scan started. A foreground scan is back-dated so that all of it is due at
    // once.
    qint64 startMs = 0;
    // The number of samples written so far; Fill carries on from here.
    int filled = 0;
};

// The 24 DIO24 lines by port: A 0..7, B 8..15, CL 16..19, CH 20..23.
struct DioPort {
    int type, first, bits;
};
constexpr std::array<DioPort, 4> kDioPorts = {
    {{FIRSTPORTA, 0, 8}, {FIRSTPORTB, 8, 8}, {FIRSTPORTCL, 16, 4}, {FIRSTPORTCH, 20, 4}}};

struct Board {
    unsigned auxOut = 0;           // aux bits configured as outputs (all inputs at power-up)
    unsigned auxLatch = 0;         // levels written to the aux outputs
    std::array<bool, 4> dioOut{};  // DIO24 ports configured as outputs
    unsigned dioLatch = 0;
    // ADC settle time in nanoseconds, kept only so it can be read back.
    int settleNs = 1000;
    Scan scan;
};

std::array<Board, MAXBOARDS> gBoards;
// -1 matches no count the instrument reports, so the first FindBoard clears the registers.
int gGeneration = -1;

// Checks that boardNum holds a simulated board; gives its kind and registers.
int FindBoard(int boardNum, BoardKind& kind, Board*& regs) {
    if (boardNum < 0 || boardNum >= MAXBOARDS) return BADBOARD;
    // A reconfigured instrument has just been powered up.
    if (TheInstrument().Generation() != gGeneration) {
        gGeneration = TheInstrument().Generation();
        // Every board's copy is reset, including any running scan, whose buffer then stops
        // filling.
        gBoards.fill(Board());
    }
    kind = BoardAt(boardNum).kind;
    // A number in range but assigned to neither board gives BOARDNOTFOUND rather than BADBOARD.
    if (kind == BoardKind::None) return BOARDNOTFOUND;
    regs = &gBoards[boardNum];
    return NOERRORS;
}

// Takes the samples that the clock says are done.
void Fill(Scan& s) {
    if (!s.running) return;
    // If the scan's buffer is no longer known, the scan simply stops.
    auto it = gBuffers.find(s.handle);
    if (it == gBuffers.end()) {
        s.running = false;
        return;
    }
    const double elapsed = (AppClock().MonotonicMs() - s.startMs) / 1000.0;
    const int scans = s.count / s.nChan;
    // Only whole scans count, capped at the number requested, and 1e-9 absorbs rounding so a scan
    // due exactly now is counted. Example: rate 1000 and 2.5 ms elapsed give 2 scans, so 6 samples
    // with 3 channels.
    const int scansDone = std::min<double>(scans, std::floor(elapsed * s.rate + 1e-9));
    const int done = scansDone * s.nChan;
    // Samples interleave channels: with low 2 and 3 channels, sample 4 is channel 2 + 4 % 3 = 3.
    // Each is read with noise at the time of the fill, not the time it fell due.
    for (; s.filled < done; ++s.filled)
        it->second[s.filled] = ToCounts(s.span, TheInstrument().SampleVolts(s.low + s.filled % s.nChan));
    // A completed scan stops by itself, so the next AInScan on the board may start.
    if (s.filled >= s.count) s.running = false;
}

void FillScansOn(HGLOBAL handle) {
    // Brings every running scan that writes into this buffer up to date before the buffer is read
    // or freed.
    for (Board& b : gBoards)
        if (b.scan.running && b.scan.handle == handle) Fill(b.scan);
}

const DioPort* DioPortOf(int portType) {
    for (const DioPort& p : kDioPorts)
        if (p.type == portType) return &p;
    return nullptr;
}

// The DIO24 port owning an absolute line.
int DioPortIndex(int line) {
    for (size_t i = 0; i < kDioPorts.size(); ++i)
        if (line >= kDioPorts[i].first && line < kDioPorts[i].first + kDioPorts[i].bits) return int(i);
    return -1;
}

bool AuxLevel(const Board& b, int bit) {
    // An aux bit set as output reads back its latched level; an input bit reads the instrument's
    // signal.
    if ((b.auxOut >> bit) & 1) return (b.auxLatch >> bit) & 1;
    return TheInstrument().AuxLineLevel(bit);
}

bool DioLevel(const Board& b, int line) {
    // DIO24 direction is per port, so a line reads its latch when its whole port is an output.
    if (b.dioOut[DioPortIndex(line)]) return (b.dioLatch >> line) & 1;
    return TheInstrument().Dio24LineLevel(line);
}

unsigned PortValue(const Board& b, BoardKind kind, int portType) {
    unsigned v = 0;
    if (kind == BoardKind::Usb1608GX) {
        // The analog board has a single 8-bit auxiliary port, whatever portType is passed.
        for (int bit = 0; bit < 8; ++bit) v |= unsigned(AuxLevel(b, bit)) << bit;
    } else if (const DioPort* p = DioPortOf(portType)) {
        for (int bit = 0; bit < p->bits; ++bit) v |= unsigned(DioLevel(b, p->first + bit)) << bit;
    }
    return v;
}

// The absolute line of (portType, bit) on a board, or an error code.
int Line(BoardKind kind, int portType, int bitNum, int& line) {
    if (kind == BoardKind::Usb1608GX) {
        if (portType != AUXPORT) return BADPORTNUM;
        if (bitNum < 0 || bitNum > 7) return BADBITNUMBER;
    } else {
        const DioPort* p = DioPortOf(portType);
        if (!p) return BADPORTNUM;
        // DIO24 bits are counted from the port's first line to give the absolute line.
        bitNum += p->first;
        if (bitNum < p->first || bitNum > 23) return BADBITNUMBER;
    }
    line = bitNum;
    return NOERRORS;
}

// The boards' side of the library calls, over the simulated instrument.
class SimulatedLibrary final : public CbwBackend {
  public:
    int GetBoardName(int boardNum, char* boardName) override {
        BoardKind kind;
        Board* regs;
        if (int e = FindBoard(boardNum, kind, regs)) return e;
        // Copies at most BOARDNAMELEN - 1 characters and always ends the name with a terminator.
        std::strncpy(boardName, InfoOf(kind).name, BOARDNAMELEN - 1);
        boardName[BOARDNAMELEN - 1] = '\0';
        return NOERRORS;
    }

    int GetConfig(int infoType, int boardNum, int devNum, int configItem, int* configVal) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        const BoardInfo& info = InfoOf(kind);
        if (infoType == BOARDINFO) {
            switch (configItem) {
                case BIBOARDTYPE:
                    *configVal = info.typeId;
                    return NOERRORS;
                case BINUMADCHANS:
                    *configVal = info.adChannels;
                    return NOERRORS;
                case BINUMDACHANS:
                    *configVal = info.daChannels;
                    return NOERRORS;
                case BIDINUMDEVS:
                    *configVal = info.digitalDevices;
                    return NOERRORS;
                case BIADCSETTLETIME:
                    // Only the analog board has a settle time.
                    if (kind != BoardKind::Usb1608GX) return BADCONFIGITEM;
                    *configVal = b->settleNs;
                    return NOERRORS;
                default:
                    return BADCONFIGITEM;
            }
        }
        if (infoType != DIGITALINFO) return BADCONFIGTYPE;
        // devNum picks the port on the DIO24, and on either board it must be below the board's
        // digital device count.
        if (devNum < 0 || devNum >= info.digitalDevices) return BADDEVNUM;
        const bool aux = kind == BoardKind::Usb1608GX;
        // For the analog board the port entry goes unused, because its bit count and type come
        // from the auxiliary port.
        const DioPort& port = kDioPorts[aux ? 0 : devNum];
        const int bits = aux ? 8 : port.bits;
        const int portType = aux ? AUXPORT : port.type;
        switch (configItem) {
            case DIDEVTYPE:
                *configVal = portType;
                return NOERRORS;
            case DINUMBITS:
                *configVal = bits;
                return NOERRORS;
            // Every bit is reported as both input and output capable: 8 bits give 255 and 4 bits
            // give 15.
            case DIINMASK:
            case DIOUTMASK:
                *configVal = (1 << bits) - 1;
                return NOERRORS;
            // The analog board reports its per-bit output mask, while a DIO24 port reports its
            // direction.
            case DICONFIG:
                *configVal = aux ? int(b->auxOut) : (b->dioOut[devNum] ? DIGITALOUT : DIGITALIN);
                return NOERRORS;
            case DICURVAL:
                *configVal = int(PortValue(*b, kind, portType));
                return NOERRORS;
            default:
                return BADCONFIGITEM;
        }
    }

    int SetConfig(int infoType, int boardNum, int, int configItem, int configVal) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (infoType != BOARDINFO) return BADCONFIGTYPE;
        if (configItem != BIADCSETTLETIME || kind != BoardKind::Usb1608GX) return BADCONFIGITEM;
        // A settle time from 1 ns to 10 ms is accepted; other items, and the DIO24, are refused.
        if (configVal < 1 || configVal > 10000000) return BADCONFIGVAL;
        b->settleNs = configVal;
        return NOERRORS;
    }

    HGLOBAL WinBufAlloc(int numPoints) override {
        // Zero or negative sizes, and sizes above the cap, return the 0 handle.
        if (numPoints <= 0 || numPoints > kMaxBufferPoints) return 0;
        const HGLOBAL h = gNextHandle++;
        // The buffer starts zeroed, so points a scan has not reached read as 0 counts.
        gBuffers[h].assign(numPoints, 0);
        return h;
    }

    int WinBufFree(HGLOBAL memHandle) override {
        if (!gBuffers.count(memHandle)) return BADMEMHANDLE;
        // Catching up first means a scan that has finished by now no longer blocks the free.
        FillScansOn(memHandle);
        for (const Board& b : gBoards)
            if (b.scan.running && b.scan.handle == memHandle) return ALREADYACTIVE;
        gBuffers.erase(memHandle);
        return NOERRORS;
    }

    int WinBufToArray(HGLOBAL memHandle, unsigned short* dataArray, int firstPoint, int count) override {
        auto it = gBuffers.find(memHandle);
        if (it == gBuffers.end()) return BADMEMHANDLE;
        if (firstPoint < 0 || count < 0) return BADCOUNT;
        // Checked in 64 bits so firstPoint + count cannot overflow; for example, 90 + 20 against a
        // 100-point buffer fails.
        if (qint64(firstPoint) + count > qint64(it->second.size())) return BADBUFFERSIZE;
        // Filling before the copy means the caller sees every sample due by now.
        FillScansOn(memHandle);
        std::copy_n(it->second.begin() + firstPoint, count, dataArray);
        return NOERRORS;
    }

    int AInScan(int boardNum, int lowChan, int highChan, int count, int* rate, int range, HGLOBAL memHandle,
                int options) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        const BoardInfo& info = InfoOf(kind);
        if (info.adChannels == 0) return NOTADCONF;
        if (lowChan < 0 || highChan < lowChan || highChan >= info.adChannels) return BADADCHAN;
        const int nChan = highChan - lowChan + 1;
        // A range the count conversion gives no span for is refused.
        if (Span(range) == 0) return BADRANGE;
        if (options & ~(BACKGROUND | CONVERTDATA)) return BADOPTION;
        // count is the total number of samples and must be whole scans: with 3 channels, 30 is
        // accepted and 31 is not.
        if (count <= 0 || count % nChan != 0) return BADCOUNT;
        // The rate is per channel, and the limit applies over all channels: 8 channels allow at
        // most 62,500 scans per second.
        if (!rate || *rate <= 0 || qint64(*rate) * nChan > kMaxAggregateRate) return BADRATE;
        auto buf = gBuffers.find(memHandle);
        if (buf == gBuffers.end()) return BADMEMHANDLE;
        if (count > int(buf->second.size())) return BADBUFFERSIZE;
        // Brought up to date first, so a scan that has already finished does not count as active.
        Fill(b->scan);
        if (b->scan.running) return ALREADYACTIVE;

        TheInstrument().Sync();
        Scan& s = b->scan;
        // Reset so that nothing of a previous scan, such as its fill position, carries over.
        s = Scan();
        s.running = true;
        s.low = lowChan;
        s.nChan = nChan;
        s.count = count;
        s.rate = *rate;
        s.span = Span(range);
        s.handle = memHandle;
        s.startMs = AppClock().MonotonicMs();
        if (!(options & BACKGROUND)) {
            // A foreground scan is back-dated by its whole duration plus 1 ms, so the Fill below
            // writes every sample before returning. Example: 30 samples on 3 channels at 100
            // scans/s take 100 ms, so the start moves 101 ms back.
            s.startMs -= qint64(std::ceil(1000.0 * count / nChan / s.rate)) + 1;  // already done
            Fill(s);
        }
        return NOERRORS;
    }

    int GetIOStatus(int boardNum, short* status, int* curCount, int* curIndex, int functionType) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (functionType < AIFUNCTION || functionType > DOFUNCTION) return BADOPTION;
        // Only analog-input status is simulated; other valid types return without setting the
        // outputs.
        if (functionType != AIFUNCTION) return NOERRORS;
        Scan& s = b->scan;
        // curIndex is the first sample of the last complete scan: 6 samples on 3 channels give 3,
        // and fewer than one scan gives -1.
        Fill(s);
        *status = s.running ? RUNNING : IDLE;
        *curCount = s.filled;
        *curIndex = s.filled >= s.nChan ? s.filled - s.nChan : -1;
        return NOERRORS;
    }

    int StopIOBackground(int boardNum, int functionType) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (functionType < AIFUNCTION || functionType > DOFUNCTION) return BADOPTION;
        if (functionType == AIFUNCTION) {
            // Samples due up to the stop are kept before the scan is marked stopped.
            Fill(b->scan);
            b->scan.running = false;
        }
        return NOERRORS;
    }

    int ToEngUnits(int boardNum, int range, unsigned short dataVal, float* engUnits) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (Span(range) == 0) return BADRANGE;
        *engUnits = static_cast<float>(ToVolts(Span(range), dataVal));
        return NOERRORS;
    }

    int FromEngUnits(int boardNum, int range, float engUnits, unsigned short* dataVal) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (Span(range) == 0) return BADRANGE;
        *dataVal = ToCounts(Span(range), engUnits);
        return NOERRORS;
    }

    int AOut(int boardNum, int chan, int range, unsigned short dataValue) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        const BoardInfo& info = InfoOf(kind);
        if (info.daChannels == 0) return NOTDACONF;
        if (chan < 0 || chan >= info.daChannels) return BADDACHAN;
        if (range != BIP10VOLTS) return BADRANGE;  // the outputs have the one range
        // The code is converted to volts over the range's span and stored in the instrument's
        // output register.
        TheInstrument().SetAnalogOut(chan, ToVolts(Span(range), dataValue));
        return NOERRORS;
    }

    int DConfigPort(int boardNum, int portType, int direction) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        if (direction != DIGITALOUT && direction != DIGITALIN) return BADDIRECTION;
        const bool out = direction == DIGITALOUT;
        if (kind == BoardKind::Usb1608GX) {
            if (portType != AUXPORT) return BADPORTNUM;
            // The whole auxiliary port turns output or input at once. Output lines take back their
            // latched levels, and input lines are driven low.
            b->auxOut = out ? 0xFF : 0;
            for (int bit = 0; bit < 8; ++bit)
                TheInstrument().DriveAuxLine(bit, out && ((b->auxLatch >> bit) & 1));
            return NOERRORS;
        }
        const DioPort* p = DioPortOf(portType);
        if (!p) return BADPORTNUM;
        // Setting a port's mode clears its outputs.
        b->dioOut[DioPortIndex(p->first)] = out;
        for (int bit = 0; bit < p->bits; ++bit) {
            // The port's latch bits are cleared and its lines driven low, whether it becomes an
            // output or an input.
            b->dioLatch &= ~(1u << (p->first + bit));
            TheInstrument().DriveDio24Line(p->first + bit, false);
        }
        return NOERRORS;
    }

    int DConfigBit(int boardNum, int portType, int bitNum, int direction) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        // Only the analog board's auxiliary port can be set bit by bit.
        if (kind != BoardKind::Usb1608GX || portType != AUXPORT) return BADPORTNUM;  // ports of 8 only
        if (bitNum < 0 || bitNum > 7) return BADBITNUMBER;
        if (direction != DIGITALOUT && direction != DIGITALIN) return BADDIRECTION;
        const unsigned mask = 1u << bitNum;
        b->auxOut = direction == DIGITALOUT ? b->auxOut | mask : b->auxOut & ~mask;
        // A bit made an output drives its latched level, and one made an input is driven low.
        TheInstrument().DriveAuxLine(bitNum, (b->auxOut & mask) && (b->auxLatch & mask));
        return NOERRORS;
    }

    int DBitOut(int boardNum, int portType, int bitNum, unsigned short bitValue) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        int line;
        if (int e = Line(kind, portType, bitNum, line)) return e;
        const bool level = bitValue != 0;
        const unsigned mask = 1u << line;
        if (kind == BoardKind::Usb1608GX) {
            // A write to an input bit is refused and leaves the latch as it was.
            if (!(b->auxOut & mask)) return NOTOUTPUTPORT;
            // The latch is kept, so a bit later made input and then output again drives this level
            // again.
            b->auxLatch = level ? b->auxLatch | mask : b->auxLatch & ~mask;
            TheInstrument().DriveAuxLine(line, level);
        } else {
            // A DIO24 write needs its whole port set as output.
            if (!b->dioOut[DioPortIndex(line)]) return NOTOUTPUTPORT;
            b->dioLatch = level ? b->dioLatch | mask : b->dioLatch & ~mask;
            TheInstrument().DriveDio24Line(line, level);
        }
        return NOERRORS;
    }

    int DBitIn(int boardNum, int portType, int bitNum, unsigned short* bitValue) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        int line;
        // The bit reads 0 or 1, from the latch for outputs and from the instrument for inputs.
        if (int e = Line(kind, portType, bitNum, line)) return e;
        *bitValue = kind == BoardKind::Usb1608GX ? AuxLevel(*b, line) : DioLevel(*b, line);
        return NOERRORS;
    }

    int DIn(int boardNum, int portType, unsigned short* dataValue) override {
        BoardKind kind;
        Board* b;
        if (int e = FindBoard(boardNum, kind, b)) return e;
        // The analog board accepts only its auxiliary port, and the DIO24 any of its four ports.
        if (kind == BoardKind::Usb1608GX ? portType != AUXPORT : !DioPortOf(portType)) return BADPORTNUM;
        *dataValue = static_cast<unsigned short>(PortValue(*b, kind, portType));
        return NOERRORS;
    }
};

}  // namespace

CbwBackend& SimulatedBoards() {
    // The one library instance of the process, built on first use.
    static SimulatedLibrary library;
    return library;
}

}  // namespace Sim
