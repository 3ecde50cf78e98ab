#include "instrument/daq/acquisition_timer.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/globals.h"
#include "instrument/daq/das_calls.h"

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
        QObject::connect(timer_, &QTimer::timeout, [this] { Tick(); });
    }
    timer_->setInterval(intervalMs_);
    // start() restarts the count, as switching the timer on again does.
    enabled_ ? timer_->start() : timer_->stop();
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
