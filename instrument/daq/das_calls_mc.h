#pragma once
// Orvalis_MC's data-acquisition layer over the Measurement Computing boards: the
// module state and the procedures beneath the shared interface of das_calls.h.
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>

#include "instrument/daq/das_calls.h"
#include "instrument/daq/mcc/cbw.h"

// ---- Module state -------------------------------------------------------------------
extern int gDasBoard;        // board number of the USB-1608GX
extern int gDio24Board;      // board number of the optional USB-DIO24
extern bool gbDio24Present;  // the USB-DIO24 was found and set up
extern int gDasErrCode;      // return code of the last library call
extern QString gDasErrText;  // the library's text for the last failing call

struct WinBuf {
    HGLOBAL handle = 0;
    int size = 0;  // samples
};
extern WinBuf gWinBuf;

// Last state that reached each output line; empty until the first successful write.
extern std::array<std::optional<bool>, 8> gDoutCache;

// Last volts that reached the analog outputs and the last door-lock state written;
// empty until the first successful write, so the first request always goes out.
struct DasState {
    std::array<std::optional<float>, 2> aout;
    std::optional<bool> lock;
};
extern DasState gDasState;
extern bool gbPulseTimerOn;    // the door-lock pulse is running
void ResetDasOutputGlobals();  // no output written yet, no pulse running

namespace modDasCalls {

// Puts the module state back to its start values (tests).
void ResetDasState();

// ---- Analog input and board search -------------------------------------------------
constexpr int kMainBoard = 1;
constexpr int kDio24Board = 2;
bool FindDasBoard(short kind);
void AinOutInitSetup();
void SetADCSettlingTime(float seconds);
// Scans per block: 2400 while the thermocouple calibration reads its points, else 600.
int BlockScans();
bool ExecSeqReads(ReadSet& readSet);
void CheckWinBufSize(int needed);
bool SetupSeqReads(int scans);
bool WaitSampling(float timeout);
bool GetExecSeqData(ReadSet& readSet, int range);
bool BackgroundOpClear();
bool ExecChanZeroReads(ReadSet& readSet);
// The last settling time sent to the board, in microseconds (0: none yet).
int SettlingTimeSent();

// ---- Digital lines, analog outputs, USB-DIO24 ------------------------------------------
void DoutInitSetup();
bool InitializeDIO24();
bool DIOOuputBit(int portType, int bit, unsigned short value);
bool DIOInputBit(int portType, unsigned short& value);
// Best effort on every ending of the program and every board fault: heater power stage
// and heater enable off, heater drive 0 V and the current command 0; errors ignored.
void HeaterSafeState();

// The library's text for an error code (gDasErrCode takes cbGetErrMsg's own code).
QString LibraryErrorText(int code);
// The description of a run-time failure, as the handlers show it.
QString Describe(const std::exception& e);
// Reports the board fault (EndOnBoardFault: heater off and the test ended before the
// message, OK button and title, logged) and ends the program: the board cannot be run
// past this failure.
[[noreturn]] void Fail(const QString& message, const QString& title = QString());
// A run-time error of a start-up procedure: reported (logged and shown) under the
// procedure's name, the heater off first, and the program ends.
[[noreturn]] void FailReported(const QString& procedure, const std::exception& e);

}  // namespace modDasCalls

// One-shot timer of the door-lock pulse. Its tick arrives through the waits that
// let window events in, once the interval has passed on the program's clock.
class clsTimer {
  public:
    static constexpr int kIntervalMs = 150;
    void StartTimer();
    // Raises the tick when the interval has passed since StartTimer.
    void PollTick();
    void mwXTimer_Tick();

  private:
    bool enabled_ = false;
    qint64 dueMs_ = 0;
};
