// Samples of high resistance on the older program's simulated model 9100, the stock
// instrument: a result saved is true within its accuracy figure, or the operator is told that
// the test ended without one and nothing is logged or shown as finished; a sample the head
// could not bring to its commanded temperature is told as such; the heater's power command
// never goes below its floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/globals.h"
#include "platform/vb_format.h"
#include "sequencer/power_law.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "ui/termination_dialog.h"

namespace {

// A sample in the head at a commanded temperature, and what the test must come to.
struct SampleCase {
    const char* name;
    double resistance;  // K/W of the sample
    double sampleTemp;  // °C commanded
    bool saved;         // a result is saved; else the test ends without one, told
    bool limited;       // the head could not bring the sample to its command
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

const QString kEndedWithoutResult = QStringLiteral("The test has ended without a result");
const QString kLimitedStatus = QStringLiteral("Result saved at a limited sample temperature");

class OlderHighResistance : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        // The report of a saved result needs the fonts and the logo.
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }

    void PutSample(double resistance, double sampleTemp) {
        Sim::SampleSpec sample;
        sample.resistance = resistance;
        Sim::TheInstrument().SetSample(sample);
        SysParams[kSp_SampleTemp] = sampleTemp;
    }
    // Without a baseline the result is the whole path between the two test surfaces.
    static double TrueR() {
        Sim::Instrument& sim = Sim::TheInstrument();
        return sim.plantParams().r23Head + sim.Now().sampleResistance;
    }
    QString DataFile() const { return gsDataFolder + "Sample1_TIM.txt"; }
    QString Saved(int test, const char* key) const {
        return modFileUtils::ReadIniValue(DataFile(), "Test #" + QString::number(test), key);
    }
    bool LoggedFinished() const {
        const QStringList lines = TestLogLines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const QString& line) { return line.startsWith("Test Finished"); });
    }
    QString Status() { return window_.Text(TestStatusCaption(false)); }

    // What one test came to, watched between its ticks until it has ended.
    struct Run {
        bool ended = false;
        float lowestCommand = std::numeric_limits<float>::max();  // W, while the loop heats
        bool shownFinished = false;
    };
    // endsWithoutResult: the operator is told the test has ended without a result.
    Run RunTheTest(bool endsWithoutResult = false) {
        Run run;
        bool started = false;
        PressStart();
        if (endsWithoutResult)
            prompt_.ExpectMsgBox(kEndedWithoutResult, Vb::vbOK, Vb::vbExclamation,
                                 "Test Ended Without a Result");
        run.ended = RunUntil(
            [&] {
                if (gTestState >= 2) run.lowestCommand = std::min(run.lowestCommand, gPowerCmd);
                started = started || gTestState != -2;
                run.shownFinished = run.shownFinished || Status() == "Test Finished";
                return started && gTestState == -2;
            },
            2 * 3600);
        return run;
    }
};

class OlderHighResistanceSamples : public OlderHighResistance,
                                   public ::testing::WithParamInterface<SampleCase> {};

TEST_P(OlderHighResistanceSamples, SaveATrueResultOrTellTheTestEndedWithoutOne) {
    const SampleCase& c = GetParam();
    PutSample(c.resistance, c.sampleTemp);
    struct AtMessage {
        bool stageOn;
        double drive;
        QString status;
    };
    std::vector<AtMessage> told;
    prompt_.onPrompt = [this, &told](const SeenPrompt& p) {
        if (p.text.contains(kEndedWithoutResult)) told.push_back({StageOn(), HeaterDrive(), Status()});
    };

    const Run run = RunTheTest(!c.saved);

    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_GE(run.lowestCommand, PowerLaw::kMinPower) << "the power command below its floor";
    const QString limitedText = "The sample could not be brought to the commanded temperature of " +
                                QString::number(c.sampleTemp) + " °C";
    if (c.saved) {
        const double r = Vb::Val(Saved(1, "R"));
        const double accuracy = Vb::Val(Saved(1, "Accuracy Estimate"));
        EXPECT_GT(accuracy, 0);
        EXPECT_NEAR(r, TrueR(), accuracy / 100 * TrueR()) << "the saved R is not true within its accuracy";
        EXPECT_TRUE(LoggedFinished());
        EXPECT_EQ(Saved(1, "Sample Temperature").endsWith("(limited)"), c.limited);
        EXPECT_EQ(window_.StatusText(1).startsWith(kLimitedStatus), c.limited)
            << window_.StatusText(1).toStdString();
        if (c.limited) {
            EXPECT_TRUE(
                window_.StatusText(1).endsWith(" °C (" + QString::number(c.sampleTemp) + " °C commanded)"))
                << window_.StatusText(1).toStdString();
        }
    } else {
        EXPECT_TRUE(Saved(1, "R").isEmpty()) << "a result was saved";
        EXPECT_FALSE(LoggedFinished()) << "logged as finished";
        EXPECT_FALSE(run.shownFinished) << "shown as finished";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_FALSE(told[0].stageOn);
        EXPECT_LT(std::fabs(told[0].drive), 0.001);
        EXPECT_NE(told[0].status, "Test Finished");
        EXPECT_EQ(prompt_.Seen().back().text.contains(limitedText), c.limited)
            << prompt_.Seen().back().text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Model9100, OlderHighResistanceSamples,
                         ::testing::Values(SampleCase{"R1_5At40", 1.5, 40, false, true},
                                           SampleCase{"R2_0At40", 2.0, 40, false, true},
                                           SampleCase{"R3_0At40", 3.0, 40, false, true},
                                           SampleCase{"R1_2At40", 1.2, 40, true, false},
                                           SampleCase{"R3_0At50", 3.0, 50, true, false},
                                           SampleCase{"R3_0At25", 3.0, 25, true, true},
                                           SampleCase{"WorkedExampleAt50", 0.2, 50, true, true}),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                             return std::string(info.param.name);
                         });

// A second test is judged by its own averaging, and the limited temperature told of the first
// result goes once the next test has its command.
TEST_F(OlderHighResistance, TheNextTestIsJudgedAndToldOnItsOwn) {
    PutSample(0.2, 50);
    ASSERT_TRUE(RunTheTest().ended);
    ASSERT_TRUE(window_.StatusText(1).startsWith(kLimitedStatus));

    PutSample(1.0, 50);
    prompt_.AllowModeless("frmResistWaitForTemp");  // the head still hot from the first
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 0; }, 3600));
    EXPECT_FALSE(window_.StatusText(1).startsWith(kLimitedStatus)) << "still told of the last result";
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 2 * 3600));
    EXPECT_TRUE(prompt_.AllAnswered());
    const double accuracy = Vb::Val(Saved(2, "Accuracy Estimate"));
    EXPECT_NEAR(Vb::Val(Saved(2, "R")), TrueR(), accuracy / 100 * TrueR());
}

// A sample of very low resistance measured against a baseline: its own share of the stack is
// small, and the noise on it is no drift of the stack; its result is saved.
TEST_F(OlderHighResistance, AVeryLowSampleAgainstABaselineIsSaved) {
    RunBaselineTest("Base1");
    PutSample(0.002, 50);
    prompt_.AllowModeless("frmResistWaitForTemp");  // the head still hot from the baseline
    RunSampleAgainstBaseline("Base1");
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 600));
    EXPECT_TRUE(prompt_.AllAnswered());
    const double accuracy = Vb::Val(Saved(1, "Accuracy Estimate"));
    EXPECT_NEAR(Vb::Val(Saved(1, "R")), 0.002, accuracy / 100 * 0.002);
}

// Stop during the final averaging of a result that still moves: the convergence figure passes,
// but the dialog promises no result and Yes keeps none.
TEST_F(OlderHighResistance, YesDuringAnAveragingThatStillMovesKeepsNoResult) {
    PutSample(1.5, 40);
    prompt_.AllowModeless("frmTerminateTest");
    PressStart();
    ASSERT_TRUE(RunUntil(
        [] {
            return gTestState == 4 && gConvergence <= gEquilibLimit[0] &&
                   !modControl::HeldStillThroughAveraging(gFinalR);
        },
        2 * 3600))
        << "the averaging never moved past its limit with the figure converged";
    gbStopRequest = true;
    ASSERT_TRUE(RunUntil([] { return gbTermDialogShown; }, 10));
    const TerminationTexts shown = TerminationDialog::Texts();
    EXPECT_EQ(shown.saveOrNot[0], "(Premature termination ... no data saved)");
    TerminationDialog::Yes(shown.version);
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 10));
    EXPECT_TRUE(Saved(1, "R").isEmpty()) << "a result still moving was saved";
    EXPECT_FALSE(LoggedFinished());
}

}  // namespace
