#pragma once
// Our Measurement Computing library layer: the board calls the data-acquisition
// code makes, with the vendor's names, numbering and return codes. The calls are
// served by the backend chosen at start (cbw_backend.h); without one no board is
// found.
//
// Every function returns an error code (NOERRORS = 0 on success) except
// cbWinBufAlloc, which returns a buffer handle (0 on failure).
// Types: int = the library's 32-bit "long", short/unsigned short = 16 bits,
// float = single.
#include <cstdint>

// --- Sizes ------------------------------------------------------------------
constexpr int BOARDNAMELEN = 25;  // cbGetBoardName writes at most BOARDNAMELEN - 1 chars + NUL
constexpr int ERRSTRLEN = 256;    // cbGetErrMsg writes at most ERRSTRLEN - 1 chars + NUL (texts stay < 50)
constexpr int MAXBOARDS = 11;     // board numbers 0..10

// --- Library revision and error handling --------------------------------------
constexpr float CURRENTREVNUM = 6.2f;
// cbErrHandling reporting
constexpr int DONTPRINT = 0;
constexpr int PRINTWARNINGS = 1;
constexpr int PRINTFATAL = 2;
constexpr int PRINTALL = 3;
// cbErrHandling handling
constexpr int DONTSTOP = 0;
constexpr int STOPFATAL = 1;
constexpr int STOPALL = 2;

// --- Analog ranges --------------------------------------------------------------
constexpr int BIP5VOLTS = 0;
constexpr int BIP10VOLTS = 1;  // the only range the instrument uses, in and out
constexpr int BIP2PT5VOLTS = 2;
constexpr int BIP1VOLTS = 4;
constexpr int UNI10VOLTS = 100;
constexpr int UNI5VOLTS = 101;

// --- Scan options (bit flags) -------------------------------------------------------
constexpr int FOREGROUND = 0x0000;
constexpr int BACKGROUND = 0x0001;
constexpr int CONTINUOUS = 0x0002;
constexpr int CONVERTDATA = 0x0008;

// --- Background status and function types -------------------------------------------
constexpr short IDLE = 0;
constexpr short RUNNING = 1;
constexpr int AIFUNCTION = 1;
constexpr int AOFUNCTION = 2;
constexpr int DIFUNCTION = 3;
constexpr int DOFUNCTION = 4;

// --- Digital ports and directions -----------------------------------------------------
constexpr int AUXPORT = 1;  // the USB-1608GX's eight digital lines, bit-configurable
constexpr int FIRSTPORTA = 10;
constexpr int FIRSTPORTB = 11;
constexpr int FIRSTPORTCL = 12;
constexpr int FIRSTPORTCH = 13;
constexpr int DIGITALOUT = 1;
constexpr int DIGITALIN = 2;
// Device types reported under DIDEVTYPE
constexpr int DEVTYPE_AUXPORT = 1;
constexpr int DEVTYPE_PORTA = 10;
constexpr int DEVTYPE_PORTB = 11;
constexpr int DEVTYPE_PORTCL = 12;
constexpr int DEVTYPE_PORTCH = 13;

// --- Configuration (cbGetConfig / cbSetConfig) -----------------------------------------
constexpr int GLOBALINFO = 1;
constexpr int BOARDINFO = 2;
constexpr int DIGITALINFO = 3;
// BOARDINFO items
constexpr int BIBOARDTYPE = 1;
constexpr int BINUMADCHANS = 7;
constexpr int BIDINUMDEVS = 9;
constexpr int BINUMDACHANS = 13;
constexpr int BIADCSETTLETIME = 283;  // nanoseconds (the program sends microseconds x 1000)
// DIGITALINFO items (device number = index of the digital device, 0..BIDINUMDEVS-1).
// DIINMASK / DIOUTMASK give the bits that can be inputs / outputs: all bits of the device
// for both (every device here is configurable). DICONFIG gives DIGITALOUT or DIGITALIN for
// a port configured as a whole; for AUXPORT, the mask of the bits configured as outputs.
// DICURVAL is what cbDIn would read.
constexpr int DIDEVTYPE = 2;
constexpr int DIINMASK = 4;
constexpr int DIOUTMASK = 5;
constexpr int DINUMBITS = 6;
constexpr int DICURVAL = 7;
constexpr int DICONFIG = 8;  // DIGITALOUT or DIGITALIN for a port-configurable device
// Board type ids reported under BIBOARDTYPE
constexpr int BOARDTYPE_USB1608GX2AO = 0x012B;
constexpr int BOARDTYPE_USBDIO24 = 0x0028;

// --- Error codes -----------------------------------------------------------------------
constexpr int NOERRORS = 0;
constexpr int BADBOARD = 1;        // board number outside 0..MAXBOARDS-1
constexpr int DEADDIGITALDEV = 2;  // digital lines do not answer
constexpr int DEADDADEV = 4;
constexpr int DEADADDEV = 5;
constexpr int NOTDIGITALCONF = 6;
constexpr int NOTDACONF = 8;
constexpr int NOTADCONF = 9;
constexpr int BADPORTNUM = 11;
constexpr int BADADCHAN = 16;
constexpr int BADCOUNT = 17;
constexpr int BADDAVAL = 19;
constexpr int BADDACHAN = 20;
constexpr int BADRANGE = 21;
constexpr int BADRATE = 22;
constexpr int BADOPTION = 23;
constexpr int ALREADYACTIVE = 35;  // a background scan is still running
constexpr int BADMEMHANDLE = 40;
constexpr int BADBUFFERSIZE = 41;  // sample count larger than the buffer
constexpr int BADBITNUMBER = 45;
constexpr int BADDIRECTION = 46;
constexpr int BADCONFIGTYPE = 50;
constexpr int BADCONFIGITEM = 51;
constexpr int BADDEVNUM = 52;
constexpr int BADCONFIGVAL = 53;
constexpr int NOTOUTPUTPORT = 60;  // output to a line configured as input
constexpr int NOTINPUTPORT = 61;
constexpr int BOARDNOTFOUND = 1001;     // no board installed under this board number
constexpr int DEVNOTRESPONDING = 1002;  // USB device unplugged or not answering
constexpr int OVERRUN = 1003;           // scan data lost (FIFO overrun)
// A vendor library's own error n, which the layer does not name, is passed on as
// VENDORERRBASE + n; cbGetErrMsg gives the library's own text for it.
constexpr int VENDORERRBASE = 2000;

// --- Library -------------------------------------------------------------------------------
using HGLOBAL = std::intptr_t;  // sample-buffer handle; 0 = none

int cbDeclareRevision(float* revNum);
int cbErrHandling(int errReporting, int errHandling);
// Writes the library's text for errCode into errMsg (ERRSTRLEN bytes).
int cbGetErrMsg(int errCode, char* errMsg);

// Writes the board's name ("" when none is installed) into boardName (BOARDNAMELEN bytes).
int cbGetBoardName(int boardNum, char* boardName);
int cbGetConfig(int infoType, int boardNum, int devNum, int configItem, int* configVal);
int cbSetConfig(int infoType, int boardNum, int devNum, int configItem, int configVal);

// Sample buffer of numPoints 16-bit counts.
HGLOBAL cbWinBufAlloc(int numPoints);
int cbWinBufFree(HGLOBAL memHandle);
// Copies count samples from firstPoint on, in acquisition order (channel fastest).
int cbWinBufToArray(HGLOBAL memHandle, unsigned short* dataArray, int firstPoint, int count);

// Scans lowChan..highChan count samples in all at *rate scans per second into the buffer.
// With BACKGROUND it returns at once and the buffer fills over the clock's time (AppClock):
// the block completes count / channels / rate seconds later; on a virtual clock, time moves
// only with DoEvents, so a wait loop must call it. Without BACKGROUND the buffer is full on
// return. CONTINUOUS is not offered (BADOPTION). *rate keeps its value
// (the boards run at any whole rate up to 500,000 samples per second in all).
int cbAInScan(int boardNum, int lowChan, int highChan, int count, int* rate, int range, HGLOBAL memHandle,
              int options);
// Status of the background operation of functionType: RUNNING or IDLE, samples taken so
// far and the buffer index where the last complete scan starts (-1 before the first).
int cbGetIOStatus(int boardNum, short* status, int* curCount, int* curIndex, int functionType);
int cbStopIOBackground(int boardNum, int functionType);
// The same for analog input only (older entry points).
int cbGetStatus(int boardNum, short* status, int* curCount, int* curIndex);
int cbStopBackground(int boardNum);

int cbToEngUnits(int boardNum, int range, unsigned short dataVal, float* engUnits);
// Volts outside the range are clamped to the nearest end of the range.
int cbFromEngUnits(int boardNum, int range, float engUnits, unsigned short* dataVal);
int cbAOut(int boardNum, int chan, int range, unsigned short dataValue);

int cbDConfigPort(int boardNum, int portType, int direction);
int cbDConfigBit(int boardNum, int portType, int bitNum, int direction);
int cbDBitOut(int boardNum, int portType, int bitNum, unsigned short bitValue);
int cbDBitIn(int boardNum, int portType, int bitNum, unsigned short* bitValue);
int cbDIn(int boardNum, int portType, unsigned short* dataValue);
