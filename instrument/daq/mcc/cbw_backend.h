#pragma once
// What serves the board layer's calls: the simulated boards, or a vendor's library.
// The program chooses one at start; without one the layer finds no board.
#include "instrument/daq/mcc/cbw.h"

// The vendor calls the layer passes on, with the arguments, results and return codes
// of cbw.h. The layer has checked the board number (0 .. MAXBOARDS - 1) and applied
// its fault seam before a call arrives here.
class CbwBackend {
  public:
    virtual ~CbwBackend() = default;

    virtual int GetBoardName(int boardNum, char* boardName) = 0;
    virtual int GetConfig(int infoType, int boardNum, int devNum, int configItem, int* configVal) = 0;
    virtual int SetConfig(int infoType, int boardNum, int devNum, int configItem, int configVal) = 0;

    virtual HGLOBAL WinBufAlloc(int numPoints) = 0;
    virtual int WinBufFree(HGLOBAL memHandle) = 0;
    virtual int WinBufToArray(HGLOBAL memHandle, unsigned short* dataArray, int firstPoint, int count) = 0;

    virtual int AInScan(int boardNum, int lowChan, int highChan, int count, int* rate, int range,
                        HGLOBAL memHandle, int options) = 0;
    virtual int GetIOStatus(int boardNum, short* status, int* curCount, int* curIndex, int functionType) = 0;
    virtual int StopIOBackground(int boardNum, int functionType) = 0;

    virtual int ToEngUnits(int boardNum, int range, unsigned short dataVal, float* engUnits) = 0;
    virtual int FromEngUnits(int boardNum, int range, float engUnits, unsigned short* dataVal) = 0;
    virtual int AOut(int boardNum, int chan, int range, unsigned short dataValue) = 0;

    virtual int DConfigPort(int boardNum, int portType, int direction) = 0;
    virtual int DConfigBit(int boardNum, int portType, int bitNum, int direction) = 0;
    virtual int DBitOut(int boardNum, int portType, int bitNum, unsigned short bitValue) = 0;
    virtual int DBitIn(int boardNum, int portType, int bitNum, unsigned short* bitValue) = 0;
    virtual int DIn(int boardNum, int portType, unsigned short* dataValue) = 0;

    // The library's own text for an error the layer does not name (VENDORERRBASE and
    // above), into text (ERRSTRLEN bytes); false when the backend has none.
    virtual bool ErrorText(int /*code*/, char* /*text*/) { return false; }
};

// Serves the layer's calls from now on; nullptr: none (every board call finds no board).
// The backend must outlive its use.
void SetCbwBackend(CbwBackend* backend);
CbwBackend* CbwBackendInUse();
