#pragma once
// The heater watch over a held tick, checked alike in both programs' rigs: an operator away ten
// minutes while a window nobody foresaw waits inside a heated tick, the coolant stopped, finds
// the core never over its limit; a heater step whose tick is held has the heater safe within the
// watch's time, and the step ends told once, the reading it asked for no longer asked.
//
// The program held anywhere with the heater driven, not in a tick only: between two ticks (a
// handler, a stalled paint), with the acquisition stopped, or the machine suspended. Each has the
// heater safe once no tick has returned for the watch's limit (the suspend, at the first look
// after it), the test ended and the operator told once, outside the ticks, while the readings
// and the ready state go on under the message.
//
// A road class (a rig) provides: prompt_, chiller_, Clock() (the program's virtual clock) and
// RunUntilDone(done, seconds) (lets the program run until done() holds between two ticks or the
// seconds have passed; whether it held). WatchTest's road also: Heat(state) (a test heating in
// state, some seconds into it), WritesSoFar() and ExpectNoHeaterDrivenFrom(mark) (what the
// program wrote to the instrument's outputs: nothing from the mark on drives the heater),
// kSecondsToAnswer (how long the window's answer may take), HeldBetweenTicks(held) (no tick runs
// while held() runs), and StopAcquisition() / StartAcquisition(). StepTest's road also: Heating(),
// HeatIn(step) (the Calibration tab entered and the step pressed as the operator does, heating
// within the road's time), Press(step), HoldNextTick(hold) (the call every tick makes first,
// held by hold() inside the next tick), kSecondsToTell and kSecondsToHeatAgain.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/main_window.h"
#include "instrument/daq/das_calls.h"
#include "platform/prompt.h"
#include "platform/tick_mark.h"
#include "sequencer/read_set_processing.h"
#include "sim/instrument.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/held_ticks.h"
#include "tests/support/over_temperature_faults.h"

namespace HeldTicks {

enum class Hold { BetweenTicks, AcquisitionStopped, Suspended };

inline const char* Name(Hold h) {
    switch (h) {
        case Hold::BetweenTicks:
            return "BetweenTicks";
        case Hold::AcquisitionStopped:
            return "AcquisitionStopped";
        default:
            return "Suspended";
    }
}

template <class Road>
class WatchTest : public Road {
  protected:
    void CheckAHoldWithTheHeaterDriven(Hold hold) {
        this->Heat(3);
        if (this->HasFatalFailure()) return;
        ExpectTheMessage(this->prompt_);
        std::optional<Look> atMessage;
        struct Under {
            bool ticked = false;
            bool coreFollowed = false;
            short state = 0;
            bool safe = false;
        };
        std::optional<Under> under;
        this->prompt_.onPrompt = [this, &atMessage](const SeenPrompt&) {
            atMessage = LookNow(this->Clock());
        };
        this->prompt_.whileWaiting = [this, &under](const SeenPrompt& p) {
            if (p.title != kTitle) return;
            const int64_t before = TickMark::LastReturned()->programMs;
            const float core = gReadings[1][0];
            this->RunUntilDone([] { return false; }, 5);
            under = Under{TickMark::LastReturned()->programMs != before, gReadings[1][0] != core, gTestState,
                          Safe(LookNow(this->Clock()))};
        };

        std::vector<Look> looks;
        constexpr int kHeldS = 30;
        switch (hold) {
            case Hold::BetweenTicks:
                this->HeldBetweenTicks([this, &looks] { looks = HoldFor(this->Clock(), kHeldS); });
                break;
            case Hold::AcquisitionStopped:
                // A window that stopped the acquisition waits; its answer starts it again.
                this->StopAcquisition();
                for (int s = 0; s < kHeldS; ++s) {
                    this->RunUntilDone([] { return false; }, 1);
                    WatchLooks();
                    looks.push_back(LookNow(this->Clock()));
                }
                this->StartAcquisition();
                break;
            case Hold::Suspended:
                // The machine asleep ten minutes: the watch's thread no more looks than the
                // program runs.
                this->HeldBetweenTicks([this] { this->Clock().Advance(600 * 1000); });
                break;
        }
        if (hold != Hold::Suspended) ExpectSafeFromTheWatchsLimit(looks);
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, 30);
        ASSERT_TRUE(this->prompt_.AllAnswered());
        ASSERT_TRUE(atMessage) << "not told";
        EXPECT_FALSE(atMessage->inTick) << "told inside the tick";
        EXPECT_TRUE(Safe(*atMessage));
        EXPECT_EQ(gTestState, -2);
        const std::vector<Told> told = WatchMessages(this->prompt_);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].text.section("\r\n", 1), "Test has been aborted!");
        if (hold == Hold::Suspended) {
            // Told what it was: the heater left ten minutes, made safe as the machine woke.
            EXPECT_GE(told[0].heldS, 600) << told[0].text.toStdString();
            EXPECT_GE(told[0].safeAfterS, 600) << told[0].text.toStdString();
        } else {
            EXPECT_GE(told[0].heldS, kHeldS) << told[0].text.toStdString();
            EXPECT_GE(told[0].safeAfterS, 8) << told[0].text.toStdString();
            EXPECT_LE(told[0].safeAfterS, 9) << told[0].text.toStdString();
        }
        ASSERT_TRUE(under) << "the message did not wait";
        EXPECT_TRUE(under->ticked) << "no tick ran under the message";
        EXPECT_TRUE(under->coreFollowed) << "the core shown did not follow the head";
        EXPECT_EQ(under->state, -2);
        EXPECT_TRUE(under->safe);
    }

    // What the outputs held as each tick's processing ended, inside the tick; `first` runs
    // as the processing begins.
    void LookAtEachTicksEnd(std::function<void()> first = nullptr) {
        modDasCalls::SetReadSetProcessor([this, first = std::move(first)] {
            if (first) first();
            modUtils::ProcessReadSet(gReadSet);
            atTickEnd_ = LookNow(this->Clock());
        });
    }

    // The chiller's bath reaches the head, or the coolant has stopped.
    void CoolantFlows(bool flows) {
        this->chiller_.SetCoolantSink([flows](double celsius, bool flowing) {
            Sim::TheInstrument().SetCoolantTemp(celsius);
            Sim::TheInstrument().SetCoolantFlowing(flows && flowing);
        });
        Sim::TheInstrument().SetCoolantFlowing(flows);
    }

    void CheckAnOperatorAwayTenMinutesWithTheCoolantStoppedFindsTheCoreWatched() {
        this->Heat(3);
        if (this->HasFatalFailure()) return;
        // A window nobody foresaw, asked inside the next tick with the heater driven, before the
        // state machine and the power loop run.
        this->prompt_.allowHeldHeatedTick = true;
        bool ask = true;
        LookAtEachTicksEnd([&ask] {
            if (std::exchange(ask, false))
                MsgBox(QStringLiteral("Nobody foresaw this window."), Vb::vbOKOnly);
        });
        std::vector<Look> looks;
        size_t writesAtWindow = 0;
        this->prompt_.ExpectMsgBox("Nobody foresaw this window.");
        this->prompt_.onPrompt = [this, &looks, &writesAtWindow](const SeenPrompt& p) {
            if (!p.text.startsWith("Nobody")) return;
            writesAtWindow = this->WritesSoFar();
            // The coolant stops flowing through the head as the window shows.
            CoolantFlows(false);
            looks = HoldFor(this->Clock(), 600);
            // Back at last, the operator starts the coolant again and answers.
            CoolantFlows(true);
        };
        ExpectTheMessage(this->prompt_);
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, Road::kSecondsToAnswer);
        EXPECT_TRUE(this->prompt_.AllAnswered());

        ExpectSafeFromTheWatchsLimit(looks);
        double hottest = 0;
        for (const Look& l : looks) hottest = std::max(hottest, l.core);
        EXPECT_LT(hottest, OverTemperature::CoreLimit()) << "the core went over its limit unwatched";
        // The answer lets the tick go on: the power loop drives nothing.
        ASSERT_TRUE(atTickEnd_);
        EXPECT_TRUE(Safe(*atTickEnd_)) << "the answered window's tick drove the heater again";
        this->ExpectNoHeaterDrivenFrom(writesAtWindow);
        ExpectToldOnce(this->prompt_, 600, "Test has been aborted!");
        EXPECT_EQ(gTestState, -2);
    }

    std::optional<Look> atTickEnd_;
};

template <class Road>
class StepTest : public Road, public testing::WithParamInterface<HeaterSteps::Step> {
  protected:
    void CheckTheHeaterIsSafeWithinTheWatchsTimeAndTheStepEndsToldOnce() {
        const HeaterSteps::Step step = this->GetParam();
        this->HeatIn(step);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->prompt_.AllAnswered());
        ASSERT_TRUE(frmMainSvc().Text(MainCtl::txtMsg).startsWith("Enter measured"))
            << "no reading asked for";

        std::vector<Look> looks;
        this->HoldNextTick([this, &looks] { looks = HoldFor(this->Clock(), 10); });
        ExpectTheMessage(this->prompt_);
        std::optional<Look> atMessage;
        short calibStateAtMessage = 0;
        QString instructionAtMessage;
        this->prompt_.onPrompt = [this, &atMessage, &calibStateAtMessage,
                                  &instructionAtMessage](const SeenPrompt&) {
            atMessage = LookNow(this->Clock());
            calibStateAtMessage = gCalibState;
            instructionAtMessage = frmMainSvc().Text(MainCtl::txtMsg);
        };
        this->RunUntilDone([&looks, this] { return !looks.empty() && this->prompt_.AllAnswered(); },
                           Road::kSecondsToTell);
        ASSERT_FALSE(looks.empty()) << "the tick was not held";
        ExpectSafeFromTheWatchsLimit(looks);
        ASSERT_TRUE(atMessage) << "not told";
        EXPECT_FALSE(atMessage->inTick) << "told inside the tick";
        EXPECT_TRUE(Safe(*atMessage));
        EXPECT_EQ(calibStateAtMessage, 10) << "the step still runs";
        EXPECT_EQ(instructionAtMessage.toStdString(), "") << "the tab still asks for the step's reading";
        ExpectToldOnce(this->prompt_, 10, "The calibration step has been ended.");

        // Nothing heats afterwards, and the next press heats as after the step's own end.
        this->RunUntilDone([] { return false; }, 3);
        EXPECT_TRUE(Safe(LookNow(this->Clock())));
        EXPECT_EQ(gCalibState, 10);
        this->prompt_.onPrompt = nullptr;
        this->Press(step);
        EXPECT_TRUE(this->RunUntilDone(&Road::Heating, Road::kSecondsToHeatAgain));
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_EQ(WatchMessages(this->prompt_).size(), 1u);
    }
};

}  // namespace HeldTicks
