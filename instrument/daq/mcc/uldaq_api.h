#pragma once
// The few parts of the board vendor's Linux library (uldaq, libuldaq.so) that the
// uldaq backend uses, declared here because the library is loaded at run time and its
// header is not needed to build. Values and layouts as documented in the library's API
// reference (www.mccdaq.com/PDFs/Manuals/UL-Linux/c/index.html, generated from the
// documented header github.com/mccdaq/uldaq src/uldaq.h, where each block below is
// found under the type named in its comment) and in the pages generated from the same
// header at docs.rs/uldaq-sys (module uldaq_sys, one page per item: e.g.
// struct.DaqDeviceDescriptor.html, struct.TransferStatus.html,
// constant.ScanStatus_SS_RUNNING.html, fn.ulAInScanStatus.html). Enumerations are C
// enums: passed as int.
#include <cstddef>

namespace Uldaq {

using DaqDeviceHandle = long long;  // typedef DaqDeviceHandle
using UlError = int;                // enum UlError

// struct DaqDeviceDescriptor
struct DaqDeviceDescriptor {
    char productName[64];
    unsigned int productId;
    int devInterface;  // enum DaqDeviceInterface
    char devString[64];
    char uniqueId[64];
    char reserved[512];
};
static_assert(sizeof(DaqDeviceDescriptor) == 712 && offsetof(DaqDeviceDescriptor, devString) == 72);

// struct TransferStatus
struct TransferStatus {
    unsigned long long currentScanCount;   // samples per channel so far
    unsigned long long currentTotalCount;  // samples in all so far
    long long currentIndex;                // buffer index of the last complete scan
    char reserved[64];
};
static_assert(sizeof(TransferStatus) == 88);

constexpr int ERR_MSG_LEN = 512;  // ulGetErrMsg's text buffer

// enum DaqDeviceInterface
constexpr int USB_IFC = 1 << 0;
constexpr int BLUETOOTH_IFC = 1 << 1;
constexpr int ETHERNET_IFC = 1 << 2;
constexpr int ANY_IFC = USB_IFC | BLUETOOTH_IFC | ETHERNET_IFC;

// enum UlError (the codes the backend tells apart; any other keeps its own text)
constexpr UlError ERR_NO_ERROR = 0;
constexpr UlError ERR_BAD_DEV_HANDLE = 2;
constexpr UlError ERR_BAD_DEV_TYPE = 3;  // the device has no such subsystem
constexpr UlError ERR_USB_DEV_NO_PERMISSION = 4;
constexpr UlError ERR_DEV_NOT_FOUND = 6;
constexpr UlError ERR_DEV_NOT_CONNECTED = 7;
constexpr UlError ERR_DEAD_DEV = 8;
constexpr UlError ERR_BAD_BUFFER_SIZE = 9;
constexpr UlError ERR_BAD_BUFFER = 10;
constexpr UlError ERR_BAD_RANGE = 13;
constexpr UlError ERR_BAD_AI_CHAN = 14;
constexpr UlError ERR_BAD_INPUT_MODE = 15;
constexpr UlError ERR_ALREADY_ACTIVE = 16;
constexpr UlError ERR_OVERRUN = 18;
constexpr UlError ERR_BAD_OPTION = 21;
constexpr UlError ERR_BAD_RATE = 22;
constexpr UlError ERR_BAD_CONFIG_VAL = 25;
constexpr UlError ERR_ADC_OVERRUN = 27;
constexpr UlError ERR_BAD_CONFIG_ITEM = 31;
constexpr UlError ERR_BAD_INFO_ITEM = 32;
constexpr UlError ERR_BAD_FLAG = 33;
constexpr UlError ERR_BAD_SAMPLE_COUNT = 34;
constexpr UlError ERR_INTERNAL = 35;
constexpr UlError ERR_FPGA_FILE_NOT_FOUND = 42;
constexpr UlError ERR_BAD_ARG = 45;
constexpr UlError ERR_BAD_PORT_TYPE = 50;
constexpr UlError ERR_WRONG_DIG_CONFIG = 51;
constexpr UlError ERR_BAD_BIT_NUM = 52;
constexpr UlError ERR_BAD_AO_CHAN = 55;
constexpr UlError ERR_BAD_DA_VAL = 56;
constexpr UlError ERR_NO_CONNECTION_ESTABLISHED = 73;
constexpr UlError ERR_BAD_DIG_OPERATION = 83;
constexpr UlError ERR_BAD_PORT_INDEX = 84;

// enum AiInputMode
constexpr int AI_DIFFERENTIAL = 1;
constexpr int AI_SINGLE_ENDED = 2;

// enum Range (the bipolar and unipolar ranges the board layer names)
constexpr int BIP10VOLTS = 5;
constexpr int BIP5VOLTS = 6;
constexpr int BIP2PT5VOLTS = 8;
constexpr int BIP1VOLTS = 11;
constexpr int UNI10VOLTS = 1005;
constexpr int UNI5VOLTS = 1006;

// enum ScanStatus
constexpr int SS_IDLE = 0;
constexpr int SS_RUNNING = 1;

// enum ScanOption
constexpr int SO_DEFAULTIO = 0;
// enum AInScanFlag / AOutFlag: data in the converter's own counts (calibrated, not scaled)
constexpr int AINSCAN_FF_NOSCALEDATA = 1 << 0;
constexpr int AOUT_FF_NOSCALEDATA = 1 << 0;

// enum DigitalPortType (the same numbers as the board layer's port types)
constexpr int AUXPORT = 1;
constexpr int FIRSTPORTA = 10;
constexpr int FIRSTPORTB = 11;
constexpr int FIRSTPORTCL = 12;
constexpr int FIRSTPORTCH = 13;

// enum DigitalPortIoType
constexpr int DPIOT_IN = 1;
constexpr int DPIOT_OUT = 2;
constexpr int DPIOT_IO = 3;
constexpr int DPIOT_BITIO = 4;
constexpr int DPIOT_NONCONFIG = 5;

// enum DigitalDirection (input and output the other way round from the board layer)
constexpr int DD_INPUT = 1;
constexpr int DD_OUTPUT = 2;

// enum AiInfoItem, AoInfoItem, DioInfoItem
constexpr int AI_INFO_NUM_CHANS_BY_MODE = 3;  // index: an AiInputMode
constexpr int AO_INFO_NUM_CHANS = 2;
constexpr int DIO_INFO_NUM_PORTS = 1;
constexpr int DIO_INFO_PORT_TYPE = 2;     // index: the port's number
constexpr int DIO_INFO_PORT_IO_TYPE = 3;  // index: the port's number
constexpr int DIO_INFO_NUM_BITS = 4;      // index: the port's number

// The functions, as the library exports them (C linkage).
extern "C" {
using FnGetDaqDeviceInventory = UlError (*)(int interfaceTypes, DaqDeviceDescriptor descriptors[],
                                            unsigned int* numDescriptors);
using FnCreateDaqDevice = DaqDeviceHandle (*)(DaqDeviceDescriptor descriptor);
using FnDevice = UlError (*)(DaqDeviceHandle device);  // connect, disconnect, release, stop
using FnGetInfo = UlError (*)(DaqDeviceHandle device, int infoItem, unsigned int index, long long* infoValue);
using FnAInScan = UlError (*)(DaqDeviceHandle device, int lowChan, int highChan, int inputMode, int range,
                              int samplesPerChan, double* rate, int options, int flags, double data[]);
using FnAInScanStatus = UlError (*)(DaqDeviceHandle device, int* status, TransferStatus* xferStatus);
using FnAOut = UlError (*)(DaqDeviceHandle device, int channel, int range, int flags, double data);
using FnDConfigPort = UlError (*)(DaqDeviceHandle device, int portType, int direction);
using FnDConfigBit = UlError (*)(DaqDeviceHandle device, int portType, int bitNum, int direction);
using FnDBitOut = UlError (*)(DaqDeviceHandle device, int portType, int bitNum, unsigned int bitValue);
using FnDBitIn = UlError (*)(DaqDeviceHandle device, int portType, int bitNum, unsigned int* bitValue);
using FnDIn = UlError (*)(DaqDeviceHandle device, int portType, unsigned long long* data);
using FnGetErrMsg = UlError (*)(UlError errCode, char errMsg[ERR_MSG_LEN]);
}

// The library's functions the backend calls, found by name when it is loaded.
struct Api {
    FnGetDaqDeviceInventory ulGetDaqDeviceInventory = nullptr;
    FnCreateDaqDevice ulCreateDaqDevice = nullptr;
    FnDevice ulConnectDaqDevice = nullptr;
    FnDevice ulDisconnectDaqDevice = nullptr;
    FnDevice ulReleaseDaqDevice = nullptr;
    FnGetInfo ulAIGetInfo = nullptr;
    FnGetInfo ulAOGetInfo = nullptr;
    FnGetInfo ulDIOGetInfo = nullptr;
    FnAInScan ulAInScan = nullptr;
    FnAInScanStatus ulAInScanStatus = nullptr;
    FnDevice ulAInScanStop = nullptr;
    FnAOut ulAOut = nullptr;
    FnDConfigPort ulDConfigPort = nullptr;
    FnDConfigBit ulDConfigBit = nullptr;
    FnDBitOut ulDBitOut = nullptr;
    FnDBitIn ulDBitIn = nullptr;
    FnDIn ulDIn = nullptr;
    FnGetErrMsg ulGetErrMsg = nullptr;
};

}  // namespace Uldaq
