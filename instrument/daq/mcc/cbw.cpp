// The board layer: the library's own answers (revision, error handling, error texts),
// the fault seam, and every board call passed on to the backend in use. Without a
// backend every board call answers BOARDNOTFOUND, as the library does for a board
// number with nothing installed.
#include "instrument/daq/mcc/cbw.h"

#include <QString>
#include <atomic>
#include <cstring>
#include <initializer_list>

#include "instrument/daq/mcc/cbw_backend.h"
#include "instrument/daq/mcc/cbw_internal.h"
#include "platform/crash_signals.h"

namespace {

// Read lock-free: the heater's crash writes find it from any thread.
std::atomic<CbwBackend*> gBackend{nullptr};

// Each code the layer names maps to its fixed text; any other code, including a vendor code that
// no backend can name, gets "Unknown error code.". All texts are far shorter than ERRSTRLEN.
const char* ErrText(int code) {
    switch (code) {
        case NOERRORS:
            return "No error has occurred.";
        case BADBOARD:
            return "Invalid board number.";
        case DEADDIGITALDEV:
            return "Digital I/O is not responding.";
        case DEADDADEV:
            return "D/A is not responding.";
        case DEADADDEV:
            return "A/D is not responding.";
        case NOTDIGITALCONF:
            return "Board has no digital I/O.";
        case NOTDACONF:
            return "Board has no D/A converter.";
        case NOTADCONF:
            return "Board has no A/D converter.";
        case BADPORTNUM:
            return "Invalid digital port.";
        case BADADCHAN:
            return "Invalid A/D channel.";
        case BADCOUNT:
            return "Invalid sample count.";
        case BADDAVAL:
            return "Invalid D/A value.";
        case BADDACHAN:
            return "Invalid D/A channel.";
        case BADRANGE:
            return "Invalid range for this board.";
        case BADRATE:
            return "Invalid sampling rate.";
        case BADOPTION:
            return "Invalid option for this function.";
        case ALREADYACTIVE:
            return "A background operation is already running.";
        case BADMEMHANDLE:
            return "Invalid memory buffer handle.";
        case BADBUFFERSIZE:
            return "Sample count exceeds the buffer.";
        case BADBITNUMBER:
            return "Invalid digital bit number.";
        case BADDIRECTION:
            return "Invalid digital direction.";
        case BADCONFIGTYPE:
            return "Invalid configuration type.";
        case BADCONFIGITEM:
            return "Invalid configuration item.";
        case BADDEVNUM:
            return "Invalid device number.";
        case BADCONFIGVAL:
            return "Invalid configuration value.";
        case NOTOUTPUTPORT:
            return "Digital line is not set for output.";
        case NOTINPUTPORT:
            return "Digital line is not set for input.";
        case BOARDNOTFOUND:
            return "No board installed at this board number.";
        case DEVNOTRESPONDING:
            return "USB device is not responding.";
        case OVERRUN:
            return "A/D data lost: FIFO overrun.";
        default:
            return "Unknown error code.";
    }
}

// The backend that serves a call on boardNum, or the code the layer answers itself.
int Route(int boardNum, CbwBackend*& backend) {
    // The board number is checked before the backend, so board 11 answers BADBOARD even with no
    // backend set, while board 3 with none set answers BOARDNOTFOUND. The backend is read once, so
    // the caller uses the same pointer that was tested here.
    if (boardNum < 0 || boardNum >= MAXBOARDS) return BADBOARD;
    backend = gBackend.load();
    if (!backend) return BOARDNOTFOUND;
    return NOERRORS;
}

// Only when the seam is logging does this build a line of the call's name and each argument,
// joined by spaces. For example, cbAOut on board 0, channel 1, range 1 with 40000 becomes "cbAOut
// 0 1 1 40000". With logging off the call costs only that check.
void Record(const char* call, std::initializer_list<long long> args) {
    if (!CbwSeam::Logging()) return;
    QString line = call;
    for (long long a : args) line += ' ' + QString::number(a);
    CbwSeam::Record(line);
}

}  // namespace

// An atomic store, so a crash write on another thread sees either the old backend or the new one.
// The layer never deletes a backend; the caller keeps it alive.
void SetCbwBackend(CbwBackend* backend) { gBackend = backend; }
CbwBackend* CbwBackendInUse() { return gBackend; }

// ---- Library ----

int cbDeclareRevision(float*) { return CbwSeam::Enter(CbwCall::DeclareRevision); }

// The layer never shows messages or stops the program, whatever is asked.
int cbErrHandling(int, int) { return CbwSeam::Enter(CbwCall::ErrHandling); }

// Codes from VENDORERRBASE up are offered to the backend first, and the last byte is forced to NUL
// whatever the backend wrote. Any other code, or one the backend cannot name, falls back to the
// table. The call bypasses the seam and answers NOERRORS in every case.
int cbGetErrMsg(int errCode, char* errMsg) {
    CbwBackend* backend = gBackend.load();
    if (errCode >= VENDORERRBASE && backend && backend->ErrorText(errCode, errMsg)) {
        errMsg[ERRSTRLEN - 1] = '\0';
        return NOERRORS;
    }
    std::strncpy(errMsg, ErrText(errCode), ERRSTRLEN - 1);
    errMsg[ERRSTRLEN - 1] = '\0';
    return NOERRORS;
}

int cbGetBoardName(int boardNum, char* boardName) {
    // Cleared before the seam and routing, so every failing path leaves the empty name the header
    // promises.
    boardName[0] = '\0';
    if (int e = CbwSeam::Enter(CbwCall::GetBoardName, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    const int rc = b->GetBoardName(boardNum, boardName);
    // Forcing the terminator keeps boardName a valid string even if the backend filled all
    // BOARDNAMELEN bytes.
    boardName[BOARDNAMELEN - 1] = '\0';
    return rc;
}

int cbGetConfig(int infoType, int boardNum, int devNum, int configItem, int* configVal) {
    *configVal = 0;
    // The order is seam, then routing, then backend, so a fault the seam injects wins over a bad
    // board number. A failure on any path leaves the zeroed configVal.
    if (int e = CbwSeam::Enter(CbwCall::GetConfig, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->GetConfig(infoType, boardNum, devNum, configItem, configVal);
}

int cbSetConfig(int infoType, int boardNum, int devNum, int configItem, int configVal) {
    // Recorded before the seam, so a call the seam fails still shows in the log.
    Record("cbSetConfig", {infoType, boardNum, devNum, configItem, configVal});
    if (int e = CbwSeam::Enter(CbwCall::SetConfig, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->SetConfig(infoType, boardNum, devNum, configItem, configVal);
}

HGLOBAL cbWinBufAlloc(int numPoints) {
    // Buffer calls carry no board number, so there is no routing. A seam fault or a missing
    // backend both give handle 0, the failure value.
    if (CbwSeam::Enter(CbwCall::WinBufAlloc)) return 0;
    CbwBackend* backend = gBackend.load();
    return backend ? backend->WinBufAlloc(numPoints) : 0;
}

int cbWinBufFree(HGLOBAL memHandle) {
    if (int e = CbwSeam::Enter(CbwCall::WinBufFree)) return e;
    CbwBackend* backend = gBackend.load();
    // Without a backend no handle can have been allocated, so any handle is reported as bad.
    return backend ? backend->WinBufFree(memHandle) : BADMEMHANDLE;
}

int cbWinBufToArray(HGLOBAL memHandle, unsigned short* dataArray, int firstPoint, int count) {
    if (int e = CbwSeam::Enter(CbwCall::WinBufToArray)) return e;
    CbwBackend* backend = gBackend.load();
    return backend ? backend->WinBufToArray(memHandle, dataArray, firstPoint, count) : BADMEMHANDLE;
}

int cbAInScan(int boardNum, int lowChan, int highChan, int count, int* rate, int range, HGLOBAL memHandle,
              int options) {
    // A null rate is logged as 0 rather than read.
    Record("cbAInScan", {boardNum, lowChan, highChan, count, rate ? *rate : 0, range, options});
    if (int e = CbwSeam::Enter(CbwCall::AInScan, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    // A stalled board answers as if a background scan were still running, and the backend is never
    // asked.
    if (CbwSeam::Stalled(boardNum)) return ALREADYACTIVE;
    const int rc = b->AInScan(boardNum, lowChan, highChan, count, rate, range, memHandle, options);
    // Only a successful background scan is noted as started; a foreground scan has already
    // finished on return.
    if (rc == NOERRORS && (options & BACKGROUND)) CbwSeam::ScanStarted(boardNum);
    return rc;
}

// Outputs are preset to IDLE, 0 and -1 before anything can fail, so a failed call reads as no
// operation with no complete scan.
int cbGetIOStatus(int boardNum, short* status, int* curCount, int* curIndex, int functionType) {
    *status = IDLE;
    *curCount = 0;
    *curIndex = -1;
    if (int e = CbwSeam::Enter(CbwCall::GetStatus, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    const int rc = b->GetIOStatus(boardNum, status, curCount, curIndex, functionType);
    // For analog input, the seam may rewrite the backend's status and counts after it answers. A
    // successful answer of any function type is still noted.
    if (rc == NOERRORS && functionType == AIFUNCTION)
        CbwSeam::ApplyStall(boardNum, *status, *curCount, *curIndex);
    if (rc == NOERRORS) CbwSeam::StatusAnswered();
    return rc;
}

int cbStopIOBackground(int boardNum, int functionType) {
    if (int e = CbwSeam::Enter(CbwCall::StopBackground, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    const int rc = b->StopIOBackground(boardNum, functionType);
    // This mirrors the start in cbAInScan: only a successful analog-input stop is noted, so the
    // seam's record of running scans stays paired.
    if (rc == NOERRORS && functionType == AIFUNCTION) CbwSeam::ScanStopped(boardNum);
    return rc;
}

// Fixed to AIFUNCTION, so these older entry points take the same seam paths as cbGetIOStatus and
// cbStopIOBackground.
int cbGetStatus(int boardNum, short* status, int* curCount, int* curIndex) {
    return cbGetIOStatus(boardNum, status, curCount, curIndex, AIFUNCTION);
}

int cbStopBackground(int boardNum) { return cbStopIOBackground(boardNum, AIFUNCTION); }

// As with the other reads, the output is zeroed first so that any early return leaves 0.
int cbToEngUnits(int boardNum, int range, unsigned short dataVal, float* engUnits) {
    *engUnits = 0;
    if (int e = CbwSeam::Enter(CbwCall::ToEngUnits, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->ToEngUnits(boardNum, range, dataVal, engUnits);
}

int cbFromEngUnits(int boardNum, int range, float engUnits, unsigned short* dataVal) {
    *dataVal = 0;
    if (int e = CbwSeam::Enter(CbwCall::FromEngUnits, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->FromEngUnits(boardNum, range, engUnits, dataVal);
}

int cbAOut(int boardNum, int chan, int range, unsigned short dataValue) {
    // Declared first, this object spans the whole write, from recording through the seam to the
    // backend's return.
    const CrashSignals::BoardWrite write;
    Record("cbAOut", {boardNum, chan, range, dataValue});
    // Output writes also pass the channel to the seam, and cbDBitOut passes the bit number. Reads
    // and configuration pass only the board.
    if (int e = CbwSeam::Enter(CbwCall::AOut, boardNum, chan)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->AOut(boardNum, chan, range, dataValue);
}

int cbDConfigPort(int boardNum, int portType, int direction) {
    const CrashSignals::BoardWrite write;
    Record("cbDConfigPort", {boardNum, portType, direction});
    if (int e = CbwSeam::Enter(CbwCall::DConfigPort, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->DConfigPort(boardNum, portType, direction);
}

int cbDConfigBit(int boardNum, int portType, int bitNum, int direction) {
    const CrashSignals::BoardWrite write;
    Record("cbDConfigBit", {boardNum, portType, bitNum, direction});
    if (int e = CbwSeam::Enter(CbwCall::DConfigBit, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->DConfigBit(boardNum, portType, bitNum, direction);
}

int cbDBitOut(int boardNum, int portType, int bitNum, unsigned short bitValue) {
    const CrashSignals::BoardWrite write;
    Record("cbDBitOut", {boardNum, portType, bitNum, bitValue});
    // Like cbAOut, a bit write gives the seam the line it targets, so a fault can be aimed at one
    // output bit.
    if (int e = CbwSeam::Enter(CbwCall::DBitOut, boardNum, bitNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->DBitOut(boardNum, portType, bitNum, bitValue);
}

int cbDBitIn(int boardNum, int portType, int bitNum, unsigned short* bitValue) {
    *bitValue = 0;
    if (int e = CbwSeam::Enter(CbwCall::DBitIn, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->DBitIn(boardNum, portType, bitNum, bitValue);
}

// The whole-port read follows the same order as the others: zeroed output, then seam, then
// routing, then backend.
int cbDIn(int boardNum, int portType, unsigned short* dataValue) {
    *dataValue = 0;
    if (int e = CbwSeam::Enter(CbwCall::DIn, boardNum)) return e;
    CbwBackend* b = nullptr;
    if (int e = Route(boardNum, b)) return e;
    return b->DIn(boardNum, portType, dataValue);
}
