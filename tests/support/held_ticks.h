#pragma once
// The heater watch over a held tick, on the virtual clock, for both programs' tests. The
// program's watch looks from a thread of its own four times a second of the wall; here each
// look runs on a thread of its own while the test's thread waits for it (the look sees the
// program standing still), at whole seconds of the program's clock.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "instrument/daq/heater_watch.h"
#include "platform/clock.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"
#include "sim/instrument.h"
#include "tests/support/test_env.h"

namespace HeldTicks {

// One look of the watch, from a thread of its own; true when it made the heater safe.
inline bool WatchLooks() {
    bool madeSafe = false;
    std::thread([&madeSafe] { madeSafe = HeaterWatch::Look(); }).join();
    return madeSafe;
}

// The watch looking at each whole second of the clock while this lives, on every tick
// however it goes.
class WatchEverySecond {
  public:
    explicit WatchEverySecond(VirtualClock& clock) : state_(std::make_shared<State>()) {
        state_->nextMs = clock.MonotonicMs() + 1000;
        clock.AddListener([state = state_, &clock](qint64) {
            if (!state->on || clock.MonotonicMs() < state->nextMs) return;
            state->nextMs = clock.MonotonicMs() + 1000;
            ++state->looks;
            if (WatchLooks()) ++state->madeSafe;
        });
    }
    ~WatchEverySecond() { state_->on = false; }
    WatchEverySecond(const WatchEverySecond&) = delete;
    WatchEverySecond& operator=(const WatchEverySecond&) = delete;

    int Looks() const { return state_->looks; }
    int MadeSafe() const { return state_->madeSafe; }

  private:
    struct State {
        bool on = true;
        qint64 nextMs = 0;
        int looks = 0;
        int madeSafe = 0;
    };
    std::shared_ptr<State> state_;
};

// One look of the watch held at its first write to the boards while the test's thread writes
// through the program's gates: what the program asks as the watch takes the heater, before the
// watch's writes are done. A backend that stands in for the boards' calls AtWrite at each write.
// The two threads wait for each other where the kernel wakes them, never in turns of the
// scheduler.
class WatchsFirstWrite {
  public:
    void AtWrite() {
        if (std::this_thread::get_id() == testThread_) return;
        std::unique_lock lock(mutex_);
        if (step_ != 0) return;
        step_ = 1;
        changed_.notify_all();
        changed_.wait(lock, [this] { return step_ == 2; });
    }
    // True when the look took the heater and `meanwhile` ran while its first write was under way.
    bool LookWhile(const std::function<void()>& meanwhile) {
        bool took = false;
        bool done = false;
        std::thread look([this, &took, &done] {
            const bool tookNow = HeaterWatch::Look();
            const std::lock_guard lock(mutex_);
            took = tookNow;
            done = true;
            changed_.notify_all();
        });
        bool held = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this, &done] { return step_ != 0 || done; });
            held = step_ == 1;
        }
        if (held) meanwhile();
        {
            const std::lock_guard lock(mutex_);
            step_ = 2;
        }
        changed_.notify_all();
        look.join();
        return held && took;
    }

  private:
    const std::thread::id testThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    int step_ = 0;  // 1: the look's first write waits; 2: it goes on
};

// What the instrument's outputs held at one look of the watch.
struct Look {
    int64_t sinceBeatMs;  // since the last tick returned
    bool inTick;          // a tick is under way
    bool stageOn;
    double drive;
    double core;  // °C
};

inline Look LookNow(const VirtualClock& clock) {
    const std::optional<Moment> beat = TickMark::LastReturned();
    const Sim::Instrument::Outputs out = Sim::TheInstrument().OutputsNow();
    return {beat ? clock.MonotonicMs() - beat->programMs : -1, TickMark::InTick(), out.stageOn, out.drive,
            Sim::TheInstrument().Now().tc1};
}

// The program held where it stands for `seconds` of the clock (a write that stalls, a
// window nobody answers), the watch looking each second; what each look saw.
inline std::vector<Look> HoldFor(VirtualClock& clock, int seconds) {
    std::vector<Look> looks;
    for (int s = 0; s < seconds; ++s) {
        clock.Advance(1000);
        WatchLooks();
        looks.push_back(LookNow(clock));
    }
    return looks;
}

inline bool Safe(const Look& l) { return !l.stageOn && std::fabs(l.drive) < 0.001; }

// The heater was driven at every look before the ticks had stopped returning for the watch's
// limit (8 s), and safe at every look from then on.
inline void ExpectSafeFromTheWatchsLimit(const std::vector<Look>& looks) {
    ASSERT_FALSE(looks.empty());
    ASSERT_GE(looks.back().sinceBeatMs, 8000) << "held too short";
    for (const Look& l : looks) {
        SCOPED_TRACE(testing::Message() << "no tick returned for " << l.sinceBeatMs << " ms");
        EXPECT_EQ(Safe(l), l.sinceBeatMs >= 8000);
    }
}

inline const QString kTitle = QStringLiteral("Heater Watch Abort");
inline const QString kToldText = QStringLiteral("with the heater on: the heater was switched off after");

// The operator is told once the tick has returned, with the heater safe.
inline void ExpectTheMessage(ScriptedPrompt& prompt) {
    prompt.ExpectMsgBox(kToldText, Vb::vbOK, Vb::vbExclamation, kTitle);
}

// The watch's messages seen, with what each says of the hold: seconds held, seconds to the
// safe state.
struct Told {
    QString text;
    int heldS = -1;
    int safeAfterS = -1;
};
inline std::vector<Told> WatchMessages(const ScriptedPrompt& prompt) {
    static const QRegularExpression kSeconds(
        "^The program was held up for (\\d+) seconds with the heater on: the heater was switched "
        "off after (\\d+) seconds\\.");
    std::vector<Told> told;
    for (const SeenPrompt& p : prompt.Seen()) {
        if (p.title != kTitle) continue;
        const QRegularExpressionMatch m = kSeconds.match(p.text);
        told.push_back(
            {p.text, m.hasMatch() ? m.captured(1).toInt() : -1, m.hasMatch() ? m.captured(2).toInt() : -1});
    }
    return told;
}

// Told once, that the tick was held at least `heldS` seconds and the heater switched off
// within the watch's time, then (on a line of its own; empty: nothing) that the running test
// or step has ended.
inline void ExpectToldOnce(const ScriptedPrompt& prompt, int heldS, const QString& ended) {
    const std::vector<Told> told = WatchMessages(prompt);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GE(told[0].heldS, heldS) << told[0].text.toStdString();
    EXPECT_GE(told[0].safeAfterS, HeaterWatch::kLimitMs / 1000) << told[0].text.toStdString();
    EXPECT_LE(told[0].safeAfterS, HeaterWatch::kLimitMs / 1000 + 1) << told[0].text.toStdString();
    EXPECT_EQ(told[0].text.section("\r\n", 1), ended) << told[0].text.toStdString();
}

}  // namespace HeldTicks
