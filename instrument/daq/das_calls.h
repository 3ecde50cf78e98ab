#pragma once
// The data-acquisition interface that the rest of the program calls. Each program
// links its own definitions (Orvalis_MC: the Measurement Computing board layer in
// orvalis_mc); the read set and its processing hook are shared.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Volts of one block: channel 0..7 by scan 0..n. Cells (1..7, 1..n) hold the
// samples; channel 0 and scan 0 stay 0.
class ReadSet {
  public:
    static constexpr int kChannels = 7;  // highest channel index

    // Re-creates the set with channels 0..channels by scans 0..n, all zero (the
    // storage is kept).
    void Reset(int n, int channels = kChannels);
    int Scans() const { return scans_; }        // n
    int Channels() const { return channels_; }  // highest channel index
    float& operator()(int channel, int scan) { return cells_[Index(channel, scan)]; }
    float operator()(int channel, int scan) const { return cells_[Index(channel, scan)]; }
    // Mean of one channel over scans 1..n (0 for an empty set).
    float ChannelMean(int channel) const;

  private:
    size_t Index(int channel, int scan) const;
    int scans_ = 0;
    int channels_ = kChannels;
    std::vector<float> cells_;  // channel-major: (channel, scan) at channel * (n + 1) + scan
};

// The read set of the current tick: written by the acquisition, read by the
// read-set processing within the same tick.
extern ReadSet gReadSet;

// Copy of the last state written to the heater-enable line.
extern bool gbHeatersOn;
void ResetReadSetGlobals();  // the read set empty, the heater lines taken as off

namespace modDasCalls {

// Without --simulate: installs the backend of the real boards where this program has
// one; returns what was looked for and not found (empty when a board is there or the
// program has nothing to look for).
QString InstallBoardBackend();
// Program end: that backend released.
void RemoveBoardBackend();
// Start-up: finds the board, sets up the digital lines and analog channels, the
// optional 24-line board and the door lock. Failures end the program.
void InitializeDAS();
// As the main window loads: the older models' module is found and set up then (without
// one the operator may take demo mode); Orvalis_MC's boards were set up during start-up.
void InitializeDASAtWindowLoad();
// Restarts the one-second tick and acquires one block into gReadSet at once; nothing once
// the acquisition has ended.
void StartADReads();
// Stops the one-second tick; no scan runs afterwards.
void StopADReads();
// The ordered end has begun: the acquisition stops for good, and no StartADReads takes it up
// again, so no tick runs in the end's waits.
void EndAcquisition();
// One tick: a fresh block, then the read-set processing.
void ReadCycle();
// Nothing in Orvalis_MC (the older module's buffer-done event).
void BufferDone();
// Program end: acquisition stopped and the sample buffer released.
void FreeADBuffer();
// True once InitializeDAS has completed.
bool DasReady();
// Mean volts of 100 samples of the moisture channel; acquisition resumes afterwards.
float ReadMoistureSensor();

// Digital input line 0..2 read fresh: True when it reads 1.
bool DinLineState(int line);
// Output line 3..6 (line 7 follows line 6 inverted); written only when it differs
// from the last state that reached the board.
void SetDoutLine(int line, bool state);
// Analog output 0 (heater drive) or 1 (regulator), volts within the board's range;
// written only when it differs from the last value that reached the board.
void WriteAnalogLine(int channel, float volts);

// The enclosure door is latched.
bool EnclosureLatched();
// Locks or unlocks the enclosure door (a 150 ms pulse); always True.
bool SetEnclosureLock(bool lock);

// ---- Board faults -----------------------------------------------------------------
// A failure of the board or module (acquisition, an input line, an output) is told the
// operator only once the heater is in its safe state and the running test or calibration
// step has ended; the message goes to the test log and `record` (the message when empty)
// to the error log. A failure met while another is being reported is only logged.
void ReportBoardFault(const QString& message, int style = 0, const QString& title = QString(),
                      const QString& record = QString());
// ReportBoardFault, the message kept to show once the tick has returned (platform/
// windows_after_tick.h): the readings go on under it.
void ReportBoardFaultAfterTick(const QString& message, int style = 0, const QString& title = QString());
// ReportBoardFault, then the program ends: the board cannot be run past this failure. Its
// message is a fatal one (ShowFatalMessage): what was kept or held back to tell the operator
// shows first.
[[noreturn]] void EndOnBoardFault(const QString& message, int style = 0, const QString& title = QString(),
                                  const QString& record = QString());
// One call of the board from outside the layer (a tick, a start or stop of acquisition):
// while the outermost scope lasts, a failure already told makes every further board fault
// on its way only logged.
struct BoardCall {
    BoardCall();
    ~BoardCall();
    BoardCall(const BoardCall&) = delete;
    BoardCall& operator=(const BoardCall&) = delete;
};
// True when a board fault may be told now: no other was told within the outermost
// BoardCall (the caller then tells it).
bool ClaimBoardMessage();
// The message, with the request to switch the instrument off when the safe state could
// not switch the heater off.
QString WithSwitchOffWarning(const QString& message);

// ---- Outputs that refuse their writes ---------------------------------------------
// An output whose last write the board refused is a lasting fault until a write to it
// succeeds; each program's layer records it under the output's name. A refusal is a board
// fault: the heater safe and a running test or step ended every time, the operator told
// once (not again while that output, or another with the same failure, keeps refusing).
void OutputRefused(const QString& output, const QString& message, int style = 0,
                   const QString& title = QString());
// How the operator is told of analog output 0 (heater drive) or 1 (pressure regulator).
QString AnalogOutputName(int channel);
// Recorded without a report (the safe state's own writes).
void NoteOutputRefused(const QString& output);
// Every refusing output counts as told (a refusal the operator has just read about).
void NoteOutputsTold();
// The output took a write: its fault has cleared.
void OutputAnswered(const QString& output);
// The outputs whose last write was refused, in the order they first refused.
QStringList RefusingOutputs();
// Each program: every refusing output is written again at its safe level (the heater
// drive 0 V, the heater lines off, the others as last asked); true when all took it.
bool RetryRefusingOutputs();
// Each program: the safe state's last attempt left a heater line (power stage or heater
// enable) that it could not confirm off.
bool HeaterSwitchOffRefused();
// Each program: what last reached the board drives the heater: a heater line (power stage
// or heater enable) on with the drive away from 0 V.
bool HeaterDriven();
// Each program: the heater switched off in the order of the layer's one table of safe writes
// (kHeaterSafeWrites, SafePort): the drive to 0 V first, then the heater's lines, each written
// through the layer's gate when the board's last state differs, a refusal a board fault as any
// write's. With `stage` the power stage's lines too, the stage's relay given `relayStep` s
// (window events let in) to drop out once its hold line is off before the heater enable
// follows; without it the stage is left as it is.
void SwitchHeaterOff(bool stage, float relayStep = 0);
// Each program: the heater's safe state as a crash runs it inside its signal handler (the
// function given to SetCrashSafeState) and the heater watch from its own thread: the drive to
// 0 V and the heater lines off, straight to the board's backend; nothing allocated, no lock,
// nothing read that the main thread writes but through atomics, no record. True when the
// board took every write.
bool HeaterSafeStateAtCrash();

// The read-set processing (modUtils::ProcessReadSet) that ReadCycle runs after each
// block: the sequencer installs it here, so this layer does not depend on it. Empty:
// nothing runs. Nor does it while the heater watch holds the heater safe.
void SetReadSetProcessor(std::function<void()> processor);
void RunReadSetProcessor();

}  // namespace modDasCalls
