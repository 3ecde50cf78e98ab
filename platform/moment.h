#pragma once
// A moment on the program's clock and on the wall, and a place where the main thread sets
// one that another thread (the heater watch) reads: no lock, and a reader never gets the
// halves of two different moments.
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/clock.h"

struct Moment {
    int64_t programMs;  // the clock's monotonic count
    int64_t wallMs;     // Clock::WallMs: the wall on a sped-up clock, the count itself otherwise
};

inline Moment MomentNow() {
    const Clock& clock = AppClock();
    return {clock.MonotonicMs(), clock.WallMs()};
}

// Written by one thread only; read by any.
class SharedMoment {
  public:
    void Set(std::optional<Moment> moment) {
        writes_.fetch_add(1);  // odd: a write under way
        set_.store(moment.has_value());
        if (moment) {
            programMs_.store(moment->programMs);
            wallMs_.store(moment->wallMs);
        }
        writes_.fetch_add(1);
    }
    std::optional<Moment> Get() const {
        for (;;) {
            const uint32_t before = writes_.load();
            const bool set = set_.load();
            const Moment moment{programMs_.load(), wallMs_.load()};
            if (before % 2 == 0 && writes_.load() == before)
                return set ? std::optional<Moment>(moment) : std::nullopt;
        }
    }

  private:
    std::atomic<uint32_t> writes_{0};
    std::atomic<bool> set_{false};
    std::atomic<int64_t> programMs_{0};
    std::atomic<int64_t> wallMs_{0};
};
