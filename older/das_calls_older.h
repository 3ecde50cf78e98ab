#pragma once
// The older program's data-acquisition layer over the Data Translation module: the four
// control instances, the buffer queue, the cycle driven by the buffer-done event, its
// pacing and the module's digital and analog lines (beneath das_calls.h).
#include <array>
#include <optional>

#include "instrument/daq/das_calls.h"
#include "instrument/daq/dt/dt_module.h"

// The module's control instances of the main window.
struct DtControls {
    DtAcq32 AD;    // analog input
    DtAcq32 DA;    // analog output
    DtAcq32 DIN;   // digital input
    DtAcq32 DOUT;  // digital output
};
DtControls& TheDtControls();

constexpr int kAdBufferSize = 4200;  // samples of a buffer: 600 scans of the 7 channels
constexpr int kAdChannels = 7;
constexpr int kAdRawBuffers = 4;
constexpr double kAdSampleInterval = 0.000125;  // s: 8000 samples a second

extern bool gbDasReady;
extern HBUF gAdVoltsBuffer;
extern HBUF gAdRawBuffer;
// Last state given to each digital output line 0..7.
extern std::array<bool, 8> gDoutCache;
// Last volts written to the analog outputs; empty until the first write (counts as 0 V).
extern std::array<std::optional<float>, 2> gAoutLast;

namespace modDasCalls {

// Puts the layer back to its start values: fresh controls, no buffers, no demo cycle (tests).
void ResetDasState();
// The pacing of the cycle: 0 clears the pace stamp; 1 restarts the acquisition once the stamp
// is due (at once without one); any other mode does the same and sets the stamp one second
// after that restart. The wait for the stamp lies outside the tick: the restart is armed and
// made from the event loop. Always True.
bool WaitReadPace(short mode);
// The read-set processing of the older program: the common processing and dispatch, then
// the paced restart of the acquisition (in demo mode, the next cycle a second on).
void ProcessReadSet(ReadSet& readSet);
// The heater power stage and the heaters line off and the heater drive 0 V, best effort.
void HeaterSafeState();
// The analog input's error events, each raised after the acquisition stopped: the
// operator is told, the heater goes off and the test is aborted; the next start of
// acquisition takes the cycle up again.
void AdRateTooFast();
void AdTriggerError();
void AdOverrun();

}  // namespace modDasCalls
