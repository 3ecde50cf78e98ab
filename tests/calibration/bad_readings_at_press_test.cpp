// Readings that keep a heater step from heating when it is pressed, on the simulated
// second-model instrument: a thermocouple over 230 °C or open on any channel, or a heater
// current over the model's limit. Either step ends before anything heats and tells the
// operator why, each under its own title.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <tuple>

#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

using HeaterSteps::Button;
using HeaterSteps::Step;

const QString kInvalidTc =
    QStringLiteral("Invalid thermocouple readings!  Check mating of top-cover connector");

// Replaces the channel's source with one fixed reading; TearDown puts each channel back to
// nullptr.
void TcReads(int channel, double celsius) {
    Sim::TheInstrument().SetTcSource(channel, [celsius] { return std::optional<double>(celsius); });
}
// A fresh Faults each call, so only this channel is dead and the other fault settings go back to
// their defaults.
void TcOpen(int channel) {
    Sim::Faults f;
    f.deadTc = channel;
    Sim::TheInstrument().SetFaults(f);
}

struct BadReading {
    const char* name;
    std::function<void()> inject;
    QString message;
};
void PrintTo(const BadReading& r, std::ostream* os) { *os << r.name; }

// Every thermocouple case expects the same text whichever channel is bad; the current case uses
// the text shared with the heater-step cases.
const BadReading kBadReadings[] = {
    {"Tc1Over230", [] { TcReads(1, 235); }, kInvalidTc},
    {"Tc2Over230", [] { TcReads(2, 235); }, kInvalidTc},
    {"Tc3Over230", [] { TcReads(3, 235); }, kInvalidTc},
    {"Tc1Open", [] { TcOpen(1); }, kInvalidTc},
    {"Tc2Open", [] { TcOpen(2); }, kInvalidTc},
    {"Tc3Open", [] { TcOpen(3); }, kInvalidTc},
    {"HeaterCurrentOverItsLimit",
     [] {
         // As in the abnormal-readings cases, the fourth value is how far the heater current reads
         // high; 20 A is over the limit even with no heat.
         Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, 20});
     },
     HeaterSteps::kAbnormalReadingsText},
};

using Case = std::tuple<BadReading, Step>;

class BadReadingsAtPress : public CalibrationRig, public testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();
        // Runs on each clock tick and latches heated_: once the stage is on, or the drive exceeds
        // 1 mV while watching, it stays true.
        boards_.clock.AddListener([this](qint64) {
            heated_ = heated_ || (watching_ && (StageOn() || std::fabs(HeaterDrive()) > 0.001));
        });
    }
    void TearDown() override {
        // Stopped first so the resets below cannot be counted as heating.
        watching_ = false;
        Sim::TheInstrument().SetFaults({});
        for (int channel = 1; channel <= 3; ++channel) Sim::TheInstrument().SetTcSource(channel, nullptr);
        Sim::TheInstrument().SetHeaterSenseErrors({});
        CalibrationRig::TearDown();
    }

    bool watching_ = false;
    bool heated_ = false;
};

TEST_P(BadReadingsAtPress, TheStepEndsUnheatedAndSaysWhy) {
    const auto& [reading, step] = GetParam();
    EnterTab();
    Tick();
    reading.inject();
    for (int tick = 0; tick < 3; ++tick) Tick();  // past the thermocouples' hold of an odd reading
    ASSERT_TRUE(prompt_.AllAnswered());

    // Watching starts only now, so the ticks that let the bad reading settle are not counted.
    watching_ = true;
    // Both prompts are set up before the click so the scripted prompt can answer them when they
    // appear.
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    prompt_.ExpectMsgBox(reading.message, Vb::vbOK, Vb::vbOKOnly, HeaterSteps::Title(step));
    Tab().SonicClickCalBtn_Click(Button(step));
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_FALSE(heated_);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(Acquiring());
    EXPECT_TRUE(view_.Enabled(CalButton(Button(step)))) << "the step can be pressed again";
}

// Combine gives seven readings times two steps, fourteen cases, each named from the reading, "At",
// the step's name and "Press".
INSTANTIATE_TEST_SUITE_P(Readings, BadReadingsAtPress,
                         testing::Combine(testing::ValuesIn(kBadReadings),
                                          testing::Values(Step::Voltage, Step::Current)),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(std::get<0>(info.param).name) + "At" +
                                    HeaterSteps::Name(std::get<1>(info.param)) + "Press";
                         });

}  // namespace
