#pragma once
// A core about its limit in the ready state, checked alike in both programs' rigs: a core
// whose readings hover a few tenths of a kelvin above and below its limit is one event,
// told once however long it hovers; so is one that cools a little and comes back. One
// that cools well below its limit and comes back over it is a new event, told again.
// Each message is the test's abort (one "Ongoing Test Terminated" record), and nothing
// heats throughout.
//
// The road class (a rig) provides: prompt_, StageOn(), HeaterDrive(), TestLogLines() and
// RunUntilDone(done, seconds) (lets the program run until done() holds between two ticks
// or the seconds have passed).
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>

#include "platform/clock.h"
#include "platform/vb_format.h"
#include "tests/support/over_temperature_faults.h"

namespace OverTemperature {

// The core reads about its limit, a step of a fixed pattern each second of the program's
// clock, from 0.1 to 0.6 K above or below it: its four-reading mean crosses the limit both
// ways every few seconds, and single readings fall below it more often still.
inline void CoreHoversAboutItsLimit() {
    static constexpr double kOffsets[] = {0.4, 0.6, 0.1, 0.3, -0.2, -0.6, -0.1, -0.5, 0.2, -0.4};
    const double limit = CoreLimit();
    Sim::TheInstrument().SetTcSource(1, [limit] {
        const qint64 second = AppClock().MonotonicMs() / 1000;
        return std::optional<double>(limit + kOffsets[second % 10]);
    });
}

// The core reads steadily this far from its limit (negative: below).
inline void CoreReadsOffItsLimit(double kelvin) { CoreReads(CoreLimit() + kelvin); }

struct CorePhase {
    const char* what;
    std::optional<double> steadyOffLimit;  // the core's steady reading off its limit; none: hovering
    int seconds;
    int toldBy;  // the messages told by the phase's end, since the first phase began
};

inline const CorePhase kCorePhases[] = {
    {"hovering about its limit for five minutes", std::nullopt, 300, 1},
    {"a little below its limit, within the margin", -1.5, 20, 1},
    {"hovering again: the same event", std::nullopt, 60, 1},
    {"cooled well below its limit", -2.5, 20, 1},
    {"back over its limit: a new event", std::nullopt, 60, 2},
};

template <class Road>
class CoreAboutItsLimitTest : public Road {
  protected:
    int Told() const {
        int n = 0;
        for (const SeenPrompt& p : this->prompt_.Seen()) n += p.title == "Critical Overtemp Error!" ? 1 : 0;
        return n;
    }
    int Terminated() const { return int(this->TestLogLines().filter("Ongoing Test Terminated").size()); }

    void CheckEachEventIsToldOnce() {
        ASSERT_EQ(gTestState, -2);
        const int terminatedBefore = Terminated();
        bool heated = false;
        for (const CorePhase& phase : kCorePhases) {
            SCOPED_TRACE(phase.what);
            if (phase.steadyOffLimit)
                CoreReadsOffItsLimit(*phase.steadyOffLimit);
            else
                CoreHoversAboutItsLimit();
            if (phase.toldBy > Told())
                this->prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation,
                                           "Critical Overtemp Error!");
            this->RunUntilDone(
                [this, &heated] {
                    heated = heated || this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
                    return false;
                },
                phase.seconds);
            EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told";
            EXPECT_EQ(Told(), phase.toldBy);
            EXPECT_EQ(Terminated() - terminatedBefore, phase.toldBy) << "the test log's abort records";
            EXPECT_EQ(gTestState, -2);
        }
        EXPECT_FALSE(heated);
    }
};

}  // namespace OverTemperature
