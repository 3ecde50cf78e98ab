// A heater step whose heater readings turn abnormal once it heats, on the simulated
// instrument: the heater current reading 2 to 5 A high (20 A: high at rest as well). The
// step ends in the tick that first sees them, with the heater safe when the operator is
// told, under the step's own title, and one error-log record; nothing heats afterwards.
// Pressed again with the readings still off, the step is told once more the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using namespace HeaterSteps;

struct Case {
    const char* name;
    bool secondModel;
    Step step;
    double ampsHigh;  // how far the heater current reads above the true current
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The first line's voltage step reads the voltage at one press, without heating.
const Case kCases[] = {
    {"FirstLineCurrentStep2AHigh", false, Step::Current, 2},
    {"FirstLineCurrentStep5AHigh", false, Step::Current, 5},
    {"SecondLineVoltageStep5AHigh", true, Step::Voltage, 5},
    {"SecondLineCurrentStep5AHigh", true, Step::Current, 5},
    {"SecondLineVoltageStep20AHigh", true, Step::Voltage, 20},
    {"SecondLineCurrentStep20AHigh", true, Step::Current, 20},
};

class AbnormalReadingsWhileHeating : public HeaterStepRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override { SetUpOn(GetParam().secondModel); }
    void TearDown() override {
        Sim::TheInstrument().SetHeaterSenseErrors({});
        HeaterStepRig::TearDown();
    }
    // The step drives the heater and waits for the meter's reading.
    static bool HeatedAndWaiting() {
        return StageOn() && HeaterDrive() > 0.1 && (gCalibState == 1 || gCalWork.ILevel == -1);
    }
    static int Records() {
        return int(QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt"))
                       .split("\r\n")
                       .filter(kAbnormalReadingsText)
                       .size());
    }
};

TEST_P(AbnormalReadingsWhileHeating, EndTheStepToldUnderItsTitle) {
    const Case& c = GetParam();
    EnterTab();
    Tick();
    Press(c.step);
    ASSERT_LE(TickUntil(&AbnormalReadingsWhileHeating::HeatedAndWaiting, 6), 5) << "the step heats";
    ASSERT_TRUE(prompt_.AllAnswered());

    Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, c.ampsHigh});
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press == 1 ? "while heating" : "pressed again");
        if (press == 2) Press(c.step);
        prompt_.ExpectMsgBox(kAbnormalReadingsText, Vb::vbOK, Vb::vbOKOnly, Title(c.step));
        TickUntil([this] { return !told_.empty(); }, 4);
        ASSERT_EQ(told_.size(), 1u);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_FALSE(told_[0].stageOn);
        EXPECT_LT(std::fabs(told_[0].drive), 0.001);
        EXPECT_EQ(told_[0].calibState, 10);
        EXPECT_EQ(Records(), press);

        for (int tick = 0; tick < 4; ++tick) Tick();
        EXPECT_EQ(told_.size(), 1u) << "told again";
        EXPECT_FALSE(heatedSinceTold_);
        EXPECT_EQ(gCalibState, 10);
        EXPECT_TRUE(Acquiring());
        EXPECT_TRUE(view_.Enabled(CalButton(Button(c.step))));
        told_.clear();
        heatedSinceTold_ = false;
    }
}

INSTANTIATE_TEST_SUITE_P(HeaterCurrent, AbnormalReadingsWhileHeating, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
