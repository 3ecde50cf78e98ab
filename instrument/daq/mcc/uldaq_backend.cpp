// The board layer over uldaq: each layer call becomes the library call that does the
// same on the device at that place in the inventory, and the library's error codes
// become the layer's.
#include "instrument/daq/mcc/uldaq_backend.h"

#include <dlfcn.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/cbw_counts.h"
#include "instrument/daq/mcc/uldaq_api.h"

namespace {

using namespace Uldaq;

// The 1608GX's eight analog inputs are read as differential pairs, the eight channels
// the board offers in that mode.
constexpr int kInputMode = AI_DIFFERENTIAL;

// The library's error as the layer's; `noSubsystem` is the layer's code for a device
// without the subsystem asked for.
int LayerCode(UlError e, int noSubsystem = BADBOARD) {
    // Several library codes fold into one layer code. Only the default case keeps the library's
    // number, as an offset above VENDORERRBASE, which ErrorText subtracts again.
    switch (e) {
        case ERR_NO_ERROR:
            return NOERRORS;
        case ERR_BAD_DEV_TYPE:
            // Each caller passes the code for its own subsystem: NOTADCONF for scans, NOTDACONF
            // for AOut and NOTDIGITALCONF for digital calls. Without one, the result is BADBOARD.
            return noSubsystem;
        case ERR_BAD_DEV_HANDLE:
        case ERR_DEV_NOT_FOUND:
            return BOARDNOTFOUND;
        case ERR_DEV_NOT_CONNECTED:
        case ERR_DEAD_DEV:
            return DEVNOTRESPONDING;
        case ERR_BAD_BUFFER_SIZE:
            return BADBUFFERSIZE;
        case ERR_BAD_BUFFER:
            return BADMEMHANDLE;
        case ERR_BAD_RANGE:
            return BADRANGE;
        case ERR_BAD_AI_CHAN:
            return BADADCHAN;
        case ERR_ALREADY_ACTIVE:
            return ALREADYACTIVE;
        case ERR_OVERRUN:
        case ERR_ADC_OVERRUN:
            return OVERRUN;
        case ERR_BAD_OPTION:
        case ERR_BAD_FLAG:
            return BADOPTION;
        case ERR_BAD_RATE:
            return BADRATE;
        case ERR_BAD_CONFIG_VAL:
            return BADCONFIGVAL;
        case ERR_BAD_CONFIG_ITEM:
        case ERR_BAD_INFO_ITEM:
            return BADCONFIGITEM;
        case ERR_BAD_SAMPLE_COUNT:
            return BADCOUNT;
        case ERR_BAD_PORT_TYPE:
        case ERR_BAD_DIG_OPERATION:
            return BADPORTNUM;
        case ERR_WRONG_DIG_CONFIG:
            return NOTOUTPUTPORT;
        case ERR_BAD_BIT_NUM:
            return BADBITNUMBER;
        case ERR_BAD_AO_CHAN:
            return BADDACHAN;
        case ERR_BAD_DA_VAL:
            return BADDAVAL;
        case ERR_BAD_PORT_INDEX:
            return BADDEVNUM;
        default:
            // Permission, a claimed interface, firmware ...: the library's own text says it.
            return VENDORERRBASE + e;
    }
}

// The library's range for the layer's, or 0 for one it does not name.
int LibraryRange(int range) {
    // The layer and the library number their ranges differently, so each named range is
    // translated. The 0 returned for any other range is not among these values, and callers report
    // it as BADRANGE.
    switch (range) {
        case ::BIP10VOLTS:
            return Uldaq::BIP10VOLTS;
        case ::BIP5VOLTS:
            return Uldaq::BIP5VOLTS;
        case ::BIP2PT5VOLTS:
            return Uldaq::BIP2PT5VOLTS;
        case ::BIP1VOLTS:
            return Uldaq::BIP1VOLTS;
        case ::UNI10VOLTS:
            return Uldaq::UNI10VOLTS;
        case ::UNI5VOLTS:
            return Uldaq::UNI5VOLTS;
        default:
            return 0;
    }
}

// The library's direction for the layer's, or 0.
int LibraryDirection(int direction) {
    // The two enums number input and output the other way round, so each is mapped explicitly. Any
    // other direction gives 0, which callers report as BADDIRECTION.
    if (direction == DIGITALOUT) return DD_OUTPUT;
    if (direction == DIGITALIN) return DD_INPUT;
    return 0;
}

// Holds one Device per inventory entry, indexed by board number, plus its own sample buffers keyed
// by HGLOBAL handles that it hands out. Devices are created and connected lazily by Open, so a
// board no call uses is never opened.
class UldaqBoards final : public CbwBackend {
  public:
    // Descriptors keep inventory order, so board number n is the n-th descriptor for the object's
    // life.
    UldaqBoards(const Api& api, std::vector<DaqDeviceDescriptor> inventory) : api_(api) {
        for (const DaqDeviceDescriptor& d : inventory) devices_.push_back(Device{d});
    }

    // A running scan is stopped before disconnecting, because the library writes into vectors in
    // buffers_, and buffers_ is destroyed after this body. Release follows for every created
    // handle, connected or not.
    ~UldaqBoards() override {
        for (Device& d : devices_) {
            if (d.connected) {
                api_.ulAInScanStop(d.handle);
                api_.ulDisconnectDaqDevice(d.handle);
            }
            if (d.handle) api_.ulReleaseDaqDevice(d.handle);
        }
    }

    int GetBoardName(int boardNum, char* boardName) override {
        // Needs no connection: the name comes from the inventory descriptor, cut to BOARDNAMELEN -
        // 1 characters and always terminated.
        if (boardNum >= int(devices_.size())) return BOARDNOTFOUND;
        std::strncpy(boardName, devices_[size_t(boardNum)].descriptor.productName, BOARDNAMELEN - 1);
        boardName[BOARDNAMELEN - 1] = '\0';
        return NOERRORS;
    }

    int GetConfig(int infoType, int boardNum, int devNum, int configItem, int* configVal) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        if (infoType == BOARDINFO) {
            switch (configItem) {
                // Answered with the descriptor's product id, without asking the library.
                case BIBOARDTYPE:
                    *configVal = int(d->descriptor.productId);
                    return NOERRORS;
                case BINUMADCHANS:
                    // Channels are counted in the differential mode the scans use, so the count
                    // matches what AInScan can address.
                    return Count(api_.ulAIGetInfo, d, AI_INFO_NUM_CHANS_BY_MODE, kInputMode, configVal);
                case BINUMDACHANS:
                    return Count(api_.ulAOGetInfo, d, AO_INFO_NUM_CHANS, 0, configVal);
                case BIDINUMDEVS:
                    return Count(api_.ulDIOGetInfo, d, DIO_INFO_NUM_PORTS, 0, configVal);
                // Answered from the value SetConfig stored, 1000 until set, since the library
                // keeps no such setting.
                case BIADCSETTLETIME:
                    *configVal = d->settleNs;
                    return NOERRORS;
                default:
                    return BADCONFIGITEM;
            }
        }
        // Digital items need a port index below the port count, which is fetched from the library
        // on each call.
        if (infoType != DIGITALINFO) return BADCONFIGTYPE;
        int ports = 0;
        if (int e = Count(api_.ulDIOGetInfo, d, DIO_INFO_NUM_PORTS, 0, &ports)) return e;
        if (devNum < 0 || devNum >= ports) return BADDEVNUM;
        switch (configItem) {
            case DIDEVTYPE:
                return Count(api_.ulDIOGetInfo, d, DIO_INFO_PORT_TYPE, unsigned(devNum), configVal);
            case DINUMBITS:
                return Count(api_.ulDIOGetInfo, d, DIO_INFO_NUM_BITS, unsigned(devNum), configVal);
            case DIINMASK:
            case DIOUTMASK: {
                int ioType = 0, bits = 0;
                if (int e = Count(api_.ulDIOGetInfo, d, DIO_INFO_PORT_IO_TYPE, unsigned(devNum), &ioType))
                    return e;
                if (int e = Count(api_.ulDIOGetInfo, d, DIO_INFO_NUM_BITS, unsigned(devNum), &bits)) return e;
                // A port typed input-only has no output bits and an output-only port has no input
                // bits; every other type counts as both. Example: an 8-bit DPIOT_IO port gives (1
                // << 8) - 1 = 255 for both masks, while an 8-bit DPIOT_IN port gives 255 for
                // DIINMASK and 0 for DIOUTMASK.
                const bool can = configItem == DIINMASK ? ioType != DPIOT_OUT : ioType != DPIOT_IN;
                *configVal = can ? (1 << bits) - 1 : 0;
                return NOERRORS;
            }
            default:
                return BADCONFIGITEM;
        }
    }

    // uldaq has no settling-time setting: the board keeps its own timing, and the value
    // asked for is what the layer reads back.
    int SetConfig(int infoType, int boardNum, int, int configItem, int configVal) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        if (infoType != BOARDINFO) return BADCONFIGTYPE;
        if (configItem != BIADCSETTLETIME) return BADCONFIGITEM;
        // Any positive value is stored and read back by GetConfig. Zero and negative values give
        // BADCONFIGVAL.
        if (configVal < 1) return BADCONFIGVAL;
        d->settleNs = configVal;
        return NOERRORS;
    }

    HGLOBAL WinBufAlloc(int numPoints) override {
        // Zero or negative sizes return handle 0, the failure value. Handles count up from 1, so 0
        // never names a buffer and freed handles are not reused.
        if (numPoints <= 0) return 0;
        const HGLOBAL h = nextBuffer_++;
        buffers_[h].assign(size_t(numPoints), 0.0);
        return h;
    }

    int WinBufFree(HGLOBAL memHandle) override {
        // A buffer that a scan still runs into is kept and ALREADYACTIVE is returned, since the
        // library would go on writing into the freed vector.
        if (!buffers_.count(memHandle)) return BADMEMHANDLE;
        for (Device& d : devices_)
            if (ScanRunsInto(d, memHandle)) return ALREADYACTIVE;
        buffers_.erase(memHandle);
        return NOERRORS;
    }

    // The library fills the buffer with the converter's counts as it scans.
    int WinBufToArray(HGLOBAL memHandle, unsigned short* dataArray, int firstPoint, int count) override {
        auto it = buffers_.find(memHandle);
        if (it == buffers_.end()) return BADMEMHANDLE;
        if (firstPoint < 0 || count < 0) return BADCOUNT;
        // The sum is formed in 64 bits so that a large firstPoint plus count cannot overflow int.
        if (qint64(firstPoint) + count > qint64(it->second.size())) return BADBUFFERSIZE;
        for (Device& d : devices_) ScanRunsInto(d, memHandle);  // lets the library bring its samples in
        for (int i = 0; i < count; ++i) {
            // Samples arrive as doubles in converter counts. Each is rounded and clamped to 0
            // through kFull - 1, so -0.4 becomes 0 and anything above the top count becomes kFull
            // - 1.
            const double c = std::round(it->second[size_t(firstPoint + i)]);
            dataArray[i] = static_cast<unsigned short>(std::clamp(c, 0.0, double(CbwCounts::kFull - 1)));
        }
        return NOERRORS;
    }

    // Only background scans: a block is started and then polled, as the program does.
    int AInScan(int boardNum, int lowChan, int highChan, int count, int* rate, int range, HGLOBAL memHandle,
                int options) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        // BACKGROUND must be set, and only it and CONVERTDATA may be. A foreground scan or any
        // other option gives BADOPTION before the library is asked to scan.
        if (!(options & BACKGROUND) || (options & ~(BACKGROUND | CONVERTDATA))) return BADOPTION;
        const int nChan = highChan - lowChan + 1;
        if (lowChan < 0 || nChan <= 0) return BADADCHAN;
        // Count is the total over all channels and must divide evenly. Example: channels 0 to 3
        // with count 4200 give 4200 / 4 = 1050 samples per channel, passed as samplesPerChan.
        if (count <= 0 || count % nChan != 0) return BADCOUNT;
        const int libraryRange = LibraryRange(range);
        if (!libraryRange) return BADRANGE;
        // The rate goes in and comes out. The library may adjust it, and the adjusted value is
        // rounded back into *rate only on success.
        if (!rate || *rate <= 0) return BADRATE;
        auto buffer = buffers_.find(memHandle);
        if (buffer == buffers_.end()) return BADMEMHANDLE;
        // The buffer must hold the whole block, because the library writes count doubles into it.
        if (count > int(buffer->second.size())) return BADBUFFERSIZE;
        double libraryRate = *rate;
        const UlError e =
            api_.ulAInScan(d->handle, lowChan, highChan, kInputMode, libraryRange, count / nChan,
                           &libraryRate, SO_DEFAULTIO, AINSCAN_FF_NOSCALEDATA, buffer->second.data());
        // ERR_BAD_DEV_TYPE here means the device has no analog input, reported as NOTADCONF.
        if (e != ERR_NO_ERROR) return LayerCode(e, NOTADCONF);
        *rate = int(std::lround(libraryRate));
        // Lets WinBufFree and WinBufToArray find the buffer this device's scan writes into. It
        // stays set after the scan ends, so ScanRunsInto asks the library whether the scan still
        // runs.
        d->scanBuffer = memHandle;
        return NOERRORS;
    }

    int GetIOStatus(int boardNum, short* status, int* curCount, int* curIndex, int functionType) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        // Function types in the accepted range other than analog input succeed without writing
        // status, curCount or curIndex.
        if (functionType < AIFUNCTION || functionType > DOFUNCTION) return BADOPTION;
        if (functionType != AIFUNCTION) return NOERRORS;  // the program runs analog input scans only
        int scanStatus = SS_IDLE;
        TransferStatus transfer{};
        // curCount takes the total over all channels, not per channel: 4 channels after 100 scans
        // give 400. curIndex is the buffer index of the last complete scan. Both are narrowed to
        // int.
        if (UlError e = api_.ulAInScanStatus(d->handle, &scanStatus, &transfer))
            return LayerCode(e, NOTADCONF);
        *status = scanStatus == SS_RUNNING ? RUNNING : IDLE;
        *curCount = int(transfer.currentTotalCount);
        *curIndex = int(transfer.currentIndex);
        return NOERRORS;
    }

    int StopIOBackground(int boardNum, int functionType) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        if (functionType < AIFUNCTION || functionType > DOFUNCTION) return BADOPTION;
        if (functionType != AIFUNCTION) return NOERRORS;
        // Stopping a scan that is not running goes straight to the library, and its answer is
        // mapped like any other.
        return LayerCode(api_.ulAInScanStop(d->handle), NOTADCONF);
    }

    int ToEngUnits(int boardNum, int range, unsigned short dataVal, float* engUnits) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        // The conversion is done by CbwCounts, not the library, but the board is still opened
        // first, so an absent board fails as it does in other calls. A range Span does not know
        // gives 0 and so BADRANGE.
        const double span = CbwCounts::Span(range);
        if (span == 0) return BADRANGE;
        *engUnits = static_cast<float>(CbwCounts::ToVolts(span, dataVal));
        return NOERRORS;
    }

    int FromEngUnits(int boardNum, int range, float engUnits, unsigned short* dataVal) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        const double span = CbwCounts::Span(range);
        if (span == 0) return BADRANGE;
        *dataVal = CbwCounts::ToCounts(span, engUnits);
        return NOERRORS;
    }

    int AOut(int boardNum, int chan, int range, unsigned short dataValue) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        const int libraryRange = LibraryRange(range);
        if (!libraryRange) return BADRANGE;
        // The counts go out unscaled (AOUT_FF_NOSCALEDATA), so the library applies only its
        // calibration to dataValue.
        return LayerCode(api_.ulAOut(d->handle, chan, libraryRange, AOUT_FF_NOSCALEDATA, dataValue),
                         NOTDACONF);
    }

    int DConfigPort(int boardNum, int portType, int direction) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        const int dir = LibraryDirection(direction);
        if (!dir) return BADDIRECTION;
        // portType is passed unchanged, because both sides number port types alike.
        return LayerCode(api_.ulDConfigPort(d->handle, portType, dir), NOTDIGITALCONF);
    }

    int DConfigBit(int boardNum, int portType, int bitNum, int direction) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        const int dir = LibraryDirection(direction);
        if (!dir) return BADDIRECTION;
        return LayerCode(api_.ulDConfigBit(d->handle, portType, bitNum, dir), NOTDIGITALCONF);
    }

    int DBitOut(int boardNum, int portType, int bitNum, unsigned short bitValue) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        return LayerCode(api_.ulDBitOut(d->handle, portType, bitNum, bitValue), NOTDIGITALCONF);
    }

    int DBitIn(int boardNum, int portType, int bitNum, unsigned short* bitValue) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        unsigned int value = 0;
        if (UlError e = api_.ulDBitIn(d->handle, portType, bitNum, &value))
            return LayerCode(e, NOTDIGITALCONF);
        *bitValue = value ? 1 : 0;
        return NOERRORS;
    }

    int DIn(int boardNum, int portType, unsigned short* dataValue) override {
        Device* d = nullptr;
        if (int e = Open(boardNum, d)) return e;
        unsigned long long value = 0;
        if (UlError e = api_.ulDIn(d->handle, portType, &value)) return LayerCode(e, NOTDIGITALCONF);
        *dataValue = static_cast<unsigned short>(value & 0xFFFF);
        return NOERRORS;
    }

    bool ErrorText(int code, char* text) override {
        char message[ERR_MSG_LEN] = {};
        // Removes the base to get the library's own code back. False is returned when the library
        // has no text for that code.
        if (api_.ulGetErrMsg(code - VENDORERRBASE, message) != ERR_NO_ERROR) return false;
        message[ERR_MSG_LEN - 1] = '\0';
        // The program reads the text into 50 characters.
        std::strncpy(text, message, 49);
        text[49] = '\0';
        return true;
    }

  private:
    // Handle 0 means not yet created. The connected flag records a successful ulConnectDaqDevice,
    // so the destructor stops and disconnects only those devices.
    struct Device {
        DaqDeviceDescriptor descriptor;
        DaqDeviceHandle handle = 0;
        bool connected = false;
        int settleNs = 1000;
        HGLOBAL scanBuffer = 0;  // the buffer of the last scan started
    };

    // The device at boardNum, connected at its first use.
    int Open(int boardNum, Device*& device) {
        if (boardNum >= int(devices_.size())) return BOARDNOTFOUND;
        Device& d = devices_[size_t(boardNum)];
        // The handle is created once and kept even if connecting fails, so a later call retries
        // only the connection.
        if (!d.handle) d.handle = api_.ulCreateDaqDevice(d.descriptor);
        if (!d.handle) return BOARDNOTFOUND;
        if (!d.connected) {
            if (UlError e = api_.ulConnectDaqDevice(d.handle)) return LayerCode(e);
            d.connected = true;
        }
        device = &d;
        return NOERRORS;
    }

    // One of the library's counts (an info item) as the layer's int; a device without
    // the subsystem has none of it.
    int Count(FnGetInfo getInfo, Device* d, int item, unsigned index, int* value) {
        long long v = 0;
        const UlError e = getInfo(d->handle, item, index, &v);
        // ERR_BAD_DEV_TYPE means the device lacks that subsystem, so the count becomes 0 and the
        // call succeeds. A board without analog outputs reports 0 output channels rather than an
        // error.
        if (e == ERR_BAD_DEV_TYPE)
            v = 0;
        else if (e != ERR_NO_ERROR)
            return LayerCode(e);
        *value = int(v);
        return NOERRORS;
    }

    // Whether the device's scan still runs into the buffer (asking the library).
    bool ScanRunsInto(Device& d, HGLOBAL memHandle) {
        // A device never connected, or scanning into another buffer, has no scan here. A failing
        // status query counts as not running.
        if (!d.connected || d.scanBuffer != memHandle) return false;
        int status = SS_IDLE;
        TransferStatus transfer{};
        return api_.ulAInScanStatus(d.handle, &status, &transfer) == ERR_NO_ERROR && status == SS_RUNNING;
    }

    Api api_;
    std::vector<Device> devices_;
    std::map<HGLOBAL, std::vector<double>> buffers_;
    HGLOBAL nextBuffer_ = 1;
};

// The library loaded and the backend over it, while installed.
struct Installed {
    // The library stays open as long as boards exists, because the function pointers in its Api
    // point into the library.
    void* library = nullptr;
    std::unique_ptr<UldaqBoards> boards;
};
Installed gInstalled;

// Finds each function the backend calls; the name of the first one missing, or "".
QString Bind(void* library, Api& api) {
    struct Entry {
        const char* name;
        void** slot;
    };
    // The function pointers are filled through their object representation: dlsym gives
    // data pointers, and function and data pointers have one size on the platforms served.
    static_assert(sizeof(void*) == sizeof(FnDevice));
    const Entry entries[] = {
        {"ulGetDaqDeviceInventory", reinterpret_cast<void**>(&api.ulGetDaqDeviceInventory)},
        {"ulCreateDaqDevice", reinterpret_cast<void**>(&api.ulCreateDaqDevice)},
        {"ulConnectDaqDevice", reinterpret_cast<void**>(&api.ulConnectDaqDevice)},
        {"ulDisconnectDaqDevice", reinterpret_cast<void**>(&api.ulDisconnectDaqDevice)},
        {"ulReleaseDaqDevice", reinterpret_cast<void**>(&api.ulReleaseDaqDevice)},
        {"ulAIGetInfo", reinterpret_cast<void**>(&api.ulAIGetInfo)},
        {"ulAOGetInfo", reinterpret_cast<void**>(&api.ulAOGetInfo)},
        {"ulDIOGetInfo", reinterpret_cast<void**>(&api.ulDIOGetInfo)},
        {"ulAInScan", reinterpret_cast<void**>(&api.ulAInScan)},
        {"ulAInScanStatus", reinterpret_cast<void**>(&api.ulAInScanStatus)},
        {"ulAInScanStop", reinterpret_cast<void**>(&api.ulAInScanStop)},
        {"ulAOut", reinterpret_cast<void**>(&api.ulAOut)},
        {"ulDConfigPort", reinterpret_cast<void**>(&api.ulDConfigPort)},
        {"ulDConfigBit", reinterpret_cast<void**>(&api.ulDConfigBit)},
        {"ulDBitOut", reinterpret_cast<void**>(&api.ulDBitOut)},
        {"ulDBitIn", reinterpret_cast<void**>(&api.ulDBitIn)},
        {"ulDIn", reinterpret_cast<void**>(&api.ulDIn)},
        {"ulGetErrMsg", reinterpret_cast<void**>(&api.ulGetErrMsg)},
    };
    // Stops at the first missing name and leaves the earlier slots filled. The caller then closes
    // the library and drops the Api.
    for (const Entry& e : entries) {
        *e.slot = dlsym(library, e.name);
        if (!*e.slot) return QString::fromLatin1(e.name);
    }
    return QString();
}

// The library's devices on any interface, at most MAXBOARDS; the library's error otherwise.
UlError Inventory(const Api& api, std::vector<DaqDeviceDescriptor>& devices) {
    // n goes in as the array's capacity and comes back as the number of devices found.
    unsigned int n = MAXBOARDS;
    devices.assign(n, DaqDeviceDescriptor{});
    UlError e = api.ulGetDaqDeviceInventory(ANY_IFC, devices.data(), &n);
    // The inventory is taken again with room for every device, and the list is then cut to the
    // first MAXBOARDS. With three devices more than MAXBOARDS, all are fetched and the last three
    // dropped.
    if (e == ERR_BAD_BUFFER_SIZE && n > MAXBOARDS) {  // more devices than board numbers
        devices.assign(n, DaqDeviceDescriptor{});
        e = api.ulGetDaqDeviceInventory(ANY_IFC, devices.data(), &n);
    }
    // Any error leaves an empty list.
    devices.resize(e == ERR_NO_ERROR ? std::min<size_t>(n, MAXBOARDS) : 0);
    return e;
}

}  // namespace

// Tried in order: the versioned name first, then the plain one.
QStringList UldaqLibraryNames() { return {QStringLiteral("libuldaq.so.1"), QStringLiteral("libuldaq.so")}; }

QString InstallUldaqBoards(const QStringList& libraries) {
    // Any earlier installation is removed first, so at most one library and one backend are live.
    RemoveUldaqBoards();
    void* library = nullptr;
    QString name;
    for (const QString& candidate : libraries) {
        // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
        // keeps the library's symbols out of the global scope.
        library = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library) {
            name = candidate;
            break;
        }
    }
    // A non-empty text reports failure; an empty QString means the boards were installed.
    if (!library) return "The board library was not found (looked for " + libraries.join(", ") + ")";

    Api api;
    const QString missing = Bind(library, api);
    if (!missing.isEmpty()) {
        dlclose(library);
        return "The board library " + name + " lacks " + missing;
    }
    std::vector<DaqDeviceDescriptor> devices;
    const UlError e = Inventory(api, devices);
    // An empty inventory fails even without a library error. The library's message is appended
    // only when there was an error, and it stays empty if ulGetErrMsg writes nothing into the
    // zeroed buffer.
    if (devices.empty()) {
        QString reason;
        if (e != ERR_NO_ERROR) {
            char message[ERR_MSG_LEN] = {};
            api.ulGetErrMsg(e, message);
            message[ERR_MSG_LEN - 1] = '\0';
            reason = QStringLiteral(": ") + QString::fromLatin1(message);
        }
        dlclose(library);
        return "No board was found through " + name + reason;
    }
    // The library is kept open and the boards hold their own copy of the Api before the layer is
    // pointed at them.
    gInstalled.library = library;
    gInstalled.boards = std::make_unique<UldaqBoards>(api, std::move(devices));
    SetCbwBackend(gInstalled.boards.get());
    return QString();
}

void RemoveUldaqBoards() {
    if (!gInstalled.library) return;
    // The layer is pointed away only if it still uses these boards, so a backend set since then
    // stays. The boards are destroyed before dlclose because their destructor calls into the
    // library.
    if (CbwBackendInUse() == gInstalled.boards.get()) SetCbwBackend(nullptr);
    gInstalled.boards.reset();
    dlclose(gInstalled.library);
    gInstalled.library = nullptr;
}
