// Placeholder until the simulated boards back the layer: no board is installed.
#include "instrument/mcc/cbw.h"

#include <cstring>

namespace {
// Only three codes have texts; every other code, including the BADMEMHANDLE returned by the buffer
// calls, reads "Unknown error code."
const char* ErrText(int code) {
    switch (code) {
        case NOERRORS: return "No error has occurred.";
        case BADBOARD: return "Invalid board number.";
        case BOARDNOTFOUND: return "No board installed at this board number.";
        default: return "Unknown error code.";
    }
}
}  // namespace

int cbDeclareRevision(float*) { return NOERRORS; }
int cbErrHandling(int, int) { return NOERRORS; }
// At most ERRSTRLEN - 1 characters are copied and the last slot is terminated, so errMsg must hold
// ERRSTRLEN characters; longer texts are cut short.
int cbGetErrMsg(int errCode, char* errMsg) {
    std::strncpy(errMsg, ErrText(errCode), ERRSTRLEN - 1);
    errMsg[ERRSTRLEN - 1] = '\0';
    return NOERRORS;
}
int cbGetBoardName(int, char* boardName) {
    boardName[0] = '\0';
    return BOARDNOTFOUND;
}
int cbGetConfig(int, int, int, int, int* configVal) {
    *configVal = 0;
    return BOARDNOTFOUND;
}
int cbSetConfig(int, int, int, int, int) { return BOARDNOTFOUND; }
// The handle returned is 0, and freeing or copying any handle answers BADMEMHANDLE.
HGLOBAL cbWinBufAlloc(int) { return 0; }
int cbWinBufFree(HGLOBAL) { return BADMEMHANDLE; }
int cbWinBufToArray(HGLOBAL, unsigned short*, int, int) { return BADMEMHANDLE; }
int cbAInScan(int, int, int, int, int*, int, HGLOBAL, int) { return BOARDNOTFOUND; }
// The out values say idle, count 0 and index -1, so a caller polling a scan sees none running,
// while the return code still says no board.
int cbGetIOStatus(int, short* status, int* curCount, int* curIndex, int) {
    *status = IDLE;
    *curCount = 0;
    *curIndex = -1;
    return BOARDNOTFOUND;
}
int cbStopIOBackground(int, int) { return BOARDNOTFOUND; }
// These two forward with AIFUNCTION, so they answer exactly as the analog-input forms do.
int cbGetStatus(int b, short* s, int* c, int* i) { return cbGetIOStatus(b, s, c, i, AIFUNCTION); }
int cbStopBackground(int b) { return cbStopIOBackground(b, AIFUNCTION); }
// The out value is set to 0 before no board is reported, so a caller ignoring the code reads 0.
int cbToEngUnits(int, int, unsigned short, float* engUnits) {
    *engUnits = 0;
    return BOARDNOTFOUND;
}
int cbFromEngUnits(int, int, float, unsigned short* dataVal) {
    *dataVal = 0;
    return BOARDNOTFOUND;
}
int cbAOut(int, int, int, unsigned short) { return BOARDNOTFOUND; }
int cbDConfigPort(int, int, int) { return BOARDNOTFOUND; }
int cbDConfigBit(int, int, int, int) { return BOARDNOTFOUND; }
int cbDBitOut(int, int, int, unsigned short) { return BOARDNOTFOUND; }
int cbDBitIn(int, int, int, unsigned short* bitValue) {
    *bitValue = 0;
    return BOARDNOTFOUND;
}
int cbDIn(int, int, unsigned short* dataValue) {
    *dataValue = 0;
    return BOARDNOTFOUND;
}
