#pragma once
// An abort ends its tick's road, checked alike in both programs' rigs: whatever ends a running
// test (the over-temperature guard, a board fault), nothing in the same tick restarts it,
// moves it to another state, ends its bake or drives the heater. The operator is told once,
// with the heater safe and the test over; then for half a minute of the ready state the ticks
// go on, nothing heats, no further message comes (the scripted prompts fail on one) and the
// test log records no state change but to the ready state.
//
// Whatever ends a test in the tick it finishes in, its averaging complete (an over-temperature,
// a board fault, the safe state's own write refused), ends it the same way, and its measurement
// is kept: saved with the heater's safe state attempted first, before the operator is told. The
// kept measurement is the averaging's: its data string holds the readings and the estimates
// (heat loss, interface term, chiller set point) the averaging ended with, not the readings of
// the tick that ended it.
//
// The road class (a rig) provides: prompt_, chiller_, StageOn(), HeaterDrive(),
// TestLogLines(), Ticking() (the acquisition still ticks), SavedResults() (the results the
// finishes have saved), LastDataString() (the data string of the last result saved) and
// RunUntilDone(done, seconds) (lets the program run until done() holds between two ticks or the
// seconds have passed).
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

#include "core/system_file.h"
#include "core/utils.h"
#include "platform/vb_format.h"
#include "sequencer/convergence.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"

template <class Road>
struct AbortCase {
    const char* name;
    std::function<void(Road&)> reach;      // up to the tick before the fault
    std::function<void()> fault;           // in place for the next tick
    QString message;                       // the one message
    std::function<void()> heal = nullptr;  // run while the message waits (nothing lasts)
    bool bake = false;                     // the abort ends a PCM bake
    bool kept = false;                     // the finished measurement is saved
    bool stageHeld = false;  // the safe state cannot switch the stage off: the message asks for it
    std::function<void(Road&)> afterwards = nullptr;  // checks of what the abort left
};

// The test in final averaging, converged within the chosen accuracy's limit (1: high;
// anything else: standard) and at its window's end: the next tick would end the averaging.
inline bool FinalAveragingEndsNextTick() {
    const float limit = gEquilibLimit[Vb::RoundHalfEven(SysParamNum(kSp_AccuracyOption)) == 1 ? 1 : 0];
    return gTestState == 4 && modControl::AveragingWindowEnded() &&
           Convergence::AllWithin(gConvergenceHistory, limit);
}

// The data string's values as the final averaging left them: the heater's power, volts and amps,
// the three thermocouples, then the estimates (heat loss, interface term, chiller set point).
inline std::vector<double> AveragingDataString() {
    return {gPowerReadings[6],    gVIReadings[1][5], gVIReadings[2][5],        gReadings[1][5],
            gReadings[2][5],      gReadings[3][5],   modUtils::HeatLossTerm(), modControl::InterfaceRTerm(),
            double(gChillerSetPt)};
}

// A saved data string holds those values, as written (the last digit shown half up or down).
inline void ExpectTheDataString(const QString& line, const std::vector<double>& values) {
    static constexpr double kHalfDigit[] = {0.05, 0.005, 0.005, 0.05, 0.05, 0.05, 0.005, 0.0005, 0.5};
    const QStringList fields = line.split(',');
    ASSERT_EQ(fields.size(), qsizetype(values.size())) << "the data string " << line.toStdString();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(fields[qsizetype(i)].trimmed().toDouble(), values[i], kHalfDigit[i] + 1e-6)
            << "field " << i + 1 << " of " << line.toStdString();
}

template <class Road>
void PrintTo(const AbortCase<Road>& c, std::ostream* os) {
    *os << c.name;
}

template <class Road>
class AbortInATickTest : public Road, public testing::WithParamInterface<AbortCase<Road>> {
  protected:
    void CheckTheAbortEndsTheTestForGood() {
        const AbortCase<Road>& c = this->GetParam();
        c.reach(*this);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->prompt_.AllAnswered());
        ASSERT_NE(gTestState, -2);

        struct AtMessage {
            bool stageOn;
            double drive;
            short state;
            qsizetype logLines;  // the test log's lines, the message's own the last
        };
        std::vector<AtMessage> told;
        this->prompt_.onPrompt = [this, &told, &c](const auto&) {
            told.push_back({this->StageOn(), this->HeaterDrive(), gTestState, this->TestLogLines().size()});
            if (c.heal) c.heal();
        };
        this->prompt_.ExpectMsgBox(c.message);
        const int savedBefore = this->SavedResults();
        const std::vector<double> averaging = AveragingDataString();
        c.fault();
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, 600);
        ASSERT_TRUE(this->prompt_.AllAnswered()) << "the fault never met";
        ASSERT_EQ(told.size(), 1u);
        if (c.stageHeld) {
            EXPECT_TRUE(this->prompt_.Seen().back().text.contains("switch the Conduvant off now!"));
        } else {
            EXPECT_FALSE(told[0].stageOn);
        }
        EXPECT_LT(std::fabs(told[0].drive), 0.001);
        EXPECT_EQ(told[0].state, -2);
        if (c.bake) {
            EXPECT_FALSE(this->chiller_.Now().on) << "the bake's end switched the chiller on";
        }
        EXPECT_EQ(this->SavedResults() - savedBefore, c.kept ? 1 : 0)
            << (c.kept ? "the finished measurement is lost" : "an aborted test saved a result");
        if (c.kept && this->SavedResults() > savedBefore)
            ExpectTheDataString(this->LastDataString(), averaging);
        if (c.afterwards) c.afterwards(*this);

        std::set<short> states;
        bool heated = false;
        this->RunUntilDone(
            [&] {
                states.insert(gTestState);
                heated = heated || this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
                return false;
            },
            30);
        EXPECT_EQ(states, std::set<short>{-2});
        EXPECT_FALSE(heated);
        EXPECT_TRUE(this->Ticking()) << "the ticks go on";
        for (const QString& line :
             this->TestLogLines().mid(told[0].logLines).filter("Teststate changed from"))
            EXPECT_TRUE(line.contains("to -2")) << line.toStdString();
    }
};
