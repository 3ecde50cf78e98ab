#include "instrument/daq/acquisition_timer.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/globals.h"
#include "instrument/daq/das_calls.h"
#include "platform/clock.h"
#include "platform/global_state.h"

AcquisitionTimer::~AcquisitionTimer() { delete timer_; }

void AcquisitionTimer::SetEnabled(bool on) {
    enabled_ = on;
    Apply();
}

void AcquisitionTimer::SetInterval(int ms) {
    intervalMs_ = ms < 0 ? 0 : ms;
    Apply();
}

void AcquisitionTimer::Apply() {
    if (!timer_) {
        if (!enabled_ || !QCoreApplication::instance()) return;
        timer_ = new QTimer;
        QObject::connect(timer_, &QTimer::timeout, [this] { Timeout(); });
    }
    if (!enabled_) {
        timer_->stop();
        return;
    }
    // start() restarts the count, as switching the timer on again does.
    const Clock& clock = AppClock();
    paced_ = clock.Speed() > 1;
    timer_->setSingleShot(paced_);
    timer_->setTimerType(paced_ ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_->start(paced_ ? pacer_.Start(clock.MonotonicMs(), intervalMs_, clock.Speed()) : intervalMs_);
}

void AcquisitionTimer::Timeout() {
    // The next tick is set before this one runs, so a long tick does not move the ones after it.
    if (paced_) timer_->start(pacer_.Next(AppClock().MonotonicMs()));
    Tick();
}

void AcquisitionTimer::Tick() {
    if (inTick_ || gbDemoMode) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(inTick_);
    modDasCalls::ReadCycle();
}

AcquisitionTimer& TheAcquisitionTimer() {
    // Never destroyed: its timer must not outlive the application object's event loop
    // in a destructor that runs after it.
    static AcquisitionTimer* timer = new AcquisitionTimer;
    return *timer;
}

namespace {
// The timer starts off, at its default interval.
void ResetAcquisitionTimer() {
    TheAcquisitionTimer().SetEnabled(false);
    TheAcquisitionTimer().SetInterval(AcquisitionTimer::kDefaultIntervalMs);
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetAcquisitionTimer);
}  // namespace
