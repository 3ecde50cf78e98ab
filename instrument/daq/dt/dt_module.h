#pragma once
// The Data Translation module of the older instruments as the program reaches it: the
// acquisition control (one instance a subsystem: analog input, analog output, digital
// input, digital output), the buffer-memory library (olDm*) and the signal-processing
// library (olDsp*). These are our own layer in place of the maker's; the module behind
// them is a backend chosen at start (the simulated one under --simulate). Without a
// backend the board list is empty.
//
// Events: a running analog input fills the buffers given to it, one every
// samples / rate seconds on the program's clock, and raises its buffer-done event for
// each. Events are raised by DeliverDueEvents, which a timer of the program's event
// loop calls when one is due; tests on a virtual clock call it as the clock moves.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

using HBUF = int32_t;  // a buffer handle; 0: none

// The module's hardware behind the control.
class DtBackend {
  public:
    virtual ~DtBackend() = default;
    virtual QStringList BoardNames() = 0;
    // One sample of an analog-input channel, volts.
    virtual double SampleVolts(int channel) = 0;
    virtual void SetAnalogOut(int channel, double volts) = 0;
    virtual void WriteDigitalPort(unsigned value) = 0;
    virtual unsigned ReadDigitalPort() = 0;
    // An error the module meets in place of filling the next buffer (a Dt::ErrorEvent),
    // 0 when none; the acquisition stops with it.
    virtual int TakeErrorEvent() { return 0; }
};

// Serves the controls from now on; nullptr: none. The backend must outlive its use.
void SetDtBackend(DtBackend* backend);
DtBackend* DtBackendInUse();

namespace Dt {
enum SubsystemType { kAnalogIn = 0, kAnalogOut = 1, kDigitalIn = 2, kDigitalOut = 3 };
enum DataFlow { kContinuous = 0, kSingleValue = 1 };
enum Encoding { kStraightBinary = 0, kTwosComplement = 1 };
// The analog input's error events, by the control's event numbers.
enum ErrorEvent { kRateTooFast = 10, kTriggerError = 12, kOverrun = 13 };

// Error codes of the control and the libraries (0: none).
constexpr int kErrNoBoard = 1;         // no such board
constexpr int kErrNotConfigured = 2;   // the subsystem was not configured
constexpr int kErrRunning = 3;         // "Subsystem already running"
constexpr int kErrNoBuffers = 4;       // no buffer queued
constexpr int kErrBadHandle = 5;       // not a buffer of the library
constexpr int kErrBadArgument = 6;     // a count or channel out of range
constexpr int kErrWrongSubsystem = 7;  // the call does not belong to this subsystem
constexpr int kErrNoMemory = 8;        // the allocation was refused
QString ErrorText(int code);

// Faults a test makes the layer show: the next call of the kind fails with the code.
struct Faults {
    int inputToVolts = 0;
    int allocBuffer = 0;
    int start = 0;
    // The next `times` single values written to the analog outputs or the digital port,
    // or read from the digital port, fail with `code` (times < 0: every one); only those
    // of output channel `channel` when channel >= 0.
    struct Repeated {
        int code = 0;
        int times = 1;
        int channel = -1;
    };
    Repeated analogOut, digitalOut, digitalIn;
    // Runs once inside the next single value written to analog output `channel` (any when
    // channel < 0) or to the digital port, before the module has it: a module that holds the
    // program up in the middle of a write.
    struct During {
        std::function<void()> run;
        int channel = -1;
    };
    During duringAnalogOut, duringDigitalOut;
};
Faults& TheFaults();

// Raises every event due on the program's clock.
void DeliverDueEvents();
}  // namespace Dt

// What raises events on the program's clock: the controls, and one-shot wakes.
class DtEventSource {
  public:
    DtEventSource();
    virtual ~DtEventSource();
    DtEventSource(const DtEventSource&) = delete;
    DtEventSource& operator=(const DtEventSource&) = delete;
    // Raises the events due at nowMs (the program's monotonic clock).
    virtual void DeliverDue(qint64 nowMs) = 0;
};

// A one-shot call at a time on the program's clock, delivered with the module's events
// (the older program's demo cycle, which runs without a module).
class DtWake : public DtEventSource {
  public:
    void Arm(qint64 dueMs, std::function<void()> call);
    void Cancel() { call_ = nullptr; }
    bool Armed() const { return bool(call_); }
    void DeliverDue(qint64 nowMs) override;

  private:
    qint64 dueMs_ = 0;
    std::function<void()> call_;
};

// One instance of the acquisition control.
class DtAcq32 : public DtEventSource {
  public:
    DtAcq32() = default;

    // ---- Board ----
    int NumBoards() const;
    QString BoardList(int index) const;  // "" past the end
    bool BoardSelected() const { return !board_.isEmpty(); }
    // Selects the module; throws for a board the list does not hold.
    void SetBoard(const QString& name);

    // ---- Settings, applied by Config ----
    void SetSubSysType(int type) { type_ = type; }
    void SetSubSysElement(int element) { element_ = element; }
    void SetDataFlow(int flow) { flow_ = flow; }
    void SetEncoding(int encoding) { encoding_ = encoding; }
    int Encoding() const { return encoding_; }
    void SetWrapMode(int mode) { wrapMode_ = mode; }      // 1: buffers reused in turn
    void SetTrigger(int trigger) { trigger_ = trigger; }  // 0: the internal clock
    void SetListSize(int size);
    void SetChannelList(int entry, int channel);
    void SetGainList(int entry, double gain);
    void SetFrequency(double samplesPerSecond) { frequency_ = samplesPerSecond; }
    // The subsystem's converter: bits and voltage range (the module's; tests set others).
    int Resolution() const { return resolution_; }
    float MinRange() const { return minRange_; }
    float MaxRange() const { return maxRange_; }
    void SetConverter(int bits, float minimum, float maximum);
    int NumberOfSubsystems(int type) const;
    void Config();

    // ---- Errors of the last call ----
    int LastError() const { return lastError_; }
    QString LastErrorText() const { return Dt::ErrorText(lastError_); }

    // ---- Continuous analog input ----
    void Start();
    void Stop();
    void Flush();  // after a stop: buffers being filled go to the done queue unfilled
    void Reset();  // stops, and every done buffer goes back to be filled
    void QueueBuffer(HBUF handle);
    HBUF TakeDoneBuffer();  // 0 when none
    bool Running() const { return running_; }
    std::function<void()> onBufferDone;  // the buffer-done event
    // The error events; each comes after the acquisition has stopped.
    std::function<void()> onRateTooFast, onTriggerError, onOverrun;

    // ---- Single values (an instance without a board drops writes and reads 0) ----
    void PutSingleValue(int channel, double gain, int32_t value);
    int32_t GetSingleValue(int channel, double gain);

    void DeliverDue(qint64 nowMs) override;

  private:
    [[noreturn]] void Raise(int code);
    void NeedConfigured(int type);
    qint64 BufferMs() const;
    void FillNext();

    QString board_;
    int type_ = Dt::kAnalogIn, element_ = 0, flow_ = Dt::kContinuous, encoding_ = Dt::kStraightBinary;
    int wrapMode_ = 0, trigger_ = 0;
    std::vector<int> channels_;
    std::vector<double> gains_;
    double frequency_ = 1000;
    int resolution_ = 16;
    float minRange_ = -10.0f, maxRange_ = 10.0f;
    bool configured_ = false;
    int configuredType_ = -1;
    int lastError_ = 0;
    bool running_ = false;
    qint64 dueMs_ = 0;  // the buffer being filled is complete at this time
    std::deque<HBUF> ready_, done_;
    int pendingEvents_ = 0;
    std::deque<int> pendingErrors_;  // error events not yet raised
    bool delivering_ = false;
};

// ---- Buffer-memory library ----
int olDmAllocBuffer(unsigned flags, unsigned samples, HBUF* handle);
int olDmCallocBuffer(unsigned flags, unsigned extra, unsigned samples, unsigned sampleSize, HBUF* handle);
int olDmFreeBuffer(HBUF handle);
// Copies the channel at list position `position` of an interleaved buffer of `channels`
// channels into dest; count: the samples wanted in, those copied out.
int olDmCopyChannelFromBuffer(HBUF handle, int position, int channels, float* dest, int* count);
int olDmGetErrorString(int code, char* text, int length);
// Samples a buffer holds (0 for no buffer), for the control and tests.
int olDmBufferSamples(HBUF handle);

// ---- Signal-processing library ----
int olDspInputToVolts(HBUF raw, HBUF volts, int encoding, float minimum, float maximum, int resolution);
int olDspGetErrorString(int code, char* text, int length);
