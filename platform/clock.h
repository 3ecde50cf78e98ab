#pragma once
#include <QDateTime>
#include <functional>

// The one source of time for the program: the seconds of the day and the date
// for what is shown and written, a monotonic count for every wait and deadline,
// and DoEvents for letting window events in during a wait.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since midnight with fractions; falls back to 0 at midnight.
    virtual double SecondsOfDay() const = 0;
    virtual QDateTime Now() const = 0;
    // Milliseconds on a clock that never goes back and never wraps; on the real clock it
    // counts the time the machine was suspended too.
    virtual qint64 MonotonicMs() const = 0;
    // Lets pending events run; on the virtual clock it also moves time on.
    virtual void DoEvents() = 0;
    // Lets events run until the monotonic count reaches untilMs: the real clock sleeps in
    // the event loop until the next event or the time is due, the virtual one moves on
    // step by step through DoEvents.
    virtual void DoEventsUntil(qint64 untilMs) {
        while (MonotonicMs() < untilMs) DoEvents();
    }
    // Lets a little time pass without letting any event in, for the waits that must
    // not run other handlers: the real clock sleeps, the virtual one moves on a step.
    virtual void PassTime() = 0;
    // Program seconds a wall second: above 1 only on the sped-up simulated instrument.
    virtual int Speed() const { return 1; }
    // Milliseconds of wall time on a count that never goes back and counts a suspend of the
    // machine: the monotonic count, but on a clock that runs faster than the wall.
    virtual qint64 WallMs() const { return MonotonicMs(); }
};

// The clock the program uses; the real one unless a test or the simulator set another.
Clock& AppClock();
void SetClock(Clock* c);  // nullptr restores the real clock

class RealClock : public Clock {
  public:
    double SecondsOfDay() const override;
    QDateTime Now() const override;
    qint64 MonotonicMs() const override;
    void DoEvents() override;
    void DoEventsUntil(qint64 untilMs) override;
    void PassTime() override;
};

// The real clock run `speed` times faster (the simulated instrument's --speed): the date
// and time start at the wall clock's and then pass `speed` seconds a wall second; every
// wait and deadline counts on it. Wall time comes from a monotonic source in whole
// milliseconds, the machine's time since boot unless a test gives its own; the program's milliseconds
// are whole wall milliseconds times the speed, so a wait's pass sees time move as
// seldom as on the real clock.
class ScaledClock : public Clock {
  public:
    using WallSource = std::function<qint64()>;
    explicit ScaledClock(int speed, WallSource wallMs = {},
                         const QDateTime& start = QDateTime::currentDateTime());
    double SecondsOfDay() const override;
    QDateTime Now() const override;
    qint64 MonotonicMs() const override;
    void DoEvents() override { real_.DoEvents(); }
    void DoEventsUntil(qint64 untilMs) override;
    void PassTime() override;
    int Speed() const override { return speed_; }
    qint64 WallMs() const override { return wallMs_() - wallStartMs_; }

  private:
    RealClock real_;
    int speed_;
    WallSource wallMs_;
    qint64 wallStartMs_;
    QDateTime start_;
};

// Time moves only when told to. Each DoEvents advances it by the step (10 ms by
// default) and runs the listeners, so a simulated plant steps along with it and a
// fifteen-minute wait runs in well under a second.
class VirtualClock : public Clock {
  public:
    explicit VirtualClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)));
    double SecondsOfDay() const override;
    QDateTime Now() const override;
    qint64 MonotonicMs() const override { return elapsedMs_; }
    void DoEvents() override;
    void PassTime() override { Advance(stepMs_); }

    void Advance(qint64 ms);
    void SetStepMs(qint64 ms) { stepMs_ = ms; }
    void SetNow(const QDateTime& t);
    // Called with the milliseconds advanced, after time has moved.
    void AddListener(std::function<void(qint64)> onAdvance) { listeners_.push_back(std::move(onAdvance)); }
    int DoEventsCalls() const { return doEventsCalls_; }

  private:
    QDateTime start_;
    qint64 elapsedMs_ = 0;
    qint64 stepMs_ = 10;
    int doEventsCalls_ = 0;
    std::vector<std::function<void(qint64)>> listeners_;
};

// The end of a wait on a device (a reply, a scan): passed once the clock has counted the
// stated time. On a clock that runs faster than the wall (the sped-up simulated
// instrument) it also waits for the stated time on the wall, up to kWallFloorMs: a
// simulated device answers from a thread of its own, which a loaded machine may hold
// back for a moment, and a moment is a long time at 60 times the speed. On the real
// clock the stated time is wall time already.
class Deadline {
  public:
    static constexpr qint64 kWallFloorMs = 2000;
    explicit Deadline(qint64 ms, const Clock& clock = AppClock());
    bool Passed() const;

  private:
    const Clock& clock_;
    qint64 endMs_;
    qint64 wallEndMs_;
};

// Sets a clock for the lifetime of the guard (tests).
class ScopedClock {
  public:
    explicit ScopedClock(Clock* c) { SetClock(c); }
    ~ScopedClock() { SetClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};
