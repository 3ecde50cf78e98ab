// A stand-in for the vendor's libuldaq.so.1, for the tests only: the library's calls
// the uldaq backend makes, served by the simulated boards, so that the backend runs end
// to end without the library or a board. The test hands it the simulated boards
// (orvalisStandinServe); without them the inventory is empty. Its devices stand at the
// simulated boards' numbers: a number without a simulated board holds another device
// (a USB-TEMP), which the program passes over, as on a bench with more devices plugged in.
// Built once more without ulAInScanStop (ORVALIS_STANDIN_WITHOUT_SCAN_STOP) for the
// loader's check.
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/uldaq_api.h"

using namespace Uldaq;

namespace {

// The name a descriptor gets when the board layer gives no name for that number but a higher
// number answers. With boards 0 and 2 answering and board 1 not, the inventory lists three devices
// and the second is named this way.
constexpr const char* kOtherDevice = "USB-TEMP";

// Set by orvalisStandinServe. While it is null, BoardOf rejects every handle and the inventory
// reports no devices.
CbwBackend* gBoards = nullptr;

// A failure the test asks for: the next call of the named function returns the error.
char gFailFunction[64] = {};
// ERR_NO_ERROR here means no failure is armed. Only one failure is armed at a time: a second
// orvalisStandinFailNext replaces the first.
UlError gFailError = ERR_NO_ERROR;

// Fires once, and only for an exact name match. After FailNext("ulAInScan", e), a call to ulAOut
// leaves e armed, the next ulAInScan returns e, and the ulAInScan after that runs normally.
// Callers check it before the handle, so an armed error comes back even for a bad handle.
UlError Injected(const char* function) {
    if (gFailError == ERR_NO_ERROR || std::strcmp(function, gFailFunction) != 0) return ERR_NO_ERROR;
    const UlError e = gFailError;
    gFailError = ERR_NO_ERROR;
    return e;
}

// The simulated boards' answer as the library's error.
UlError LibraryError(int code) {
    // Not one-to-one: the three not-configured codes all become ERR_BAD_DEV_TYPE, and any code not
    // listed becomes ERR_INTERNAL.
    switch (code) {
        case NOERRORS:
            return ERR_NO_ERROR;
        case BOARDNOTFOUND:
            return ERR_DEV_NOT_FOUND;
        case BADADCHAN:
            return ERR_BAD_AI_CHAN;
        case BADCOUNT:
            return ERR_BAD_SAMPLE_COUNT;
        case BADRATE:
            return ERR_BAD_RATE;
        case BADRANGE:
            return ERR_BAD_RANGE;
        case BADOPTION:
            return ERR_BAD_OPTION;
        case ALREADYACTIVE:
            return ERR_ALREADY_ACTIVE;
        case BADMEMHANDLE:
            return ERR_BAD_BUFFER;
        case BADBUFFERSIZE:
            return ERR_BAD_BUFFER_SIZE;
        case BADBITNUMBER:
            return ERR_BAD_BIT_NUM;
        case BADDIRECTION:
            return ERR_BAD_ARG;
        case BADPORTNUM:
            return ERR_BAD_PORT_TYPE;
        case NOTOUTPUTPORT:
            return ERR_WRONG_DIG_CONFIG;
        case NOTADCONF:
        case NOTDACONF:
        case NOTDIGITALCONF:
            return ERR_BAD_DEV_TYPE;
        case BADDACHAN:
            return ERR_BAD_AO_CHAN;
        case BADCONFIGITEM:
            return ERR_BAD_CONFIG_ITEM;
        case BADDEVNUM:
            return ERR_BAD_PORT_INDEX;
        case DEVNOTRESPONDING:
            return ERR_DEAD_DEV;
        default:
            return ERR_INTERNAL;
    }
}

// The board layer's range for the library's.
int LayerRange(int range) {
    // Only these four bipolar ranges are accepted. The -1 tells ulAInScan and ulAOut to return
    // ERR_BAD_RANGE before the board layer is called.
    switch (range) {
        case Uldaq::BIP10VOLTS:
            return ::BIP10VOLTS;
        case Uldaq::BIP5VOLTS:
            return ::BIP5VOLTS;
        case Uldaq::BIP2PT5VOLTS:
            return ::BIP2PT5VOLTS;
        case Uldaq::BIP1VOLTS:
            return ::BIP1VOLTS;
        default:
            return -1;
    }
}

// An unknown direction is not rejected here. The -1 goes on to the board layer, and ulDConfigPort
// and ulDConfigBit return whatever that layer answers, translated by LibraryError.
int LayerDirection(int direction) {
    if (direction == DD_OUTPUT) return DIGITALOUT;
    if (direction == DD_INPUT) return DIGITALIN;
    return -1;
}

// One device: the simulated board at its number, and the scan it runs into the caller's
// array through a sample buffer of the simulated boards.
struct Device {
    // Set by ulCreateDaqDevice and cleared by release or by a new serve call. BoardOf refuses a
    // handle whose device is not created.
    bool created = false;
    bool connected = false;
    // The sample buffer is allocated by ulAInScan and reused while the scan fits. bufferPoints is
    // its capacity in samples and is zero when nothing is allocated.
    HGLOBAL buffer = 0;
    int bufferPoints = 0;
    double* data = nullptr;  // the caller's array
    // Samples across all channels of the current scan. Bring never writes past this index into
    // data.
    int count = 0;
    // ulAInScanStatus divides the running total by this to report whole scans.
    int channels = 1;
    // How many samples are already in the caller's array. Each ulAInScan resets it to 0, so Bring
    // writes only what is new.
    int copied = 0;
};
// Indexed by handle minus one.
std::array<Device, MAXBOARDS> gDevices;

// The board number behind a handle (handles are board number + 1), or -1.
int BoardOf(DaqDeviceHandle handle) {
    // Handle 0, which ulCreateDaqDevice returns on failure, gives -1 and is refused. Handle 3 maps
    // to board 2.
    const long long board = handle - 1;
    if (!gBoards || board < 0 || board >= MAXBOARDS || !gDevices[size_t(board)].created) return -1;
    return int(board);
}

// The connected device behind a handle, or the library's error.
UlError Connected(DaqDeviceHandle handle, int& board) {
    // The handle is checked before the connection, so an unknown handle reports
    // ERR_BAD_DEV_HANDLE, not ERR_NO_CONNECTION_ESTABLISHED.
    board = BoardOf(handle);
    if (board < 0) return ERR_BAD_DEV_HANDLE;
    if (!gDevices[size_t(board)].connected) return ERR_NO_CONNECTION_ESTABLISHED;
    return ERR_NO_ERROR;
}

// Copies the samples the simulated scan has taken into the caller's array.
UlError Bring(int board, short& status, int& total, int& index) {
    Device& d = gDevices[size_t(board)];
    if (int e = gBoards->GetIOStatus(board, &status, &total, &index, AIFUNCTION)) return LibraryError(e);
    // With no scan started (data null) or nothing new taken, only the status is reported.
    if (!d.data || total <= d.copied) return ERR_NO_ERROR;
    std::vector<unsigned short> counts(static_cast<size_t>(total));
    // The whole buffer from sample 0 is read on each call, but only the new part is written out.
    if (int e = gBoards->WinBufToArray(d.buffer, counts.data(), 0, total)) return LibraryError(e);
    // With count 8, copied 3 and total 6, indices 3 to 5 are written and copied becomes 6. Copying
    // stops at count even if total runs further.
    for (; d.copied < total && d.copied < d.count; ++d.copied) d.data[d.copied] = counts[size_t(d.copied)];
    return ERR_NO_ERROR;
}

}  // namespace

extern "C" {

// The simulated boards that serve the calls from now on (nullptr: none, no device).
__attribute__((visibility("default"))) void orvalisStandinServe(CbwBackend* boards) {
    gBoards = boards;
    // Clears every device, so handles from an earlier serve call are refused until created again.
    gDevices.fill(Device{});
}

// The next call of `function` returns `error`.
__attribute__((visibility("default"))) void orvalisStandinFailNext(const char* function, int error) {
    // The name is copied into the fixed array and truncated to fit.
    std::snprintf(gFailFunction, sizeof gFailFunction, "%s", function);
    gFailError = error;
}

// The list runs up to the highest board number whose name answers. If the caller's room is too
// small, the needed count is written and ERR_BAD_BUFFER_SIZE returned with no descriptor filled,
// so the caller can ask again with room. A null gBoards gives a count of 0.
UlError ulGetDaqDeviceInventory(int, DaqDeviceDescriptor descriptors[], unsigned int* numDescriptors) {
    if (UlError e = Injected("ulGetDaqDeviceInventory")) return e;
    int last = -1;
    char names[MAXBOARDS][BOARDNAMELEN] = {};
    for (int board = 0; gBoards && board < MAXBOARDS; ++board)
        if (gBoards->GetBoardName(board, names[board]) == NOERRORS) last = board;
    const unsigned int n = unsigned(last + 1);
    if (*numDescriptors < n) {
        *numDescriptors = n;
        return ERR_BAD_BUFFER_SIZE;
    }
    *numDescriptors = n;
    for (int board = 0; board <= last; ++board) {
        DaqDeviceDescriptor& d = descriptors[board];
        d = DaqDeviceDescriptor{};
        // Cut to the descriptor's field, as the vendor's library fills it.
        std::snprintf(d.productName, sizeof d.productName, "%.*s", int(sizeof d.productName) - 1,
                      names[board][0] ? names[board] : kOtherDevice);
        std::snprintf(d.devString, sizeof d.devString, "%s", d.productName);
        // The board number, written as two digits, is what ulCreateDaqDevice reads back. Board 3
        // becomes "03" and then handle 4.
        std::snprintf(d.uniqueId, sizeof d.uniqueId, "%02d", board);
        int type = 0;
        // The result is not checked: a failing lookup leaves type, and so productId, at 0.
        gBoards->GetConfig(BOARDINFO, board, 0, BIBOARDTYPE, &type);
        d.productId = unsigned(type);
        d.devInterface = USB_IFC;
    }
    return ERR_NO_ERROR;
}

// Only the number parsed from uniqueId is checked, not whether a board answers there. Creating the
// same number twice gives the same handle.
DaqDeviceHandle ulCreateDaqDevice(DaqDeviceDescriptor descriptor) {
    int board = -1;
    if (std::sscanf(descriptor.uniqueId, "%d", &board) != 1 || board < 0 || board >= MAXBOARDS) return 0;
    gDevices[size_t(board)].created = true;
    return board + 1;
}

UlError ulConnectDaqDevice(DaqDeviceHandle device) {
    if (UlError e = Injected("ulConnectDaqDevice")) return e;
    const int board = BoardOf(device);
    if (board < 0) return ERR_BAD_DEV_HANDLE;
    // Connecting does not start or touch a scan. Disconnecting, below, leaves the buffer
    // allocated.
    gDevices[size_t(board)].connected = true;
    return ERR_NO_ERROR;
}

UlError ulDisconnectDaqDevice(DaqDeviceHandle device) {
    const int board = BoardOf(device);
    if (board < 0) return ERR_BAD_DEV_HANDLE;
    gDevices[size_t(board)].connected = false;
    return ERR_NO_ERROR;
}

UlError ulReleaseDaqDevice(DaqDeviceHandle device) {
    const int board = BoardOf(device);
    if (board < 0) return ERR_BAD_DEV_HANDLE;
    // Frees the buffer and clears the whole device, so this handle is refused afterwards until the
    // number is created again.
    Device& d = gDevices[size_t(board)];
    if (d.buffer) gBoards->WinBufFree(d.buffer);
    d = Device{};
    return ERR_NO_ERROR;
}

UlError ulAIGetInfo(DaqDeviceHandle device, int infoItem, unsigned int index, long long* infoValue) {
    int board;
    if (UlError e = Connected(device, board)) return e;
    // Only the channel count in differential mode is answered. A board with no analog inputs gives
    // ERR_BAD_DEV_TYPE.
    if (infoItem != AI_INFO_NUM_CHANS_BY_MODE || int(index) != AI_DIFFERENTIAL) return ERR_BAD_INFO_ITEM;
    int n = 0;
    if (int e = gBoards->GetConfig(BOARDINFO, board, 0, BINUMADCHANS, &n)) return LibraryError(e);
    if (n == 0) return ERR_BAD_DEV_TYPE;  // no analog input subsystem
    *infoValue = n;
    return ERR_NO_ERROR;
}

UlError ulAOGetInfo(DaqDeviceHandle device, int infoItem, unsigned int, long long* infoValue) {
    int board;
    if (UlError e = Connected(device, board)) return e;
    if (infoItem != AO_INFO_NUM_CHANS) return ERR_BAD_INFO_ITEM;
    int n = 0;
    if (int e = gBoards->GetConfig(BOARDINFO, board, 0, BINUMDACHANS, &n)) return LibraryError(e);
    if (n == 0) return ERR_BAD_DEV_TYPE;
    *infoValue = n;
    return ERR_NO_ERROR;
}

UlError ulDIOGetInfo(DaqDeviceHandle device, int infoItem, unsigned int index, long long* infoValue) {
    int board;
    if (UlError e = Connected(device, board)) return e;
    int v = 0, e = NOERRORS;
    switch (infoItem) {
        case DIO_INFO_NUM_PORTS:
            e = gBoards->GetConfig(BOARDINFO, board, 0, BIDINUMDEVS, &v);
            break;
        case DIO_INFO_PORT_TYPE:
            e = gBoards->GetConfig(DIGITALINFO, board, int(index), DIDEVTYPE, &v);
            break;
        case DIO_INFO_NUM_BITS:
            e = gBoards->GetConfig(DIGITALINFO, board, int(index), DINUMBITS, &v);
            break;
        case DIO_INFO_PORT_IO_TYPE:
            e = gBoards->GetConfig(DIGITALINFO, board, int(index), DIDEVTYPE, &v);
            // An auxiliary port is reported as bit-configurable and any other port type as
            // port-configurable. The port type comes from the same DIDEVTYPE lookup.
            v = v == ::AUXPORT ? DPIOT_BITIO : DPIOT_IO;
            break;
        default:
            return ERR_BAD_INFO_ITEM;
    }
    if (e != NOERRORS) return LibraryError(e);
    *infoValue = v;
    return ERR_NO_ERROR;
}

UlError ulAInScan(DaqDeviceHandle device, int lowChan, int highChan, int inputMode, int range,
                  int samplesPerChan, double* rate, int options, int flags, double data[]) {
    if (UlError e = Injected("ulAInScan")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    if (inputMode != AI_DIFFERENTIAL) return ERR_BAD_INPUT_MODE;
    if (options != SO_DEFAULTIO) return ERR_BAD_OPTION;
    if (flags != AINSCAN_FF_NOSCALEDATA) return ERR_BAD_FLAG;
    // The checks run in this order: mode, option, flag, range, then count. Only unscaled,
    // differential, default-I/O scans are accepted.
    const int layerRange = LayerRange(range);
    if (layerRange < 0) return ERR_BAD_RANGE;
    if (samplesPerChan <= 0 || highChan < lowChan) return ERR_BAD_SAMPLE_COUNT;
    Device& d = gDevices[size_t(board)];
    // For example, 100 samples per channel over channels 0 to 3 gives count 400. The buffer is
    // reallocated only when count exceeds bufferPoints.
    const int count = samplesPerChan * (highChan - lowChan + 1);
    if (count > d.bufferPoints) {
        if (d.buffer && gBoards->WinBufFree(d.buffer) != NOERRORS) return ERR_ALREADY_ACTIVE;
        d.buffer = gBoards->WinBufAlloc(count);
        d.bufferPoints = d.buffer ? count : 0;
        if (!d.buffer) return ERR_BAD_BUFFER_SIZE;
    }
    // The rate is rounded to the nearest integer (999.6 gives 1000). The value the board layer
    // leaves is written back to *rate.
    int layerRate = int(*rate + 0.5);
    if (int e =
            gBoards->AInScan(board, lowChan, highChan, count, &layerRate, layerRange, d.buffer, BACKGROUND))
        return LibraryError(e);
    *rate = layerRate;
    // The caller's array is kept for later Bring calls, so it must outlive the scan.
    d.data = data;
    d.count = count;
    d.channels = highChan - lowChan + 1;
    d.copied = 0;
    return ERR_NO_ERROR;
}

UlError ulAInScanStatus(DaqDeviceHandle device, int* status, TransferStatus* xferStatus) {
    if (UlError e = Injected("ulAInScanStatus")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    short s = IDLE;
    int total = 0, index = -1;
    if (UlError e = Bring(board, s, total, index)) return e;
    *status = s == RUNNING ? SS_RUNNING : SS_IDLE;
    *xferStatus = TransferStatus{};
    xferStatus->currentTotalCount = unsigned(total);
    // For example, 10 samples taken over 4 channels report 2 whole scans.
    xferStatus->currentScanCount = unsigned(total / gDevices[size_t(board)].channels);
    xferStatus->currentIndex = index;
    return ERR_NO_ERROR;
}

#ifndef ORVALIS_STANDIN_WITHOUT_SCAN_STOP
UlError ulAInScanStop(DaqDeviceHandle device) {
    if (UlError e = Injected("ulAInScanStop")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    // Stops the background scan first, then runs one last Bring so the samples taken before the
    // stop reach the caller's array.
    if (int e = gBoards->StopIOBackground(board, AIFUNCTION)) return LibraryError(e);
    short s;
    int total, index;
    return Bring(board, s, total, index);
}
#endif

UlError ulAOut(DaqDeviceHandle device, int channel, int range, int flags, double data) {
    if (UlError e = Injected("ulAOut")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    if (flags != AOUT_FF_NOSCALEDATA) return ERR_BAD_FLAG;
    const int layerRange = LayerRange(range);
    if (layerRange < 0) return ERR_BAD_RANGE;
    // Only raw counts from 0 to 65535 are accepted. The conversion to unsigned short drops any
    // fraction.
    if (data < 0 || data > 65535) return ERR_BAD_DA_VAL;
    return LibraryError(gBoards->AOut(board, channel, layerRange, static_cast<unsigned short>(data)));
}

UlError ulDConfigPort(DaqDeviceHandle device, int portType, int direction) {
    if (UlError e = Injected("ulDConfigPort")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    return LibraryError(gBoards->DConfigPort(board, portType, LayerDirection(direction)));
}

UlError ulDConfigBit(DaqDeviceHandle device, int portType, int bitNum, int direction) {
    if (UlError e = Injected("ulDConfigBit")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    return LibraryError(gBoards->DConfigBit(board, portType, bitNum, LayerDirection(direction)));
}

UlError ulDBitOut(DaqDeviceHandle device, int portType, int bitNum, unsigned int bitValue) {
    if (UlError e = Injected("ulDBitOut")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    // Any nonzero value sets the bit.
    return LibraryError(gBoards->DBitOut(board, portType, bitNum, bitValue ? 1 : 0));
}

UlError ulDBitIn(DaqDeviceHandle device, int portType, int bitNum, unsigned int* bitValue) {
    if (UlError e = Injected("ulDBitIn")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    unsigned short v = 0;
    if (int e = gBoards->DBitIn(board, portType, bitNum, &v)) return LibraryError(e);
    *bitValue = v;
    return ERR_NO_ERROR;
}

UlError ulDIn(DaqDeviceHandle device, int portType, unsigned long long* data) {
    if (UlError e = Injected("ulDIn")) return e;
    int board;
    if (UlError e = Connected(device, board)) return e;
    unsigned short v = 0;
    if (int e = gBoards->DIn(board, portType, &v)) return LibraryError(e);
    *data = v;
    return ERR_NO_ERROR;
}

UlError ulGetErrMsg(UlError errCode, char errMsg[ERR_MSG_LEN]) {
    // The message holds only the error number, truncated to ERR_MSG_LEN. The call itself always
    // returns ERR_NO_ERROR.
    std::snprintf(errMsg, ERR_MSG_LEN, "Stand-in library error %d", errCode);
    return ERR_NO_ERROR;
}

}  // extern "C"
