#pragma once
// The one-second tick of acquisition, the main window's Timer1Sec: while it is on,
// each tick runs modDasCalls::ReadCycle. StartADReads switches it on (restarting its
// count) and StopADReads off. The window only forwards its control to it, so a run
// without a window ticks the same way.
//
// On a sped-up clock the interval is program time: the timer waits the wall time to the
// next whole interval on the clock, so the program still counts one interval a tick.
#include "instrument/daq/tick_pacer.h"

class QTimer;

class AcquisitionTimer {
  public:
    static constexpr int kDefaultIntervalMs = 1000;

    AcquisitionTimer() = default;
    ~AcquisitionTimer();
    AcquisitionTimer(const AcquisitionTimer&) = delete;
    AcquisitionTimer& operator=(const AcquisitionTimer&) = delete;

    // On restarts the count. Without an application object there is no event loop to
    // fire it; the state is kept all the same.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }
    void SetInterval(int ms);
    int Interval() const { return intervalMs_; }

    // What the timer runs: the read cycle, except in demo mode and inside a running
    // tick (a tick's waits let events in, this timer's among them).
    void Tick();
    bool InTick() const { return inTick_; }

  private:
    void Apply();
    void Timeout();

    QTimer* timer_ = nullptr;  // made at the first start, on the thread that starts it
    TickPacer pacer_;
    bool paced_ = false;  // started on a sped-up clock
    bool enabled_ = false;
    bool inTick_ = false;
    int intervalMs_ = kDefaultIntervalMs;
};

// The program's one acquisition timer.
AcquisitionTimer& TheAcquisitionTimer();
