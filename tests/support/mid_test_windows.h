#pragma once
// The windows a test meets while it heats, as both programs' tables check them. One that tells
// of something while the test goes on heating (a batch's step change included) waits outside the
// ticks (a window asked for inside a tick that drives the heater fails the test, ScriptedPrompt):
// when it shows the test goes on, and while it waits the ticks go on, so a core that then goes
// over its limit ends the test at once with the heater safe. Any other shows with the heater
// safe and the test ended.
//
// The road class (a rig) provides: prompt_, PressStart(), StageOn() and RunUntilDone(done,
// seconds) (lets the program run until done() holds between two ticks or the seconds have
// passed); what a program's own windows need of it, its table's rows ask of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/over_temperature_faults.h"
#include "tests/support/test_env.h"

namespace MidTestWindows {

enum class Then { GoesOn, Ended };

struct Expected {
    ExpectedPrompt::Kind kind;
    QString text;  // a message's text contains it; a form is named so
    int style = 0;
    QString title = {};
};

constexpr int kError = Vb::vbCritical | Vb::vbOKOnly;

inline void Expect(ScriptedPrompt& prompt, const Expected& e) {
    if (e.kind == ExpectedPrompt::Form)
        prompt.ExpectForm(e.text);
    else
        prompt.ExpectMsgBox(e.text, Vb::vbOK, e.style, e.title);
}

inline bool Heated() {
    return Sim::TheInstrument().Now().stageOn && Sim::TheInstrument().Now().analogOut[0] > 0.1;
}

// Watches the first window whose text holds `window`: what the heater and the test do when it
// shows and, for a window the test goes on after, while it waits (`tick` lets a second of the
// program run, the event loop's ticks under the window).
class WindowWatch {
  public:
    WindowWatch(ScriptedPrompt& prompt, const QString& window, Then then, std::function<void()> heal,
                std::function<void()> tick)
        : then_(then) {
        if (then != Then::Ended)
            prompt.ExpectMsgBox(QStringLiteral(" temperature exceeds maximum limit!"), Vb::vbOK,
                                Vb::vbExclamation, QStringLiteral("Critical Overtemp Error!"));
        prompt.onPrompt = [this, window, heal](const SeenPrompt& p) {
            if (at_ || !p.text.contains(window)) return;
            at_ = At{Heated(), gTestState};
            if (heal) heal();
        };
        prompt.whileWaiting = [this, window, tick](const SeenPrompt& p) {
            if (then_ == Then::Ended || ticksWhileWaiting_ >= 0 || !p.text.contains(window)) return;
            // The operator is away: the test goes on, and the core then goes over its limit.
            for (ticksWhileWaiting_ = 0; ticksWhileWaiting_ < 10; ++ticksWhileWaiting_) tick();
            EXPECT_NE(gTestState, -2) << "the test goes on while the window waits";
            OverTemperature::CoreReads(2 * OverTemperature::CoreLimit());
            while (gTestState != -2 && ticksWhileWaiting_ < 20) {
                tick();
                ++ticksWhileWaiting_;
            }
            atOverTemp_ = At{Heated(), gTestState};
        };
    }

    void Check() const {
        ASSERT_TRUE(at_) << "the window never showed";
        if (then_ == Then::GoesOn) {
            EXPECT_NE(at_->state, -2) << "the test goes on while it is told";
            EXPECT_LE(ticksWhileWaiting_, 15) << "the core over its limit is caught at once";
            ASSERT_TRUE(atOverTemp_) << "no tick ran while the window waited";
            EXPECT_EQ(atOverTemp_->state, -2);
            EXPECT_FALSE(atOverTemp_->heated);
        } else {
            EXPECT_FALSE(at_->heated);
            // Between a batch's steps (-1) the heater is safe and the next step not begun.
            EXPECT_TRUE(at_->state == -2 || at_->state == -1) << "the test has ended: " << at_->state;
        }
    }

  private:
    struct At {
        bool heated;
        short state;
    };
    Then then_;
    std::optional<At> at_;
    std::optional<At> atOverTemp_;
    int ticksWhileWaiting_ = -1;
};

// A window the test meets while it heats, on the road's program.
template <class Road>
struct Window {
    const char* name;
    std::function<void(Road&)> choose;  // the test and its set-up, before Start
    std::vector<Expected> atStart;      // the start's own windows, before it heats
    std::function<bool()> faultDue;     // the fault comes once this holds (none: none)
    std::function<void(Road&)> fault;
    std::vector<Expected> windows;  // the window, and those that follow it
    Then then;
    std::function<void()> heal;  // once the window shows
    // Kept behind the window, shown one at a time after it: once the test it went on with has
    // ended.
    std::vector<Expected> behind;
};

template <class Road>
void PrintTo(const Window<Road>& w, std::ostream* os) {
    *os << w.name;
}
template <class Road>
std::string CaseName(const testing::TestParamInfo<Window<Road>>& info) {
    return info.param.name;
}

// The errors both programs meet alike while a test heats.
template <class Road>
std::vector<Window<Road>> ProgramErrors() {
    return {
        // The test log's name taken by a folder from the search on: told once, not at every
        // record, while the test goes on to its end.
        {"TestLogUnwritable",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](Road&) {
             QFile::remove(gsLogPath + "TestLog.txt");
             QDir().mkpath(gsLogPath + "TestLog.txt");
         },
         {{ExpectedPrompt::Message, "Error in TestLog, RecCode=", kError, ""}},
         Then::GoesOn,
         nullptr,
         {}},
        {"GaugeCorrectionTableTooLong",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](Road&) { SysParams[kSp_LDTpts] = 1e12; },
         {{ExpectedPrompt::Message, "Error in LDTdeviation: ", kError, "Error:)"}},
         Then::Ended,
         [] { SysParams[kSp_LDTpts] = 0.0; },
         {}},
        {"HeatLossResistanceZero",
         nullptr,
         {},
         [] { return gTestState == 3; },
         [](Road&) { gConst[17] = 0; },
         {{ExpectedPrompt::Message, "Error in modControl.CalcFinalR: ", kError, ""}},
         Then::Ended,
         [] { ModGlobals::SetModelConstants(); },
         {}},
    };
}

template <class Road>
class WindowsTest : public Road, public testing::WithParamInterface<Window<Road>> {
  protected:
    void SetUp() override {
        Road::SetUp();
        if (this->HasFatalFailure()) return;
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->prompt_.AllowModeless("frmResistWaitForTemp");
    }
    void TearDown() override {
        OverTemperature::Heal();
        Road::TearDown();
    }

    void CheckTheWindowWaitsOutsideTheTicksOrWithTheHeaterSafe() {
        const Window<Road>& w = this->GetParam();
        if (w.choose) w.choose(*this);
        this->PressStart();
        for (const Expected& e : w.atStart) Expect(this->prompt_, e);
        for (const Expected& e : w.windows) Expect(this->prompt_, e);
        const WindowWatch watch(this->prompt_, w.windows[0].text, w.then, w.heal,
                                [this] { this->RunUntilDone([] { return false; }, 1); });
        for (const Expected& e : w.behind) Expect(this->prompt_, e);

        if (w.faultDue) {
            this->RunUntilDone(w.faultDue, 4 * 3600);
            ASSERT_TRUE(w.faultDue());
            w.fault(*this);
        }
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, 4 * 3600);
        ASSERT_TRUE(this->prompt_.AllAnswered());
        watch.Check();
        this->RunUntilDone([] { return false; }, 3);
        EXPECT_FALSE(this->StageOn());
        EXPECT_EQ(gTestState, -2);
    }
};

}  // namespace MidTestWindows
