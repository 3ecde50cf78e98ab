/*
 * Emulates a data-acquisition control with its buffer-memory and signal-processing libraries, on
 * top of whichever DtBackend is installed. State shared by every instance sits at file scope: the
 * backend pointer, test faults, the buffer table keyed by handle, and the registry of event
 * sources. A DtAcq32 is given a board, settings, Config, queued buffers and then Start. After
 * that, a single-shot event-loop timer (ArmWake) calls Dt::DeliverDueEvents, which has each source
 * fill its due buffers from backend samples and fire its callbacks. Single values go straight to
 * the backend, and olDspInputToVolts turns filled raw buffers into volts buffers.
 */
#include "instrument/daq/dt/dt_module.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/clock.h"
#include "platform/crash_signals.h"
#include "platform/errors.h"

namespace {

// Read lock-free: the heater's crash writes find it from any thread.
std::atomic<DtBackend*> gBackend{nullptr};
// Test faults, cleared by the TakeFault and RunDuring calls that consume them.
Dt::Faults gFaults;

// A buffer holds its data in raw or in volts, chosen by sampleSize; the other vector stays empty.
struct Buffer {
    int samples = 0;
    int sampleSize = 2;         // 2: raw counts, 4: volts
    std::vector<uint16_t> raw;  // sampleSize 2
    std::vector<float> volts;   // sampleSize 4
};
// Shared by every control instance; handles count up from 1 and are never reused, so 0 means no
// buffer.
std::map<HBUF, Buffer> gBuffers;
HBUF gNextHandle = 1;

std::set<DtEventSource*>& Controls() {
    // Never destroyed: controls held by globals leave it as the program exits.
    static auto* controls = new std::set<DtEventSource*>;
    return *controls;
}

// Takes a fault set for the next call of its kind: 0 when none.
int TakeFault(int& fault) { return std::exchange(fault, 0); }
// Runs what a test set to happen inside the next write of its kind.
void RunDuring(Dt::Faults::During& during, int channel = -1) {
    // A During whose channel is negative matches any write; digital writes pass -1 and so never
    // match a During set with a channel of 0 or more.
    if (!during.run || (during.channel >= 0 && channel != during.channel)) return;
    // Cleared before running, so a write made inside run does not run it again.
    const std::function<void()> run = std::exchange(during.run, nullptr);
    run();
}
int TakeFault(Dt::Faults::Repeated& fault, int channel = -1) {
    // A code or times of 0 leaves the fault disarmed.
    if (fault.code == 0 || fault.times == 0) return 0;
    if (fault.channel >= 0 && channel != fault.channel) return 0;
    // A negative times never counts down, so every call fails; with times 2, two calls fail and
    // the third passes.
    if (fault.times > 0) --fault.times;
    return fault.code;
}

// The program's event loop wakes for the next due event; without an application (tests)
// the virtual clock's listener delivers them.
void ArmWake(qint64 dueMs) {
    // With no application there is no timer; the test's clock listener delivers the events
    // instead.
    if (!QCoreApplication::instance()) return;
    // One timer serves every event source; it is created on first use and kept.
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t, &QTimer::timeout, [] { Dt::DeliverDueEvents(); });
        return t;
    }();
    const Clock& clock = AppClock();
    // Turns clock time into real milliseconds, rounding up so the timer never fires early: 1001 ms
    // ahead at speed 4 gives (1001+3)/4 = 251. A time already past gives 0.
    const qint64 waitMs =
        std::max<qint64>(0, (dueMs - clock.MonotonicMs() + clock.Speed() - 1) / clock.Speed());
    // A pending wake that fires sooner is kept; the timer is restarted only for an earlier due
    // time.
    if (timer->isActive() && timer->remainingTime() <= waitMs) return;
    timer->start(static_cast<int>(waitMs));
}

// Copies at most length-1 Latin-1 bytes and terminates the text, so with length 5 "No error"
// becomes "No e". Returns 0 even when the text is cut short.
int CopyText(const QString& message, char* text, int length) {
    if (!text || length <= 0) return 0;
    const QByteArray bytes = message.toLatin1().left(length - 1);
    std::memcpy(text, bytes.constData(), size_t(bytes.size()));
    text[bytes.size()] = '\0';
    return 0;
}

}  // namespace

void SetDtBackend(DtBackend* backend) { gBackend = backend; }
DtBackend* DtBackendInUse() { return gBackend; }

namespace Dt {

QString ErrorText(int code) {
    switch (code) {
        case 0:
            return QStringLiteral("No error");
        case kErrNoBoard:
            return QStringLiteral("Board not found");
        case kErrNotConfigured:
            return QStringLiteral("Subsystem not configured");
        case kErrRunning:
            return QStringLiteral("Subsystem already running");
        case kErrNoBuffers:
            return QStringLiteral("No buffers on the ready queue");
        case kErrBadHandle:
            return QStringLiteral("Invalid buffer handle");
        case kErrBadArgument:
            return QStringLiteral("Argument out of range");
        case kErrWrongSubsystem:
            return QStringLiteral("Operation not supported by this subsystem");
        case kErrNoMemory:
            return QStringLiteral("Not enough memory for the buffer");
        default:
            return QStringLiteral("Unknown error %1").arg(code);
    }
}

Faults& TheFaults() { return gFaults; }

// Delivers at one shared now, so each source sees the same time.
void DeliverDueEvents() {
    const qint64 now = AppClock().MonotonicMs();
    // A handler may destroy or create controls: deliver to those still there.
    const std::set<DtEventSource*> controls = Controls();
    for (DtEventSource* c : controls)
        if (Controls().count(c)) c->DeliverDue(now);
}

}  // namespace Dt

DtEventSource::DtEventSource() { Controls().insert(this); }
DtEventSource::~DtEventSource() { Controls().erase(this); }

// A second Arm replaces any call still pending.
void DtWake::Arm(qint64 dueMs, std::function<void()> call) {
    dueMs_ = dueMs;
    call_ = std::move(call);
    ArmWake(dueMs);
}

void DtWake::DeliverDue(qint64 nowMs) {
    if (!call_ || nowMs < dueMs_) return;
    // Cleared before the call, so the call may Arm again.
    const std::function<void()> call = std::exchange(call_, nullptr);
    call();
}

// Records the code before throwing, so LastError reports it after the exception is caught.
void DtAcq32::Raise(int code) {
    lastError_ = code;
    throw OrvalisError(code, Dt::ErrorText(code));
}

int DtAcq32::NumBoards() const {
    DtBackend* backend = gBackend.load();
    return backend ? static_cast<int>(backend->BoardNames().size()) : 0;
}

QString DtAcq32::BoardList(int index) const {
    DtBackend* backend = gBackend.load();
    const QStringList names = backend ? backend->BoardNames() : QStringList();
    return index >= 0 && index < names.size() ? names[index] : QString();
}

void DtAcq32::SetBoard(const QString& name) {
    // Choosing a board drops the configuration, so Config must run again.
    lastError_ = 0;
    DtBackend* backend = gBackend.load();
    if (!backend || name.isEmpty() || !backend->BoardNames().contains(name)) Raise(Dt::kErrNoBoard);
    board_ = name;
    configured_ = false;
}

void DtAcq32::SetListSize(int size) {
    // Allows 1 to 16 entries and resets every entry to channel 0 with gain 1.
    if (size < 1 || size > 16) Raise(Dt::kErrBadArgument);
    channels_.assign(size_t(size), 0);
    gains_.assign(size_t(size), 1.0);
}

void DtAcq32::SetChannelList(int entry, int channel) {
    if (entry < 0 || entry >= int(channels_.size()) || channel < 0 || channel > 15)
        Raise(Dt::kErrBadArgument);
    channels_[size_t(entry)] = channel;
}

void DtAcq32::SetGainList(int entry, double gain) {
    if (entry < 0 || entry >= int(gains_.size())) Raise(Dt::kErrBadArgument);
    gains_[size_t(entry)] = gain;
}

// No checks are made here; bits later becomes the full scale, 2^bits.
void DtAcq32::SetConverter(int bits, float minimum, float maximum) {
    resolution_ = bits;
    minRange_ = minimum;
    maxRange_ = maximum;
}

int DtAcq32::NumberOfSubsystems(int type) const {
    return type >= Dt::kAnalogIn && type <= Dt::kDigitalOut ? 1 : 0;
}

void DtAcq32::Config() {
    lastError_ = 0;
    if (!BoardSelected()) Raise(Dt::kErrNoBoard);
    // Continuous input needs a channel list because FillNext takes samples from it in turn.
    if (type_ == Dt::kAnalogIn && flow_ == Dt::kContinuous && channels_.empty()) Raise(Dt::kErrBadArgument);
    configured_ = true;
    // NeedConfigured tests the type recorded here, so a later SetSubSysType has no effect until
    // Config runs again.
    configuredType_ = type_;
}

// The checks run in order: board, then configured, then type.
void DtAcq32::NeedConfigured(int type) {
    if (!BoardSelected()) Raise(Dt::kErrNoBoard);
    if (!configured_) Raise(Dt::kErrNotConfigured);
    if (configuredType_ != type) Raise(Dt::kErrWrongSubsystem);
}

qint64 DtAcq32::BufferMs() const {
    // Every buffer of the queue has the same size: the first one's.
    const int samples = ready_.empty() ? 0 : olDmBufferSamples(ready_.front());
    // Every buffer lasts samples/rate: 1000 samples at 1000 Hz is 1000 ms, and 100 at 300 Hz is
    // 333 ms. A rate below 1 counts as 1.
    return std::llround(samples * 1000.0 / std::max(frequency_, 1.0));
}

void DtAcq32::Start() {
    lastError_ = 0;
    NeedConfigured(Dt::kAnalogIn);
    // The fault is consumed before the running and buffer checks.
    if (const int fault = TakeFault(gFaults.start)) Raise(fault);
    if (running_) Raise(Dt::kErrRunning);
    if (ready_.empty()) Raise(Dt::kErrNoBuffers);
    running_ = true;
    // The first buffer completes one buffer period after the start.
    dueMs_ = AppClock().MonotonicMs() + BufferMs();
    ArmWake(dueMs_);
}

// Buffers and pending events stay; events already counted are still raised on the next delivery.
void DtAcq32::Stop() { running_ = false; }

void DtAcq32::Flush() {}

void DtAcq32::Reset() {
    running_ = false;
    // Done buffers return to the front of the ready queue in their completion order, ahead of
    // those already waiting. Pending error events are kept.
    while (!done_.empty()) {
        ready_.push_front(done_.back());
        done_.pop_back();
    }
    pendingEvents_ = 0;
}

void DtAcq32::QueueBuffer(HBUF handle) {
    // Only checks that the handle exists; the same handle may be queued twice.
    if (!gBuffers.count(handle)) Raise(Dt::kErrBadHandle);
    ready_.push_back(handle);
}

HBUF DtAcq32::TakeDoneBuffer() {
    // Buffers come out in the order they were completed.
    if (done_.empty()) return 0;
    const HBUF h = done_.front();
    done_.pop_front();
    return h;
}

// Needs a non-empty ready queue. Sample i comes from list entry i % n, so the channels are
// interleaved.
void DtAcq32::FillNext() {
    const HBUF h = ready_.front();
    ready_.pop_front();
    Buffer& b = gBuffers[h];
    const int n = static_cast<int>(channels_.size());
    const double span = double(MaxRange()) - MinRange();
    DtBackend* backend = gBackend.load();
    for (int i = 0; i < b.samples; ++i) {
        const double v = backend ? backend->SampleVolts(channels_[size_t(i % n)]) * gains_[size_t(i % n)] : 0;
        const double full = std::ldexp(1.0, resolution_);
        // With -10..10 V and 16 bits, 0 V gives (0+10)/20*65536 = 32768 counts; 10 V clamps to
        // 65535.
        const double counts = std::clamp(std::round((v - MinRange()) / span * full), 0.0, full - 1);
        const int c = static_cast<int>(counts);
        // Only 2-byte buffers are written; a 4-byte buffer goes to done unchanged.
        if (b.sampleSize == 2)
            b.raw[size_t(i)] =
                static_cast<uint16_t>(encoding_ == Dt::kTwosComplement ? c - int(full / 2) : c);
    }
    done_.push_back(h);
    // Events are counted here and fired later, outside the fill loop.
    ++pendingEvents_;
}

void DtAcq32::DeliverDue(qint64 nowMs) {
    // Catches up: if several periods have passed, several buffers fill in one call, and each due
    // time moves by exactly one period so the timing does not drift.
    while (running_ && !ready_.empty() && nowMs >= dueMs_) {
        DtBackend* backend = gBackend.load();
        // An error event takes the place of the next fill: the acquisition stops and that buffer
        // stays in ready.
        if (const int error = backend ? backend->TakeErrorEvent() : 0) {
            running_ = false;
            pendingErrors_.push_back(error);
            break;
        }
        FillNext();
        dueMs_ += BufferMs();
    }
    if (running_ && !ready_.empty()) ArmWake(dueMs_);
    // One event at a time; an event raised while a handler runs waits for it to return.
    // Buffers completed before an error are announced before it.
    if (delivering_) return;
    // Clears the flag when each pass ends, including when a handler throws.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    };
    while (pendingEvents_ > 0 || !pendingErrors_.empty()) {
        delivering_ = true;
        Done done{delivering_};
        // Buffer events go out before any error event, as the comment above requires.
        if (pendingEvents_ > 0) {
            --pendingEvents_;
            if (onBufferDone) onBufferDone();
            continue;
        }
        const int error = pendingErrors_.front();
        pendingErrors_.pop_front();
        // Any error other than these two goes to onOverrun.
        const std::function<void()> handler = error == Dt::kRateTooFast    ? onRateTooFast
                                              : error == Dt::kTriggerError ? onTriggerError
                                                                           : onOverrun;
        if (handler) handler();
    }
}

void DtAcq32::PutSingleValue(int channel, double gain, int32_t value) {
    // The guard lives until the method returns or throws, so it covers the whole backend write.
    const CrashSignals::BoardWrite write;
    lastError_ = 0;
    if (!BoardSelected()) return;  // an instance without a board (demo mode) drops the value
    // Any configured type other than analog output is treated as a digital write, and
    // NeedConfigured then rejects a wrong one.
    if (configuredType_ == Dt::kAnalogOut) {
        NeedConfigured(Dt::kAnalogOut);
        // Runs in order: the During hook, then the fault, then the channel check, all before the
        // backend sees the value.
        RunDuring(gFaults.duringAnalogOut, channel);
        if (const int fault = TakeFault(gFaults.analogOut, channel)) Raise(fault);
        if (channel < 0 || channel > 1) Raise(Dt::kErrBadArgument);
        const double span = double(MaxRange()) - MinRange();
        const double full = std::ldexp(1.0, resolution_);
        // With -10..10 V and 16 bits, straight binary 32768 gives 0 V, and two's complement 0
        // gives 0 V while 16384 gives 5 V. The gain multiplies the result.
        const double volts = encoding_ == Dt::kTwosComplement
                                 ? (MinRange() + MaxRange()) / 2 + value * span / full
                                 : MinRange() + value * span / full;
        if (DtBackend* backend = gBackend.load()) backend->SetAnalogOut(channel, volts * gain);
        return;
    }
    NeedConfigured(Dt::kDigitalOut);
    RunDuring(gFaults.duringDigitalOut);
    if (const int fault = TakeFault(gFaults.digitalOut)) Raise(fault);
    // There is only port 0, and it holds one byte.
    if (channel != 0 || value < 0 || value > 255) Raise(Dt::kErrBadArgument);
    if (DtBackend* backend = gBackend.load()) backend->WriteDigitalPort(unsigned(value));
}

// The gain is ignored.
int32_t DtAcq32::GetSingleValue(int channel, double) {
    lastError_ = 0;
    if (!BoardSelected()) return 0;  // an instance without a board (demo mode) reads 0
    NeedConfigured(Dt::kDigitalIn);
    if (const int fault = TakeFault(gFaults.digitalIn)) Raise(fault);
    if (channel != 0) Raise(Dt::kErrBadArgument);
    DtBackend* backend = gBackend.load();
    // Only the low 8 bits of the port are kept.
    return backend ? int32_t(backend->ReadDigitalPort() & 0xFF) : 0;
}

// ---- Buffer-memory library ----

int olDmAllocBuffer(unsigned, unsigned samples, HBUF* handle) {
    // Always 2-byte raw samples.
    return olDmCallocBuffer(0, 0, samples, 2, handle);
}

int olDmCallocBuffer(unsigned, unsigned, unsigned samples, unsigned sampleSize, HBUF* handle) {
    // The fault is consumed before the arguments are checked.
    if (const int fault = TakeFault(gFaults.allocBuffer)) return fault;
    // Allows 1 to 2^24 samples, each of 2 or 4 bytes.
    if (!handle || samples == 0 || samples > 1u << 24 || (sampleSize != 2 && sampleSize != 4))
        return Dt::kErrBadArgument;
    Buffer b;
    b.samples = int(samples);
    b.sampleSize = int(sampleSize);
    if (sampleSize == 2)
        b.raw.assign(samples, 0);
    else
        b.volts.assign(samples, 0.0f);
    *handle = gNextHandle++;
    gBuffers[*handle] = std::move(b);
    return 0;
}

// Returns kErrBadHandle when no buffer had that handle.
int olDmFreeBuffer(HBUF handle) { return gBuffers.erase(handle) ? 0 : Dt::kErrBadHandle; }

int olDmBufferSamples(HBUF handle) {
    const auto it = gBuffers.find(handle);
    return it == gBuffers.end() ? 0 : it->second.samples;
}

int olDmCopyChannelFromBuffer(HBUF handle, int position, int channels, float* dest, int* count) {
    const auto it = gBuffers.find(handle);
    if (it == gBuffers.end()) return Dt::kErrBadHandle;
    const Buffer& b = it->second;
    if (!dest || !count || channels < 1 || position < 0 || position >= channels || b.sampleSize != 4)
        return Dt::kErrBadArgument;
    // Copies one sample per frame, up to min(count, samples/channels). With 10 samples, 3
    // channels, position 1 and count 5, it copies volts[1], [4] and [7]; the partial last frame is
    // skipped.
    const int n = std::min(*count, b.samples / channels);
    for (int j = 0; j < n; ++j) dest[j] = b.volts[size_t(j * channels + position)];
    *count = n;
    return 0;
}

int olDmGetErrorString(int code, char* text, int length) {
    return CopyText(Dt::ErrorText(code), text, length);
}

// ---- Signal-processing library ----

int olDspInputToVolts(HBUF raw, HBUF volts, int encoding, float minimum, float maximum, int resolution) {
    if (const int fault = TakeFault(gFaults.inputToVolts)) return fault;
    const auto r = gBuffers.find(raw);
    const auto v = gBuffers.find(volts);
    if (r == gBuffers.end() || v == gBuffers.end()) return Dt::kErrBadHandle;
    // The volts buffer may be larger; only its first raw-sized part is written.
    if (r->second.sampleSize != 2 || v->second.sampleSize != 4 || resolution < 1 || resolution > 16 ||
        v->second.samples < r->second.samples)
        return Dt::kErrBadArgument;
    const double n = std::ldexp(1.0, resolution);
    const double lsb = (double(maximum) - minimum) / n;
    for (int i = 0; i < r->second.samples; ++i) {
        const int c = r->second.raw[size_t(i)];
        // Two's complement raw is read back as int16 and shifted by half scale, so both encodings
        // map to the same counts. At 16 bits and ±10 V, raw 0 gives 32768 counts, which is 0 V.
        const int counts = encoding == Dt::kTwosComplement ? int(int16_t(uint16_t(c))) + int(n / 2) : c;
        v->second.volts[size_t(i)] = static_cast<float>(minimum + counts * lsb);
    }
    return 0;
}

int olDspGetErrorString(int code, char* text, int length) {
    return CopyText(Dt::ErrorText(code), text, length);
}
