// A heater step ended by a fault on the simulated second-model instrument, each way a fault
// can end one: when the operator is told, the heater is safe and the step over; nothing
// drives the heater afterwards; and the calibration goes on as after the step's own end, so
// the next press of either step switches the power stage on and drives the heater, with no
// message but its own prompt, watched as any step is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/over_temperature_faults.h"

namespace {

constexpr int kDead = DEVNOTRESPONDING;
const QString kDeadText = QStringLiteral("USB device is not responding.");

using namespace HeaterSteps;

// Where the step meets the fault: at its first drive of the heater, between the power
// stage's relay steps as it switches on (the outputs still answering), while it drives the
// heater, or at the operator's entry (the voltage step's second press switches the heater
// off, the current step's drives the next level).
enum class Met { AtSwitchOn, InRelaySteps, WhileDriving, AtEntry };

// A fault of the board's input, met while the stage's first relay is closed and its second
// still open; armed by the case, run by the clock.
bool gFailBetweenRelays = false;
const QString kInputText = QStringLiteral("Error from cbDBitIn, DinLineState");

struct EndingFault {
    const char* name;
    std::function<void()> inject;
    Met met;
    QString message;
    int style = Vb::vbOKOnly;
    QString title = QString();
    std::function<void()> clear = [] {};
    std::optional<Step> only = std::nullopt;  // the one step that meets it
};
void PrintTo(const EndingFault& f, std::ostream* os) { *os << f.name; }

const std::vector<EndingFault>& EndingFaults() {
    static const std::vector<EndingFault> faults = {
        // The drive's write and its three retries fail.
        {"HeaterDrive", [] { CbwFaults::FailNext(CbwCall::AOut, kDead, 4, -1, 0, 0); }, Met::AtSwitchOn,
         "Error in WriteAnalogLine:" + kDeadText},
        {"HeaterDriveAtNextLevel", [] { CbwFaults::FailNext(CbwCall::AOut, kDead, 4, -1, 0, 0); },
         Met::AtEntry, "Error in WriteAnalogLine:" + kDeadText, Vb::vbOKOnly, QString(), [] {},
         Step::Current},
        {"StageHoldLineAtSwitchOff", [] { CbwFaults::FailNext(CbwCall::DBitOut, kDead, 1, -1, 0, 4); },
         Met::AtEntry, "Error from cbDBitOut, SetDoutLine", Vb::vbOKOnly, QString(), [] {}, Step::Voltage},
        {"LampLine", [] { CbwFaults::FailNext(CbwCall::DBitOut, kDead, 1, -1, 0, 5); }, Met::WhileDriving,
         "Error from cbDBitOut, SetDoutLine"},
        {"Acquisition", [] { CbwFaults::FailNext(CbwCall::GetStatus, kDead); }, Met::WhileDriving,
         "Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details"},
        // Met in the tick after the operator's entry, before the step has taken it up.
        {"AcquisitionAtEntry", [] { CbwFaults::FailNext(CbwCall::GetStatus, kDead); }, Met::AtEntry,
         "Error in BackgroundOpClear, cbGetStatus: See ErrorLog for Details"},
        {"InputBetweenRelays", [] { gFailBetweenRelays = true; }, Met::InRelaySteps, kInputText},
        // The hi-limit is watched in the current step.
        {"HiLimit", [] { TripHiLimit(true); }, Met::WhileDriving, kHiLimitText, Vb::vbExclamation,
         kHiLimitTitle, [] { TripHiLimit(false); }, Step::Current},
        // The core's mean passes the model's limit while either step heats.
        {"CoreOverItsLimit", [] { OverTemperature::CoreReads(2 * OverTemperature::CoreLimit()); },
         Met::WhileDriving, kOverTempText, Vb::vbExclamation, kOverTempTitle, &OverTemperature::Heal},
    };
    return faults;
}

using Case = std::tuple<EndingFault, Step, Step>;  // the fault, the step it ends, the next step

std::vector<Case> Cases() {
    return HeaterSteps::Cases<EndingFault>(
        EndingFaults(), [](const EndingFault& f, Step ended) { return !f.only || *f.only == ended; });
}

class FaultEndedStep : public CalibrationRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();
        // What the heater does from the fault's message on, as the program's time runs.
        boards_.clock.AddListener([this](qint64) {
            if (gFailBetweenRelays && Sim::TheInstrument().AuxLineLevel(Sim::kStageA) &&
                !Sim::TheInstrument().AuxLineLevel(Sim::kStageB)) {
                gFailBetweenRelays = false;
                modDasCalls::ReportBoardFault(kInputText);
            }
            if (!watching_) return;
            stageSinceTold_ = stageSinceTold_ || StageOn();
            driveSinceTold_ = std::max(driveSinceTold_, std::fabs(HeaterDrive()));
        });
    }
    void TearDown() override {
        watching_ = false;
        gFailBetweenRelays = false;
        CalibrationRig::TearDown();
    }
    // The operator presses the step's CAL button and cleans the faces; the first ticks.
    void Press(Step step, int ticks) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(Button(step));
        for (int tick = 0; tick < ticks; ++tick) Tick();
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }

    struct AtMessage {
        bool stageOn;
        double drive;
        short calibState;
    };
    bool watching_ = false;
    bool stageSinceTold_ = false;
    double driveSinceTold_ = 0;
    ScopedCbwFaults faults_;
};

TEST_P(FaultEndedStep, TheNextPressHeatsAsAfterTheStepsOwnEnd) {
    const auto& [fault, ended, next] = GetParam();
    EnterTab();
    Tick();
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [this, &atMessages](const SeenPrompt& p) {
        if (p.kind != ExpectedPrompt::Message) return;
        atMessages.push_back({StageOn(), HeaterDrive(), gCalibState});
        watching_ = true;
    };
    if (fault.met == Met::AtSwitchOn || fault.met == Met::InRelaySteps) {
        fault.inject();
        Press(ended, 0);
    } else {
        Press(ended, 3);
        ASSERT_TRUE(Heating()) << "the step drives the heater";
        fault.inject();
    }
    prompt_.ExpectMsgBox(fault.message, Vb::vbOK, fault.style, fault.title);
    if (fault.met == Met::AtEntry) {
        Type(Button(ended), ended == Step::Voltage ? TrueVolts() : TrueAmps());
        Tab().SonicClickCalBtn_Click(Button(ended));
    }
    TickUntil([this] { return prompt_.AllAnswered(); }, 5);
    ASSERT_TRUE(prompt_.AllAnswered());
    // Met between the relays, the switch-on finishes its relay steps before the step ends;
    // nothing drives the heater meanwhile.
    if (fault.met == Met::InRelaySteps) stageSinceTold_ = StageOn();
    EXPECT_TRUE(Acquiring()) << "the ticks stopped with the step";
    fault.clear();
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(atMessages[0].calibState, 10);
    if (fault.met != Met::WhileDriving && fault.met != Met::AtEntry) {
        // Ended before it asked for a reading, the step asks for none.
        EXPECT_FALSE(view_.Text(MainCtl::txtMsg).contains("Enter measured"))
            << view_.Text(MainCtl::txtMsg).toStdString();
    }

    // Nothing drives the heater once the fault has ended the step, and the calibration's
    // controls are there for the next step.
    for (int tick = 0; tick < 3; ++tick) Tick();
    watching_ = false;
    EXPECT_FALSE(stageSinceTold_);
    EXPECT_LT(driveSinceTold_, 0.001);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(Acquiring());
    EXPECT_TRUE(view_.Enabled(CalButton(Button(next))));
    EXPECT_TRUE(view_.Enabled(MeterEntry(Button(next))));

    // The next press heats at once, with nothing said but its prompt, and goes on heating.
    const size_t seen = prompt_.Seen().size();
    Press(next, 0);
    EXPECT_LE(TickUntil(&FaultEndedStep::Heating, 4), 3);
    for (int tick = 0; tick < 4; ++tick) {
        Tick();
        EXPECT_TRUE(Heating()) << "tick " << tick;
    }
    EXPECT_GT(Sim::TheInstrument().Now().heaterAmps, 1.0);
    EXPECT_NE(gCalibState, 10);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), seen + 1) << prompt_.Seen().back().text.toStdString();

    // The current step is watched by the hi-limit as after the step's own end.
    if (next != Step::Current) return;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message) atMessages.push_back({StageOn(), HeaterDrive(), gCalibState});
    };
    ExpectHiLimitToldWithTheHeaterSafe(
        prompt_, atMessages,
        [this](const std::function<bool()>& done, int ticks) { TickUntil(done, ticks); });
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return HeaterSteps::CaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Faults, FaultEndedStep, testing::ValuesIn(Cases()), CaseName);

}  // namespace
