// The one gate of whatever switches the heater on or starts work: each reason refuses before
// anything is done, the operator told why (the quiet ones as the heater stage always refused them),
// and with none the start goes on. The power stage itself passes it: refused, its lines stay off.
#include "sequencer/start_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "instrument/pressure/contact_pressure.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "sequencer/heater_power.h"
#include "tests/sequencer/heater_rig.h"

namespace {

using modUtils::AskedBy;
using modUtils::Starting;

constexpr Starting kEveryStart[] = {Starting::Test,
                                    Starting::NextLoop,
                                    Starting::CalibrationMode,
                                    Starting::HeaterStep,
                                    Starting::ThermocoupleStep,
                                    Starting::GaugeZeroing,
                                    Starting::GaugeTable,
                                    Starting::RegulatorCalibration,
                                    Starting::ChillerTest,
                                    Starting::HeaterStage};

struct Reason {
    const char* name;
    std::function<void()> holds;  // makes the reason hold
    const char* told;             // what the refusal says
    const char* before;           // a message the operator reads first (the abort's own); nullptr: none
};

// The gate's reasons on the program's globals alone; each case starts from their start values.
class StartGate : public testing::Test {
  protected:
    void TearDown() override { owner_.reset(); }
    std::unique_ptr<modUtils::InstrumentOwner> owner_;
};
using StartGateOnTheBoards = HeaterRig;

TEST_F(StartGate, EachReasonRefusesEveryStartAndSaysWhy) {
    const std::vector<Reason> reasons = {
        {"the end has begun", [] { MarkEndBegun(); }, "the program is ending", nullptr},
        {"an abort's message waits",
         [] {
             const TickMark tick;
             AbortMsgBoxAfterTick("The program was held up", Vb::vbExclamation, "Heater Watch Abort");
         },
         "Read the message and answer it first", "The program was held up"},
        {"a window owns the instrument",
         [this] { owner_ = std::make_unique<modUtils::InstrumentOwner>("Press Regulator Calibration"); },
         "the Press Regulator Calibration window is open", nullptr},
    };
    for (const Reason& reason : reasons) {
        for (const Starting what : kEveryStart) {
            SCOPED_TRACE(std::string(reason.name) + ", start " + std::to_string(int(what)));
            ResetAllGlobals();
            owner_.reset();
            ScriptedPrompt prompt;
            reason.holds();
            EXPECT_TRUE(modUtils::StartRefusal(what, AskedBy::Program).contains(reason.told));
            if (reason.before) prompt.ExpectMsgBox(reason.before);
            prompt.ExpectMsgBox(reason.told, Vb::vbOK, Vb::vbExclamation, "Not Started");
            EXPECT_FALSE(modUtils::MayStart(what, AskedBy::Operator));
            RunPostedCalls();  // the event loop shows what waits, in its order
            EXPECT_TRUE(prompt.AllAnswered());
        }
    }
}

TEST_F(StartGate, WithNoReasonEveryStartGoesOn) {
    gTestState = -2;
    ScriptedPrompt prompt;
    for (const Starting what : kEveryStart) {
        SCOPED_TRACE(int(what));
        EXPECT_TRUE(modUtils::StartRefusal(what, AskedBy::Operator).isEmpty());
        EXPECT_TRUE(modUtils::MayStart(what, AskedBy::Program));
    }
}

// Which starts a reason of one kind of start holds back, and whether the operator is told.
TEST_F(StartGate, ReasonsOfOneKindOfStart) {
    struct Case {
        const char* name;
        std::function<void()> holds;
        Starting what;
        bool refused;
        const char* told;  // nullptr: refused (or let through) without a word
    };
    const std::vector<Case> cases = {
        {"regulator calibration while a test runs", [] { gTestState = 3; }, Starting::RegulatorCalibration,
         true, "cannot start while a test or a calibration runs"},
        {"regulator calibration in calibration", [] { gbCalib = true; }, Starting::RegulatorCalibration, true,
         "cannot start while a test or a calibration runs"},
        {"regulator calibration while a series waits for its next loop", [] { gLoopCount = 2; },
         Starting::RegulatorCalibration, true, "cannot start while a test or a calibration runs"},
        {"chiller test utility while a test runs", [] { gTestState = 3; }, Starting::ChillerTest, true,
         "The chiller test utility cannot start while a test or a calibration runs"},
        {"the next loop while its Stop question waits", [] { gbTermDialogShown = true; }, Starting::NextLoop,
         true, nullptr},
        {"a test while the Stop question waits", [] { gbTermDialogShown = true; }, Starting::Test, false,
         nullptr},
        {"the stage while a test is being ended", [] { gbTerminatePending = true; }, Starting::HeaterStage,
         true, nullptr},
        {"the stage in demo mode", [] { gbDemoMode = true; }, Starting::HeaterStage, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAllGlobals();
        ScriptedPrompt prompt;
        c.holds();
        if (c.told) prompt.ExpectMsgBox(c.told, Vb::vbOK, Vb::vbExclamation, "Not Started");
        EXPECT_EQ(modUtils::MayStart(c.what, AskedBy::Program), !c.refused);
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_EQ(prompt.Seen().size(), c.told ? 1u : 0u);
    }
}

// A window that owns the instrument refuses every change of an output. A control's own repeat (a key
// held on it) is refused without a word; the operator's press is told once its input has been
// handled, never from inside the control's press (whose release the message would take, leaving
// an up-down stepping on its own), and told once.
TEST_F(StartGate, AnOwnerWindowRefusesEveryOutputChangeToldOnceItsInputHasReturned) {
    const QString what = QStringLiteral("The contact pressure");
    ScriptedPrompt prompt;
    EXPECT_TRUE(modUtils::MayChangeOutputs(what, AskedBy::Operator));
    EXPECT_TRUE(modUtils::MayChangeOutputs(what, AskedBy::Program));
    owner_ = std::make_unique<modUtils::InstrumentOwner>("Press Regulator Calibration");
    EXPECT_FALSE(modUtils::MayChangeOutputs(what, AskedBy::Program)) << "a held key's repeat changed it";
    EXPECT_FALSE(modUtils::MayChangeOutputs(what, AskedBy::Operator));
    EXPECT_TRUE(prompt.Seen().empty()) << "told inside the input that asked";
    prompt.ExpectMsgBox(
        "The contact pressure was not changed: the Press Regulator Calibration window is open and controls "
        "the instrument.",
        Vb::vbOK, Vb::vbExclamation, "Not Changed");
    RunPostedCalls();
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(prompt.Seen().size(), 1u);
}

// The power stage passes the gate first: refused, not one of its lines moves and it reads off.
TEST_F(StartGateOnTheBoards, TheHeaterStageStaysOffWhileAnAbortsMessageWaits) {
    gTestState = -1;
    {
        const TickMark tick;
        AbortMsgBoxAfterTick("The program was held up", Vb::vbExclamation, "Heater Watch Abort");
    }
    ForgetChanges();
    EXPECT_FALSE(modUtils::HeaterPowerOnOff(true));
    EXPECT_TRUE(Changes().empty());
    EXPECT_FALSE(Level(Sim::kStageA));
    EXPECT_FALSE(Level(Sim::kStageB));
    EXPECT_FALSE(gbHeaterPower);
    // The abort's message first, then why the heater stayed off.
    operatorPrompt.ExpectMsgBox("The program was held up");
    operatorPrompt.ExpectMsgBox("Read the message and answer it first", Vb::vbOK, Vb::vbExclamation,
                                "Not Started");
    RunPostedCalls();
    EXPECT_TRUE(operatorPrompt.AllAnswered());
}

// The switch-on waits with events let in, between its relay steps and once the stage is recorded
// on. A board fault met in such a wait (a tick's, its message kept for after the tick; or met
// outside a tick, its message shown and answered within the wait) makes the heater safe; the gate
// is asked again after the wait, and the heater's safe state looked at, so the stage is neither
// left on nor recorded on, and the drive stays held; the operator reads the fault's message.
TEST_F(StartGateOnTheBoards, ABoardFaultInAWaitOfTheSwitchOnLeavesTheStageOff) {
    struct Case {
        const char* name;
        std::function<bool()> waitsNow;  // the wait the fault comes in
        bool inATick = true;             // else its message is answered before the wait returns
    };
    const Case cases[] = {
        {"AfterTheFirstRelayStep", [] { return Level(Sim::kStageA); }},
        {"AfterTheStageIsRecordedOn", [] { return gbHeaterPower; }},
        {"AnsweredAfterTheFirstRelayStep", [] { return Level(Sim::kStageA); }, false},
        {"AnsweredAfterTheStageIsRecordedOn", [] { return gbHeaterPower; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modUtils::HeaterPowerOnOff(false);
        gTestState = -1;
        ScriptedPrompt prompt;
        const auto faulted = std::make_shared<bool>(false);
        if (!c.inATick) prompt.ExpectMsgBox("the board stopped");
        clock.AddListener([faulted, waitsNow = c.waitsNow, inATick = c.inATick](qint64) {
            if (*faulted || !waitsNow()) return;
            *faulted = true;
            std::optional<TickMark> tick;
            if (inATick) tick.emplace();
            modDasCalls::ReportBoardFaultAfterTick("Error in cbGetStatus, GetSampleData: the board stopped");
        });
        EXPECT_FALSE(modUtils::HeaterPowerOnOff(true));
        EXPECT_TRUE(*faulted) << "no such wait";
        EXPECT_FALSE(Level(Sim::kStageA));
        EXPECT_FALSE(Level(Sim::kStageB));
        EXPECT_FALSE(gbHeaterPower) << "the stage is recorded on";
        EXPECT_TRUE(modUtils::HeaterDriveHeld()) << "the drive was released";
        if (c.inATick) prompt.ExpectMsgBox("the board stopped");
        RunPostedCalls();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(Level(Sim::kStageB));
        *faulted = true;  // its listener stays with the clock
    }
}

}  // namespace
