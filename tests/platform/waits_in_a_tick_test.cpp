// A wait inside a tick lets in no click and no key: the real clock asks the event loop to keep
// the operator's input events for later, so nothing the operator does runs in the middle of a
// test step; outside a tick every event is let in. Each wait runs on a thread of its own whose
// event dispatcher records what it is asked to process.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/tick_mark.h"

namespace {

// Records the flags of the first pass (into what outlives it: the thread deletes its dispatcher
// as it ends) and ends the wait's own event loop at once, as an event loop with nothing to
// deliver would once its time is up.
class RecordingDispatcher : public QAbstractEventDispatcher {
  public:
    explicit RecordingDispatcher(std::optional<QEventLoop::ProcessEventsFlags>& asked) : asked_(asked) {}

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override {
        if (!asked_) asked_ = flags;
        if (flags.testFlag(QEventLoop::EventLoopExec)) QThread::currentThread()->exit(1);
        return false;
    }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return true; }
    bool unregisterTimers(QObject*) override { return true; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return 0; }
    void wakeUp() override {}
    void interrupt() override {}

  private:
    std::optional<QEventLoop::ProcessEventsFlags>& asked_;
};

// What the wait asked of the event loop, run on a thread of its own, inside a tick or not.
QEventLoop::ProcessEventsFlags FlagsOf(const std::function<void(Clock&)>& wait, bool inTick) {
    std::optional<QEventLoop::ProcessEventsFlags> asked;
    auto* dispatcher = new RecordingDispatcher(asked);
    std::unique_ptr<QThread> thread(QThread::create([&wait, inTick] {
        RealClock clock;
        std::optional<TickMark> tick;
        if (inTick) tick.emplace();
        wait(clock);
    }));
    thread->setEventDispatcher(dispatcher);
    thread->start();
    thread->wait();
    EXPECT_TRUE(asked) << "the wait let no event in";
    return asked.value_or(QEventLoop::AllEvents);
}

struct WaitCase {
    const char* name;
    std::function<void(Clock&)> wait;
};

const WaitCase kWaits[] = {
    {"OnePass", [](Clock& clock) { clock.DoEvents(); }},
    {"UntilATime", [](Clock& clock) { clock.DoEventsUntil(clock.MonotonicMs() + 5); }},
};

class WaitsInATick : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitsInATick, LetInNoOperatorInputButEverythingElse) {
    EXPECT_TRUE(FlagsOf(GetParam().wait, true).testFlag(QEventLoop::ExcludeUserInputEvents));
    EXPECT_FALSE(FlagsOf(GetParam().wait, false).testFlag(QEventLoop::ExcludeUserInputEvents));
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitsInATick, testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
