// A sample the heater's floor keeps above its command, on Orvalis_MC's model 9221: a sample of
// high resistance commanded to 25 °C with the coolant at 18 °C. Whatever the set-point search
// makes of its estimates on the way, the core stays under the model's limit, the test ends without
// an over-temperature abort, and the result is saved with the sample at the lowest temperature the
// 5 W floor gives at the coolant's set point, not driven up toward the heater's limit. At high
// accuracy the stack at the floor settles too slowly for the averaging's drift limit (a quarter of
// 1 %): the test ends without a result, told why, the core as safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "core/globals.h"
#include "sequencer/power_law.h"
#include "sequencer/sequencer_globals.h"
#include "sim/thermal_plant.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

struct FloorCase {
    const char* name;
    double resistance;  // K/W of the sample
    int accuracy;       // 0 standard, 1 high
    bool refused;       // ends without a result, told so
};

void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }

class SampleAboveItsCommand : public SimulatedTestRig, public ::testing::WithParamInterface<FloorCase> {
  protected:
    // The middle of the sample with the heater at its floor and the coolant at the set point.
    static double FloorSampleTemp() {
        Sim::Instrument& sim = Sim::TheInstrument();
        Sim::PlantInputs in;
        in.heaterWatts = PowerLaw::kMinPower;
        in.sampleR = sim.Now().sampleResistance;
        in.coolantTemp = gChillerSetPt;
        const Sim::ThermalPlant::Temps t = Sim::ThermalPlant(sim.plantParams()).SteadyState(in);
        return (t[1] + t[2]) / 2;
    }
};

TEST_P(SampleAboveItsCommand, IsMeasuredAtTheFloorsTemperatureWithTheCoreUnderItsLimit) {
    const FloorCase& c = GetParam();
    UseStockModelHead(9221);
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    sample.thickness = 0.080;
    Sim::TheInstrument().SetSample(sample);
    window_.SetText(MainCtl::TextBoxThickness, "0.080");
    SysParams[kSp_SampleTemp] = 25.0;
    SysParams[kSp_AccuracyOption] = c.accuracy;
    PressStart();
    if (c.refused)
        prompt_.ExpectMsgBox("The test has ended without a result", Vb::vbOK, Vb::vbExclamation,
                             "Test Ended Without a Result");
    bool started = false;
    double hottestCore = 0;
    TickUntil(
        [&] {
            hottestCore = std::max(hottestCore, Sim::TheInstrument().Now().tc1);
            started = started || gTestState != -2;
            return started && gTestState == -2;
        },
        3 * 3600);
    ASSERT_TRUE(started && gTestState == -2) << "the test did not end";
    EXPECT_TRUE(prompt_.AllAnswered());
    for (const SeenPrompt& p : prompt_.Seen())
        EXPECT_NE(p.title.toStdString(), "Critical Overtemp Error!") << p.text.toStdString();
    EXPECT_LT(hottestCore, gConst[13]) << "the core past the model's limit";
    if (c.refused) {
        const QString told = prompt_.Seen().back().text;
        for (const char* part : {"near its lowest power (5 W)", "command a higher sample temperature"})
            EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();
        EXPECT_TRUE(data_.results.empty()) << "a refused result saved";
        return;
    }

    ASSERT_EQ(data_.results.size(), 1) << "no result saved";
    const KeepingTestData::Section& saved = data_.results.back();
    EXPECT_NEAR(saved.sampleTemp, FloorSampleTemp(), 2) << "not measured at the floor's temperature";
    Sim::Instrument& sim = Sim::TheInstrument();
    const double truth = sim.plantParams().r23Head + sim.Now().sampleResistance;
    EXPECT_NEAR(saved.ra / SysParamNum(kSp_TestSampleArea), truth, saved.accuracy / 100 * truth)
        << "R not true within its accuracy estimate";
}

INSTANTIATE_TEST_SUITE_P(Model9221At25, SampleAboveItsCommand,
                         ::testing::Values(FloorCase{"R3_0", 3.0, 0, false}, FloorCase{"R5_0", 5.0, 0, false},
                                           FloorCase{"R3_0High", 3.0, 1, true},
                                           FloorCase{"R5_0High", 5.0, 1, true}),
                         [](const testing::TestParamInfo<FloorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
