// A sample the heater's floor keeps above its command, on Orvalis_MC's models 9221 and 9121: a
// sample of high resistance commanded to 25-30 °C with the coolant at 18 °C, the coolant steady,
// settling from a warm start (28 °C, following the bath with a 400 s lag) or swinging ±0.3 K with a
// 10-minute period. Whatever the set-point search makes of its estimates on the way, the core stays
// under the model's limit and the test ends without an over-temperature abort. At 5 W the heat the
// stack's blocks still store or give up as they follow the coolant is a large share of the power:
// a result is saved only within its own accuracy estimate and the chosen accuracy (4 %), measured
// at the lowest temperature the floor gives, or the test ends without one, told the figures and
// that at this power the sample cannot be measured to the accuracy chosen. At high accuracy the
// stack at the floor settles too slowly: the test ends without a result, the core as safe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "sequencer/power_law.h"
#include "sequencer/sequencer_globals.h"
#include "sim/thermal_plant.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

enum class Coolant { Steady, Settling, Swinging };

struct FloorCase {
    int model;
    double resistance;  // K/W of the sample
    int sampleTemp;     // °C commanded
    Coolant coolant;
    int accuracy;  // 0 standard, 1 high
    bool refused;  // ends without a result, told so; otherwise saved within both accuracies or refused
};

std::string CaseName(const testing::TestParamInfo<FloorCase>& info) {
    const FloorCase& c = info.param;
    const char* coolant[] = {"Steady", "Settling", "Swinging"};
    return "Model" + std::to_string(c.model) + "_R" + std::to_string(int(c.resistance * 10 + 0.5)) + "_" +
           std::to_string(c.sampleTemp) + "C_" + coolant[int(c.coolant)] + (c.accuracy ? "_High" : "");
}
void PrintTo(const FloorCase& c, std::ostream* os) {
    *os << "model " << c.model << ", " << c.resistance << " K/W at " << c.sampleTemp << " °C";
}

Sim::CoolantSpec CoolantFor(Coolant c) {
    Sim::CoolantSpec spec;
    if (c == Coolant::Settling) {
        spec.lagS = 400;
        spec.from = 28;
    } else if (c == Coolant::Swinging) {
        spec.swingK = 0.3;
        spec.swingPeriodS = 600;
    }
    return spec;
}

std::vector<FloorCase> Cases() {
    std::vector<FloorCase> cases;
    for (int model : {9221, 9121})
        for (const auto& [r, t] : {std::pair{3.0, 25}, {3.0, 26}, {5.0, 25}, {5.0, 30}})
            for (Coolant coolant : {Coolant::Steady, Coolant::Settling, Coolant::Swinging})
                cases.push_back({model, r, t, coolant, 0, false});
    for (double r : {3.0, 5.0}) cases.push_back({9221, r, 25, Coolant::Steady, 1, true});
    return cases;
}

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
    UseStockModelHead(c.model);
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    sample.thickness = 0.080;
    Sim::TheInstrument().SetSample(sample);
    Sim::TheInstrument().SetCoolant(CoolantFor(c.coolant));
    window_.SetText(MainCtl::TextBoxThickness, "0.080");
    SysParams[kSp_SampleTemp] = double(c.sampleTemp);
    SysParams[kSp_AccuracyOption] = c.accuracy;
    PressStart();
    prompt_.AllowModeless("frmResistWaitForTemp");
    // A refusal is one outcome the floor may have: it is expected as it shows.
    prompt_.onPrompt = [this](const SeenPrompt& p) {
        if (p.title == "Test Ended Without a Result")
            prompt_.ExpectMsgBox("The test has ended without a result", Vb::vbOK, Vb::vbExclamation,
                                 "Test Ended Without a Result");
    };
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
    Sim::Instrument& sim = Sim::TheInstrument();
    const double truth = sim.plantParams().r23Head + sim.Now().sampleResistance;
    if (data_.results.empty() || c.refused) {
        const auto refusal =
            std::find_if(prompt_.Seen().rbegin(), prompt_.Seen().rend(),
                         [](const SeenPrompt& p) { return p.title == "Test Ended Without a Result"; });
        ASSERT_NE(refusal, prompt_.Seen().rend()) << "neither saved nor told";
        const QString told = refusal->text;
        RecordProperty("refused", told.toStdString());
        for (const char* part : {"near its lowest power (5 W)", "cannot be measured to the accuracy chosen (",
                                 "command a higher sample temperature",
                                 "the heated blocks still stored or gave up", "In the last "})
            EXPECT_TRUE(told.contains(QString::fromUtf8(part))) << part << "\n" << told.toStdString();
        EXPECT_TRUE(data_.results.empty()) << "a refused result saved";
        return;
    }
    ASSERT_EQ(data_.results.size(), 1);
    const KeepingTestData::Section& saved = data_.results.back();
    EXPECT_NEAR(saved.sampleTemp, FloorSampleTemp(), 2) << "not measured at the floor's temperature";
    const double error = 100 * std::abs(saved.ra / SysParamNum(kSp_TestSampleArea) - truth) / truth;
    RecordProperty("saved",
                   "R off " + std::to_string(error) + " %, stated " + std::to_string(saved.accuracy) + " %");
    EXPECT_LE(error, saved.accuracy) << "R off beyond its accuracy estimate";
    EXPECT_LE(error, gEquilibLimit[size_t(c.accuracy)]) << "R off beyond the accuracy chosen";
}

INSTANTIATE_TEST_SUITE_P(AtTheFloor, SampleAboveItsCommand, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
