// A fault ends the current step while the power stage's hold line refuses its writes: the
// switch-off on the way out fails. The step ends once: the operator is told the heater could
// not be switched off with the drive at 0 V and the calibration already back at rest, then
// the fault itself; nothing more is told and nothing drives the heater afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/over_temperature_faults.h"

namespace {

using namespace HeaterSteps;

struct EndingFault {
    const char* name;
    std::function<void()> inject;
    QString message;
    QString title;
    std::function<void()> clear;
};
void PrintTo(const EndingFault& f, std::ostream* os) { *os << f.name; }

const EndingFault kFaults[] = {
    {"HiLimit", [] { TripHiLimit(true); }, kHiLimitText, kHiLimitTitle, [] { TripHiLimit(false); }},
    {"CoreOverItsLimit", [] { OverTemperature::CoreReads(2 * OverTemperature::CoreLimit()); }, kOverTempText,
     kOverTempTitle, &OverTemperature::Heal},
};

class StepEndMeetingARefusingOutput : public CalibrationRig, public testing::WithParamInterface<EndingFault> {
  protected:
    void TearDown() override {
        GetParam().clear();
        CalibrationRig::TearDown();
    }
    ScopedCbwFaults faults_;
};

TEST_P(StepEndMeetingARefusingOutput, TheStepEndsOnceAndTheOperatorIsWarned) {
    const EndingFault& fault = GetParam();
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(1);
    for (int tick = 0; tick < 3; ++tick) Tick();
    ASSERT_TRUE(StageOn()) << "the step drives the heater";

    struct AtMessage {
        double drive;
        short calibState;
        short testState;
    };
    std::vector<AtMessage> atMessages;
    prompt_.onPrompt = [&atMessages](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Message) atMessages.push_back({HeaterDrive(), gCalibState, gTestState});
    };
    prompt_.ExpectMsgBox("The heater could not be switched off: switch the Conduvant off now!");
    prompt_.ExpectMsgBox(fault.message, Vb::vbOK, Vb::vbExclamation, fault.title);
    CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, 4);
    fault.inject();
    TickUntil([this] { return prompt_.AllAnswered(); }, 6);
    ASSERT_TRUE(prompt_.AllAnswered());
    for (int tick = 0; tick < 3; ++tick) Tick();
    ASSERT_EQ(atMessages.size(), 2u);
    for (const AtMessage& m : atMessages) {
        EXPECT_LT(std::fabs(m.drive), 0.001);
        EXPECT_EQ(m.calibState, 10);
        EXPECT_EQ(m.testState, 0) << "the calibration is not yet back at rest";
    }
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_EQ(gTestState, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, StepEndMeetingARefusingOutput, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<EndingFault>& info) { return info.param.name; });

}  // namespace
