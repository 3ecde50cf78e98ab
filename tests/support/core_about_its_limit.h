#pragma once
// A core about its limit in the ready state, checked alike in both programs' rigs: a core
// whose readings hover a few tenths of a kelvin above and below its limit is one event,
// told once however long it hovers, a single reading dipping well below it now and then;
// so is one that cools a little and comes back. One that cools well below its limit and
// comes back over it is a new event, told again.
// Each message is the test's abort (one "Ongoing Test Terminated" record), and nothing
// heats throughout. So is a core that steps up to hover about its limit in a test: the
// computed heater temperature's abort and the core's mean that follows are one event.
//
// A core over its limit while a test waits for the head to cool ends the test there, as
// in any other state: told once, with the heater safe and the wait window gone, and
// nothing heats afterwards. So it does in the first minutes of a baseline test, which heats
// before its state may move on.
//
// A core over its limit while a repeating test waits for its next loop is told as the test's
// abort, and the series ends with it: no loop starts by itself afterwards. So it ends when the
// core is over its limit in the tick a loop finishes in: that loop's measurement is kept, and
// the main window shows the series over, as after a single test: the file controls and the tabs
// open, Start open and Stop greyed, and no loop on the display.
//
// The road class (a rig) provides: prompt_, StageOn(), HeaterDrive(), TestLogLines(),
// ReachState(state) (a test started, up to its first tick in state), StartABaselineTest(),
// StartARepeatingTest() and RunUntilDone(done, seconds) (lets the program run until done() holds between two
// ticks or the seconds have passed); for a loop's finishing tick also SavedResults() (the results
// the finishes have saved), with the main window's own logic installed.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/main_window_controls.h"
#include "platform/clock.h"
#include "platform/vb_format.h"
#include "tests/support/over_temperature_faults.h"

namespace OverTemperature {

// The core reads about its limit, a step of a fixed pattern each second of the program's
// clock, from 0.1 to 0.6 K above or below it, from the pattern's firstStep on: its
// four-reading mean crosses the limit both ways every few seconds, and single readings
// fall below it more often still. With a dip, one reading in ten reads that far off the
// limit instead of 0.6 K below it.
inline void CoreHoversAboutItsLimit(int firstStep = 0, std::optional<double> dip = std::nullopt) {
    static constexpr double kOffsets[] = {0.4, 0.6, 0.1, 0.3, -0.2, -0.6, -0.1, -0.5, 0.2, -0.4};
    const double limit = CoreLimit();
    const qint64 start = AppClock().MonotonicMs() / 1000 - firstStep;
    Sim::TheInstrument().SetTcSource(1, [limit, start, dip] {
        const qint64 step = AppClock().MonotonicMs() / 1000 - start;
        return std::optional<double>(limit + (dip && step % 10 == 5 ? *dip : kOffsets[step % 10]));
    });
}

// The core reads steadily this far from its limit (negative: below).
inline void CoreReadsOffItsLimit(double kelvin) { CoreReads(CoreLimit() + kelvin); }

struct CorePhase {
    const char* what;
    std::optional<double> steadyOffLimit;  // the core's steady reading off its limit; none: hovering
    int seconds;
    int toldBy;  // the messages told by the phase's end, since the first phase began
    std::optional<double> dip = std::nullopt;  // while hovering, one reading in ten this far off the limit
};

inline const CorePhase kCorePhases[] = {
    {"hovering about its limit for five minutes", std::nullopt, 300, 1},
    {"a little below its limit, within the margin", -1.5, 20, 1},
    {"hovering again: the same event", std::nullopt, 60, 1},
    {"hovering, one reading in ten 5 K below its limit: the same event", std::nullopt, 60, 1, -5},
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
    int TjRecords() const {
        return int(this->TestLogLines().filter("Computed Tj is above max limit").size());
    }

    void CheckEachEventIsToldOnce() {
        ASSERT_EQ(gTestState, -2);
        const int terminatedBefore = Terminated();
        bool heated = false;
        for (const CorePhase& phase : kCorePhases) {
            SCOPED_TRACE(phase.what);
            if (phase.steadyOffLimit)
                CoreReadsOffItsLimit(*phase.steadyOffLimit);
            else
                CoreHoversAboutItsLimit(0, phase.dip);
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

    // In the equilibrium search the core steps up to hover about its limit: the computed
    // heater temperature passes its limit at once, the next readings fall below the core's
    // limit while its mean still lags far below, and then the mean passes the limit. One
    // event: one message, one abort record and one Tj record, and nothing heats after it.
    void CheckATjAbortAndTheCoreAfterItAreOneEvent() {
        this->ReachState(3);
        if (this->HasFatalFailure()) return;
        ASSERT_GT(HeaterR() * gPowerReadings[2] + CoreLimit() - 0.6, TjLimit()) << "too little power";
        const int terminatedBefore = Terminated();
        const int tjBefore = TjRecords();
        this->prompt_.ExpectMsgBox("Error: Computed Tj temperature exceeds maximum limit!", Vb::vbOK,
                                   Vb::vbExclamation, "Critical Overtemp Error!");
        CoreHoversAboutItsLimit(3);  // 0.3 K over, then below
        bool heatedAfter = false;
        this->RunUntilDone(
            [this, &heatedAfter] {
                heatedAfter = heatedAfter ||
                              (Told() > 0 && (this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001));
                return false;
            },
            60);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told";
        EXPECT_EQ(Told(), 1);
        EXPECT_EQ(Terminated() - terminatedBefore, 1) << "the test log's abort records";
        EXPECT_EQ(TjRecords() - tjBefore, 1);
        EXPECT_EQ(gTestState, -2);
        EXPECT_FALSE(heatedAfter);
    }

    // The core steps far over its limit (over the heater's too) as a baseline test's heating
    // begins: told at once, not only once the test may move on after two minutes.
    void CheckABaselinesFirstMinutesWatchTheCore() {
        this->StartABaselineTest();
        this->RunUntilDone([] { return gTestState == 2; }, 600);
        ASSERT_EQ(gTestState, 2);
        ASSERT_TRUE(this->prompt_.AllAnswered());
        bool stageOnAtMessage = true;
        this->prompt_.onPrompt = [this, &stageOnAtMessage](const SeenPrompt&) {
            stageOnAtMessage = this->StageOn();
        };
        this->prompt_.ExpectMsgBox("Test has been aborted!", Vb::vbOK, Vb::vbExclamation,
                                   "Critical Overtemp Error!");
        CoreReadsOffItsLimit(50);
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, 2);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told at once";
        EXPECT_FALSE(stageOnAtMessage);
        EXPECT_EQ(gTestState, -2);
    }
};

template <class Road>
class FaultBetweenLoopsTest : public CoreAboutItsLimitTest<Road> {
  protected:
    // The first loop of a repeating test has finished and the next is due in fifteen
    // minutes when the fault comes (by default the core over its limit): told once, and for
    // the next twenty minutes the stage stays off, nothing drives the heater and no loop
    // starts.
    void CheckTheSeriesEnds(
        const std::function<void()>& fault = [] { CoreReadsOffItsLimit(5); },
        const QString& message = QStringLiteral("Test has been aborted!")) {
        this->StartARepeatingTest();
        this->RunUntilDone([] { return gTestState == -2 && gNextLoopTime > 0; }, 3 * 3600);
        ASSERT_GT(gNextLoopTime, 0) << "the first loop never finished";
        ASSERT_EQ(gTestState, -2);
        ASSERT_TRUE(this->prompt_.AllAnswered());
        this->prompt_.ExpectMsgBox(message);
        const size_t toldBefore = this->prompt_.Seen().size();
        fault();
        ExpectTheSeriesOver(toldBefore);
    }

    // The first loop's finishing tick meets the core far over its limit, which is back below
    // it by the time the operator has read the message.
    void CheckAKeptMeasurementEndsTheSeries() {
        this->StartARepeatingTest();
        this->RunUntilDone([] { return gTestState == 5; }, 3 * 3600);
        ASSERT_EQ(gTestState, 5) << "the first loop never finished its averaging";
        ASSERT_TRUE(this->prompt_.AllAnswered());
        MainWindowServices& window = frmMainSvc();
        ASSERT_FALSE(window.Enabled(MainCtl::DataFileCombo)) << "the loop runs with the file controls open";
        ASSERT_TRUE(window.Text(TestStatusCaption(false)).startsWith("Loop #1")) << "the loop is not shown";
        this->prompt_.onPrompt = [](const SeenPrompt&) { Heal(); };
        this->prompt_.ExpectMsgBox("Test has been aborted!");
        const size_t toldBefore = this->prompt_.Seen().size();
        const int savedBefore = this->SavedResults();
        CoreReads(160);
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, 2);
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "not told in the finishing tick";
        EXPECT_EQ(this->SavedResults() - savedBefore, 1) << "the finished measurement is lost";
        ExpectTheSeriesOver(toldBefore);
        for (MainCtl c :
             {MainCtl::DataFolderCombo, MainCtl::DataFileCombo, MainCtl::BaseLineCombo, MainCtl::Comment})
            EXPECT_TRUE(window.Enabled(c)) << qPrintable(CtlName(c));
        for (int tab = kTabTest; tab <= kTabSetup; ++tab)
            EXPECT_TRUE(window.TabEnabled(tab)) << "tab " << tab;
        EXPECT_TRUE(window.Enabled(MainCtl::SonicClickStartBtn));
        EXPECT_FALSE(window.Enabled(MainCtl::SonicClickStopTestBtn));
        const QString shown = window.Text(TestStatusCaption(false));
        EXPECT_FALSE(shown.contains("Loop")) << shown.toStdString();
    }

  private:
    // Told once since toldBefore; for the next twenty minutes the stage stays off, nothing
    // drives the heater and no loop starts.
    void ExpectTheSeriesOver(size_t toldBefore) {
        int heatedTicks = 0;
        std::set<short> states;
        this->RunUntilDone(
            [this, &heatedTicks, &states] {
                heatedTicks += this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
                states.insert(gTestState);
                return false;
            },
            20 * 60);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told";
        EXPECT_EQ(this->prompt_.Seen().size() - toldBefore, 1u);
        EXPECT_EQ(heatedTicks, 0);
        EXPECT_EQ(states, std::set<short>{-2}) << "a loop started";
        EXPECT_EQ(gLoopCount, 0) << "the series goes on";
    }
};

// How far over its limit the core reads while the test waits for the head, and the
// message's first line: on the first model line a core 50 K over its limit (100 °C) is
// also over the heater's (145 °C), the power being nil.
struct HeadWaitCase {
    const char* name;
    double overLimit;
    QString firstLine;
};
inline void PrintTo(const HeadWaitCase& c, std::ostream* os) { *os << c.name; }
inline std::string HeadWaitCaseName(const testing::TestParamInfo<HeadWaitCase>& info) {
    return info.param.name;
}

inline const HeadWaitCase kHeadWaitCases[] = {
    {"HalfAKelvinOver", 0.5, QStringLiteral("Error: Core temperature exceeds maximum limit!")},
    {"FiveKelvinOver", 5, QStringLiteral("Error: Core temperature exceeds maximum limit!")},
    {"FiftyKelvinOver", 50, QStringLiteral("Error: Computed Tj temperature exceeds maximum limit!")},
};

template <class Road>
class CoreOverItsLimitInTheHeadWaitTest : public CoreAboutItsLimitTest<Road>,
                                          public testing::WithParamInterface<HeadWaitCase> {
  protected:
    void CheckTheTestEndsTold() {
        const HeadWaitCase& c = this->GetParam();
        // Warm enough for the head wait, below the margin under the limit.
        CoreReadsOffItsLimit(-5);
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->ReachState(0);
        if (this->HasFatalFailure()) return;
        this->RunUntilDone([] { return gbResistWaitVisible; }, 5);
        ASSERT_TRUE(gbResistWaitVisible) << "the test waits for the head";
        ASSERT_EQ(gTestState, 0);
        ASSERT_TRUE(this->prompt_.AllAnswered());
        const int terminatedBefore = this->Terminated();

        struct AtMessage {
            bool stageOn;
            double drive;
            short state;
            bool waitWindow;
        };
        std::vector<AtMessage> told;
        this->prompt_.onPrompt = [this, &told](const SeenPrompt& p) {
            if (p.kind == ExpectedPrompt::Message)
                told.push_back({this->StageOn(), this->HeaterDrive(), gTestState, gbResistWaitVisible});
        };
        this->prompt_.ExpectMsgBox(c.firstLine + "\r\nTest has been aborted!", Vb::vbOK, Vb::vbExclamation,
                                   "Critical Overtemp Error!");
        CoreReadsOffItsLimit(c.overLimit);
        int heatedTicks = 0;
        this->RunUntilDone(
            [this, &told, &heatedTicks] {
                heatedTicks += !told.empty() && (this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001);
                return false;
            },
            120);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_FALSE(told[0].stageOn);
        EXPECT_LT(std::fabs(told[0].drive), 0.001);
        EXPECT_EQ(told[0].state, -2);
        EXPECT_FALSE(told[0].waitWindow) << "the wait window outlived the test";
        EXPECT_EQ(heatedTicks, 0);
        EXPECT_EQ(gTestState, -2);
        EXPECT_EQ(this->Terminated() - terminatedBefore, 1) << "the test log's abort records";
        EXPECT_EQ(this->TestLogLines().filter("Test has been aborted!").size(), 1);
    }
};

}  // namespace OverTemperature
