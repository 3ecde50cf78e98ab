// A heater step on the simulated instrument while the core reads hot: over the model line's
// limit (on the core's four-reading mean) the step ends in the tick the mean passes it, with
// the heater safe when the operator is told, told once, nothing heating afterwards, the end
// kept in the error log, and the next press after the core has cooled heats again. Under
// the line's limit the step heats on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/over_temperature_faults.h"

namespace {

using namespace HeaterSteps;

struct Case {
    bool secondModel;
    Step step;
    double celsius;  // what the core reads from the middle of the step on
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.celsius; }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (double celsius : {120.0, 150.0, 300.0}) {
        // The first line's voltage step reads the voltage at one press, without heating.
        cases.push_back({false, Step::Current, celsius});
        for (Step step : {Step::Voltage, Step::Current}) cases.push_back({true, step, celsius});
    }
    return cases;
}

class HeaterStepOverTemperature : public HeaterStepRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override { SetUpOn(GetParam().secondModel); }
    void TearDown() override {
        OverTemperature::Heal();
        HeaterStepRig::TearDown();
    }
    static bool Heating() { return StageOn() && HeaterDrive() > 0.1; }
    static bool CoreOverItsLimit() { return gReadings[1][2] > OverTemperature::CoreLimit(); }
};

TEST_P(HeaterStepOverTemperature, EndsTheStepAtOnceOverTheLimitAndHeatsOnUnderIt) {
    const Case& c = GetParam();
    EnterTab();
    Tick();
    Press(c.step);
    ASSERT_LE(TickUntil(&HeaterStepOverTemperature::Heating, 4), 3) << "the step drives the heater";
    Tick();
    ASSERT_TRUE(prompt_.AllAnswered());
    const bool over = c.celsius > OverTemperature::CoreLimit();
    if (over) prompt_.ExpectMsgBox(kOverTempText, Vb::vbOK, Vb::vbExclamation, kOverTempTitle);

    OverTemperature::CoreReads(c.celsius);
    for (int tick = 0; tick < 8 && told_.empty(); ++tick) {
        Tick();
        if (!told_.empty()) break;
        EXPECT_FALSE(CoreOverItsLimit()) << "tick " << tick << ": the step heats on over the limit";
        EXPECT_TRUE(Heating()) << "tick " << tick;
    }
    if (!over) {
        EXPECT_TRUE(told_.empty());
        EXPECT_TRUE(Heating());
        EXPECT_NE(gCalibState, 10);
        return;
    }
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(told_[0].stageOn);
    EXPECT_LT(std::fabs(told_[0].drive), 0.001);
    EXPECT_EQ(told_[0].calibState, 10);
    EXPECT_TRUE(QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt")).contains(kOverTempText));

    // The core stays hot: told once, nothing heats, and the calibration's controls are back.
    for (int tick = 0; tick < 4; ++tick) Tick();
    EXPECT_EQ(told_.size(), 1u);
    EXPECT_FALSE(heatedSinceTold_);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(Acquiring());
    EXPECT_TRUE(view_.Enabled(CalButton(Button(c.step))));

    // Cooled, the next press heats with nothing said but its prompt.
    OverTemperature::Heal();
    for (int tick = 0; tick < 4; ++tick) Tick();
    ASSERT_FALSE(CoreOverItsLimit());
    Press(c.step);
    EXPECT_LE(TickUntil(&HeaterStepOverTemperature::Heating, 4), 3);
    Tick();
    EXPECT_TRUE(Heating());
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(told_.size(), 1u);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.secondModel ? "SecondLine" : "FirstLine") + Name(c.step) + "StepAt" +
           std::to_string(int(c.celsius));
}

INSTANTIATE_TEST_SUITE_P(CoreReadings, HeaterStepOverTemperature, testing::ValuesIn(Cases()), CaseName);

}  // namespace
