// A baseline and a sample on the simulated instrument with the program's own data
// files: the sample's test reads its baseline from the file the baseline test wrote. A
// baseline test run by the acquisition timer, as the program runs it, goes on ticking (and
// so watching the instrument) after each power point is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/folders.h"
#include "core/system_file.h"
#include "data/baseline_file.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/profile.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/data/data_file_rig.h"

namespace {

using BaselineRoad = DataFileRig;

TEST_F(BaselineRoad, ASampleMeasuredAgainstTheBaselineFileReportsItsOwnResistance) {
    Sim::Instrument& sim = Sim::TheInstrument();
    RunBaselineTest("Base1");
    const QString baselineFile = modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "one section a power point";
    const float firstRA = float(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "RA")));
    EXPECT_NEAR(firstRA, sim.plantParams().r23Head * SysParamNum(kSp_TestSampleArea), 0.0005)
        << "the head's own RA, as the file writes it with three decimals";
    EXPECT_EQ(modFileUtils::ReadIniValue(baselineFile, "Test #1", "Sample Temperature"), "-");

    // The sample, with that baseline chosen.
    RunSampleAgainstBaseline("Base1");
    ASSERT_EQ(gTestState, 5);
    EXPECT_FLOAT_EQ(gBaselineTable[1][1],
                    float(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "Data String"))))
        << "the baseline's first point, from its data file";
    EXPECT_NEAR(gFinalR, 0.200, 0.005 * 0.200);
    const float accuracy = modUtils::KUncertainty(gFinalR, gPowerReadings[6]);
    EXPECT_GT(accuracy, 100 * std::fabs(gFinalR - 0.200) / 0.200) << "R " << gFinalR << " K/W";

    // The sample's result is saved with the baseline it was measured against.
    TickUntil([] { return gTestState == -2; });
    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    EXPECT_EQ(modFileUtils::ReadIniValue(dataFile, "Test #1", "Baseline Data File"), "Base1");
    EXPECT_NEAR(Vb::Val(modFileUtils::ReadIniValue(dataFile, "Test #1", "R")), 0.200, 0.005 * 0.200);
}

// The baseline test as the program runs it: each second a tick only while the acquisition
// timer is on (the rig's own Tick calls the read cycle whatever the timer says).
class TimedBaseline : public BaselineRoad {
  protected:
    void TimerSecond() {
        const qint64 start = boards_.clock.MonotonicMs();
        if (TheAcquisitionTimer().Enabled()) {
            TheAcquisitionTimer().Tick();
            ++ticks_;
        }
        const qint64 spent = boards_.clock.MonotonicMs() - start;
        if (spent < 1000) boards_.clock.Advance(1000 - spent);
        chiller_.Step();
    }
    bool RunUntil(const std::function<bool()>& done, int seconds) {
        for (int s = 0; s < seconds && !done(); ++s) TimerSecond();
        return done();
    }
    static QString File() { return modFileUtils::BaselineFolder() + "/Base1_ZEVOD.txt"; }
    // Its points, in the file under way until the last is saved.
    static int SavedPoints() {
        const QString file = QFileInfo::exists(File()) ? File() : modFileUtils::BaselineUnderWay(File());
        return QFileInfo::exists(file) ? int(Profile::SectionNames(file).size()) : 0;
    }
    int ticks_ = 0;
};

struct AfterSaveFault {
    const char* name;
    std::function<void(Sim::Faults&)> fault;
    ExpectedPrompt::Kind kind;
    QString told;  // the message's text or the form's name
};
void PrintTo(const AfterSaveFault& f, std::ostream* os) { *os << f.name; }

const AfterSaveFault kAfterSaveFaults[] = {
    {"HiLimitTrip", [](Sim::Faults& f) { f.hiLimitTrip = true; }, ExpectedPrompt::Message,
     "Core temperature has tripped over-temperature protection limit"},
    {"NoCoolantFlow", [](Sim::Faults& f) { f.noFlow = true; }, ExpectedPrompt::Form, "frmCoolantError"},
};

class TimedBaselineFault : public TimedBaseline, public testing::WithParamInterface<AfterSaveFault> {};

// After the first power point is saved, the timer ticks on: a fault of the instrument in
// the next point is caught, and the heater is safe when the operator is told.
TEST_P(TimedBaselineFault, IsCaughtAfterAPowerPointIsSaved) {
    const AfterSaveFault& c = GetParam();
    gbBaseLineTest = true;
    window_.SetText(MainCtl::DataFileCombo, "Base1");
    PressStart();
    ASSERT_TRUE(RunUntil([] { return SavedPoints() >= 1; }, 4 * 3600)) << "no power point was saved";
    ASSERT_EQ(SavedPoints(), 1);
    ASSERT_NE(gTestState, -2) << "the baseline test goes on to its next point";
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "acquisition stopped with the save";
    const int ticksAtSave = ticks_;
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(ticks_ - ticksAtSave, 10) << "a tick each second";
    ASSERT_TRUE(StageOn() && Sim::TheInstrument().Now().heaterAmps > 0.1) << "the next point heats";

    struct AtPrompt {
        bool stageOn;
        double drive;
        short testState;
    };
    std::vector<AtPrompt> seen;
    prompt_.onPrompt = [&seen](const SeenPrompt& p) {
        if (p.kind == ExpectedPrompt::Modeless) return;
        seen.push_back({StageOn(), HeaterDrive(), gTestState});
        Sim::TheInstrument().SetFaults(Sim::Faults());  // the operator sees to it
    };
    if (c.kind == ExpectedPrompt::Form)
        prompt_.ExpectForm(c.told);
    else
        prompt_.ExpectMsgBox(c.told);
    Sim::Faults faults;
    c.fault(faults);
    Sim::TheInstrument().SetFaults(faults);
    RunUntil([this] { return prompt_.AllAnswered(); }, 30);
    ASSERT_TRUE(prompt_.AllAnswered()) << "the fault was never caught";
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(seen.front().stageOn);
    EXPECT_LT(std::fabs(seen.front().drive), 0.001);
    EXPECT_EQ(seen.front().testState, -2);
    EXPECT_FALSE(QFileInfo::exists(File())) << "a baseline cut short is gone";
}

// A sample's result saved against that baseline: the ticks go on as well.
TEST_F(TimedBaseline, TheTicksGoOnAfterASampleResultIsSaved) {
    RunBaselineTest("Base1");
    ASSERT_EQ(gTestState, -2);
    gbBaseLineTest = false;
    gbReTickSurface = false;
    window_.ListAddItem(MainCtl::BaseLineCombo, "Base1");
    window_.SetListIndex(MainCtl::BaseLineCombo, window_.ListCount(MainCtl::BaseLineCombo) - 1);
    window_.SetText(MainCtl::DataFileCombo, "Sample1");
    PressStart();
    const QString dataFile = gsDataFolder + "Sample1_TIM.txt";
    ASSERT_TRUE(RunUntil([&dataFile] { return QFileInfo::exists(dataFile); }, 4 * 3600)) << "nothing saved";
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "acquisition stopped with the save";
    const int ticksAtSave = ticks_;
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(ticks_ - ticksAtSave, 10) << "a tick each second";
}

INSTANTIATE_TEST_SUITE_P(Faults, TimedBaselineFault, testing::ValuesIn(kAfterSaveFaults),
                         [](const testing::TestParamInfo<AfterSaveFault>& info) { return info.param.name; });

}  // namespace
