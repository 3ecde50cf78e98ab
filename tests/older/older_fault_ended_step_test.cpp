// The older program's heater step ended by a fault on the simulated model-9201 instrument,
// each way a fault can end one: when the operator is told, the heater is safe and the step
// over; nothing drives the heater afterwards; and the calibration goes on as after the
// step's own end, so the next press of either step switches the power stage on and drives
// the heater, with no message but its own prompt, watched as any step is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "sim/stock_calibration.h"
#include "tests/older/older_heater_step_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/over_temperature_faults.h"

namespace {

using namespace HeaterSteps;

struct EndingFault {
    const char* name;
    std::function<void()> inject;  // while the step drives the heater
    QString message;
    int style;
    QString title;
    std::function<void()> clear;
    bool currentStepOnly = false;  // the hi-limit is watched in the current step
    // Met after the operator's entry and press, before the step has taken them up.
    bool atEntry = false;
    bool stepsOwnTitle = false;  // told under the title of the step it ends
};
void PrintTo(const EndingFault& f, std::ostream* os) { *os << f.name; }

const std::vector<EndingFault>& EndingFaults() {
    static const std::vector<EndingFault> faults = {
        // The port refuses one write: the status lamp's blink meets it.
        {"Port",
         [] {
             Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, 1};
         },
         "Error in SetDoutLine: " + Dt::ErrorText(Dt::kErrNotConfigured), Vb::vbOKOnly, QString(),
         [] { Dt::TheFaults() = Dt::Faults(); }},
        // The module stops filling buffers.
        {"Acquisition", [] { Sim::TheSimulatedDtModule().InjectErrorEvent(Dt::kOverrun); },
         "ADC overrun error, acquisition stopped", Vb::vbExclamation, "Error", [] {}},
        {"AcquisitionAtEntry", [] { Sim::TheSimulatedDtModule().InjectErrorEvent(Dt::kOverrun); },
         "ADC overrun error, acquisition stopped", Vb::vbExclamation, "Error", [] {}, false, true},
        {"HiLimit", [] { TripHiLimit(true); }, kHiLimitText, Vb::vbExclamation, kHiLimitTitle,
         [] { TripHiLimit(false); }, true},
        // The heater current reads 5 A high: the step ends at its first sighting.
        {"HeaterCurrentReadsHigh",
         [] {
             Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, 5});
         },
         kAbnormalReadingsText, Vb::vbOKOnly, QString(),
         [] { Sim::TheInstrument().SetHeaterSenseErrors({}); }, false, false, true},
        // The core's mean passes the model's limit while either step heats.
        {"CoreOverItsLimit", [] { OverTemperature::CoreReads(2 * OverTemperature::CoreLimit()); },
         kOverTempText, Vb::vbExclamation, kOverTempTitle, &OverTemperature::Heal},
    };
    return faults;
}

using Case = std::tuple<EndingFault, Step, Step>;  // the fault, the step it ends, the next step

std::vector<Case> Cases() {
    return HeaterSteps::Cases<EndingFault>(EndingFaults(), [](const EndingFault& f, Step ended) {
        return ended == Step::Current || !f.currentStepOnly;
    });
}

class OlderFaultEndedStep : public OlderHeaterStepRig<>, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        OlderHeaterStepRig::SetUp();
        if (HasFatalFailure()) return;
        // What the heater does from the fault's message on, as the program's time runs.
        instrument_.clock.AddListener([this](qint64) {
            if (!watching_) return;
            stageSinceTold_ = stageSinceTold_ || Sim::TheInstrument().Now().stageOn;
            driveSinceTold_ = std::max(driveSinceTold_, std::fabs(Sim::TheInstrument().Now().analogOut[0]));
        });
    }
    void TearDown() override {
        watching_ = false;
        Dt::TheFaults() = Dt::Faults();
        OlderHeaterStepRig::TearDown();
    }

    struct AtMessage {
        bool stageOn;
        double drive;
        short calibState;
    };
    static AtMessage Now() {
        return {Sim::TheInstrument().Now().stageOn, Sim::TheInstrument().Now().analogOut[0], gCalibState};
    }
    bool watching_ = false;
    bool stageSinceTold_ = false;
    double driveSinceTold_ = 0;
};

TEST_P(OlderFaultEndedStep, TheNextPressHeatsAsAfterTheStepsOwnEnd) {
    const auto& [fault, ended, next] = GetParam();
    ASSERT_NO_FATAL_FAILURE(HeatIn(ended));
    ASSERT_TRUE(prompt_.AllAnswered());

    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [this, &atMessages](const SeenPrompt& p) {
        if (p.kind != ExpectedPrompt::Message) return;
        atMessages.push_back(Now());
        watching_ = true;
    };
    prompt_.ExpectMsgBox(fault.message, Vb::vbOK, fault.style,
                         fault.stepsOwnTitle ? Title(ended) : fault.title);
    if (fault.atEntry) {
        const auto now = Sim::TheInstrument().Now();
        view_.SetText(MeterEntry(Button(ended)),
                      QString::number(ended == Step::Voltage ? now.heaterVolts : now.heaterAmps, 'f', 3));
        window_.Calibration().SonicClickCalBtn_Click(Button(ended));
        ASSERT_EQ(gCalibState, ended == Step::Voltage ? -1 : -2);
    }
    fault.inject();
    ASSERT_TRUE(RunUntil([this] { return prompt_.AllAnswered(); }, 20));
    fault.clear();
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
    EXPECT_EQ(atMessages[0].calibState, 10);

    // Nothing drives the heater once the fault has ended the step, and the calibration's
    // controls are there for the next step.
    RunUntil([] { return false; }, 3);
    watching_ = false;
    EXPECT_FALSE(stageSinceTold_);
    EXPECT_LT(driveSinceTold_, 0.001);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(view_.Enabled(CalButton(Button(next))));
    EXPECT_TRUE(view_.Enabled(MeterEntry(Button(next))));

    // The next press heats at once, with nothing said but its prompt, and goes on heating.
    ExpectThePressHeatsUntoldAndGoesOn(next, 4);
    EXPECT_GT(Sim::TheInstrument().Now().heaterAmps, 1.0);
    EXPECT_EQ(end_.calls, 0);

    // The current step is watched by the hi-limit as after the step's own end.
    if (next != Step::Current) return;
    ExpectHiLimitToldWithTheHeaterSafe(
        prompt_, atMessages,
        [this](const std::function<bool()>& done, int seconds) { RunUntil(done, seconds); });
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return HeaterSteps::CaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(Faults, OlderFaultEndedStep, testing::ValuesIn(Cases()), CaseName);

}  // namespace
