#pragma once
// Real time run three times faster, so the serial protocols' waits pass quickly; safe to
// read from the simulated devices' threads.
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/clock.h"

class FastClock : public Clock {
  public:
    FastClock() { timer_.start(); }
    double SecondsOfDay() const override { return std::fmod(MonotonicMs() / 1000.0 + 9 * 3600.0, 86400.0); }
    QDateTime Now() const override {
        return QDateTime(QDate(2026, 1, 5), QTime(9, 0)).addMSecs(MonotonicMs());
    }
    qint64 MonotonicMs() const override { return timer_.elapsed() * 3; }
    // The wall itself: as on the sped-up clock, a device's wait lasts at least its floor of real
    // time, so the simulated devices' threads answer in time on a busy machine too.
    qint64 WallMs() const override { return timer_.elapsed(); }
    void DoEvents() override {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void PassTime() override { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

  private:
    QElapsedTimer timer_;
};
