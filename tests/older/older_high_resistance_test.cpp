// Samples of high resistance on the older program's simulated model 9100, the stock
// instrument: a result saved is true within its accuracy figure, measured at its commanded
// temperature where the instrument can hold the sample there, and told as limited where it
// cannot; a result whose error cannot be bounded is refused with its true reason and what to do,
// nothing of it logged or shown as a result; the heater's power command never goes below its
// floor.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/globals.h"
#include "core/main_window_controls.h"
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
    bool limited;       // the head cannot bring the sample to its command
    int model = 9100;
    double thickness = 0.010;  // in
    int accuracy = 0;          // 0 standard, 1 high
    double swingK = 0;         // the head's coolant swinging so much about the bath (10-minute period)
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

    void PutSample(double resistance, double sampleTemp, double thickness = 0.010) {
        Sim::SampleSpec sample;
        sample.resistance = resistance;
        sample.thickness = thickness;
        Sim::TheInstrument().SetSample(sample);
        window_.SetText(MainCtl::TextBoxThickness, QString::number(thickness, 'f', 3));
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
                                   public ::testing::WithParamInterface<SampleCase> {
  protected:
    OlderHighResistanceSamples() { model_ = GetParam().model; }
};

TEST_P(OlderHighResistanceSamples, SaveATrueResultAtItsCommandOrMarkedLimited) {
    const SampleCase& c = GetParam();
    PutSample(c.resistance, c.sampleTemp, c.thickness);
    SysParams[kSp_AccuracyOption] = c.accuracy;
    if (c.swingK > 0) {
        Sim::CoolantSpec coolant;
        coolant.swingK = c.swingK;
        Sim::TheInstrument().SetCoolant(coolant);
    }

    const Run run = RunTheTest();

    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_GE(run.lowestCommand, PowerLaw::kMinPower) << "the power command below its floor";
    ASSERT_FALSE(Saved(1, "R").isEmpty()) << "no result saved\n"
                                          << TestLogLines().filter("settl").join("\n").toStdString();
    const double r = Vb::Val(Saved(1, "R"));
    const double accuracy = Vb::Val(Saved(1, "Accuracy Estimate"));
    EXPECT_GT(accuracy, 0);
    EXPECT_NEAR(r, TrueR(), accuracy / 100 * TrueR()) << "the saved R is not true within its accuracy";
    RecordProperty("saved", "R off " + std::to_string(100 * (r - TrueR()) / TrueR()) + " %, stated " +
                                std::to_string(accuracy) + " %");
    EXPECT_TRUE(LoggedFinished());
    // A result taken from the means over the windows is saved as those means gave it, not as the
    // readings of the tick that saves it.
    const QStringList means = TestLogLines().filter("Result taken as the mean of the last");
    RecordProperty("taken", means.isEmpty() ? "from its last window" : "from the windows' means");
    if (!means.isEmpty()) {
        const double fromMeans = Vb::Val(means.last().section(": R ", 1).section(' ', 0, 0));
        EXPECT_NEAR(r, fromMeans, 0.002 * fromMeans) << means.last().toStdString();
    }
    // The RA box shows the saved RA, one rounding of the one value.
    EXPECT_EQ(window_.Text(TestDataBox(7)).trimmed(),
              Saved(1, "RA").trimmed().section(QLatin1Char(' '), 0, 0));
    const QString sampleTemp = Saved(1, "Sample Temperature");
    EXPECT_EQ(sampleTemp.endsWith("(limited)"), c.limited) << sampleTemp.toStdString();
    if (!c.limited) {
        EXPECT_NEAR(Vb::Val(sampleTemp), c.sampleTemp, 2) << "not measured at its command";
    }
    EXPECT_EQ(window_.StatusText(1).startsWith(kLimitedStatus), c.limited)
        << window_.StatusText(1).toStdString();
    if (c.limited) {
        EXPECT_TRUE(
            window_.StatusText(1).endsWith(" °C (" + QString::number(c.sampleTemp) + " °C commanded)"))
            << window_.StatusText(1).toStdString();
    }
    // The report and the spreadsheet row tell it as the data file does.
    const QString temp = sampleTemp.section(' ', 0, 0);
    const QString mark = c.limited ? QStringLiteral(" (limited)") : QString();
    const ToolResult report = RunTool("pdftotext", {"-layout", gsDataFolder + "Sample1_1.pdf", "-"});
    ASSERT_EQ(report.exitCode, 0);
    const QString page = QString::fromUtf8(report.output);
    EXPECT_TRUE(page.contains("Sample Temperature = " + temp + " deg. C" + mark)) << page.toStdString();
    EXPECT_EQ(page.contains("(limited)"), c.limited) << page.toStdString();
    const QStringList rows = QString::fromLatin1(ReadBytes(gsDataFolder + "Sample1.xls")).split("\r\n");
    ASSERT_GE(rows.size(), 2);
    const QStringList cells = rows[1].split('\t');
    ASSERT_GT(cells.size(), 6);
    // The cell stays a number: the mark goes beside the row, after its date and time.
    EXPECT_EQ(cells[6], temp) << "the sample temperature's cell";
    EXPECT_EQ(cells.last().startsWith("Sample temperature limited ("), c.limited)
        << cells.last().toStdString();
}

// The Range Estimator puts 1.4 to 3.0 K/W at 40 °C within the instrument's reach (3.0 K/W: 18 to
// 60 °C); the set-point search's estimate three minutes into heating, taken while the power still
// falls, is several times the sample's own.
INSTANTIATE_TEST_SUITE_P(
    Model9100, OlderHighResistanceSamples,
    ::testing::Values(SampleCase{"R1_4At40", 1.4, 40, false}, SampleCase{"R2_0At40", 2.0, 40, false},
                      SampleCase{"R3_0At40", 3.0, 40, false}, SampleCase{"R3_0At50", 3.0, 50, false},
                      SampleCase{"R5_0At50", 5.0, 50, true}, SampleCase{"WorkedExampleAt50", 0.2, 50, true}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// A sample of 3.0 K/W, 0.080 in thick, commanded a little above what the heater's 5 W floor gives
// with the chiller at the low end of its range (some 19 °C), below what the power law's normal
// 10 W gives: in reach at the floor, measured at its command, at both accuracies, on both model
// lines, on a steady coolant and on one swinging 0.3 K about its bath.
INSTANTIATE_TEST_SUITE_P(
    AtTheFloor, OlderHighResistanceSamples,
    ::testing::Values(SampleCase{"M9100At22", 3.0, 22, false, 9100, 0.080, 0},
                      SampleCase{"M9100At24", 3.0, 24, false, 9100, 0.080, 0},
                      SampleCase{"M9100At25", 3.0, 25, false, 9100, 0.080, 0},
                      SampleCase{"M9100At22High", 3.0, 22, false, 9100, 0.080, 1},
                      SampleCase{"M9100At24High", 3.0, 24, false, 9100, 0.080, 1},
                      SampleCase{"M9100At25High", 3.0, 25, false, 9100, 0.080, 1},
                      SampleCase{"M9201At22", 3.0, 22, false, 9201, 0.080, 0},
                      SampleCase{"M9201At24", 3.0, 24, false, 9201, 0.080, 0},
                      SampleCase{"M9201At25", 3.0, 25, false, 9201, 0.080, 0},
                      SampleCase{"M9201At22High", 3.0, 22, false, 9201, 0.080, 1},
                      SampleCase{"M9201At24High", 3.0, 24, false, 9201, 0.080, 1},
                      SampleCase{"M9201At25High", 3.0, 25, false, 9201, 0.080, 1},
                      SampleCase{"M9100At22Swing", 3.0, 22, false, 9100, 0.080, 0, 0.3},
                      SampleCase{"M9100At24Swing", 3.0, 24, false, 9100, 0.080, 0, 0.3},
                      SampleCase{"M9100At25Swing", 3.0, 25, false, 9100, 0.080, 0, 0.3},
                      SampleCase{"M9100At22HighSwing", 3.0, 22, false, 9100, 0.080, 1, 0.3},
                      SampleCase{"M9100At24HighSwing", 3.0, 24, false, 9100, 0.080, 1, 0.3},
                      SampleCase{"M9100At25HighSwing", 3.0, 25, false, 9100, 0.080, 1, 0.3},
                      SampleCase{"M9201At22Swing", 3.0, 22, false, 9201, 0.080, 0, 0.3},
                      SampleCase{"M9201At24Swing", 3.0, 24, false, 9201, 0.080, 0, 0.3},
                      SampleCase{"M9201At25Swing", 3.0, 25, false, 9201, 0.080, 0, 0.3},
                      SampleCase{"M9201At22HighSwing", 3.0, 22, false, 9201, 0.080, 1, 0.3},
                      SampleCase{"M9201At24HighSwing", 3.0, 24, false, 9201, 0.080, 1, 0.3},
                      SampleCase{"M9201At25HighSwing", 3.0, 25, false, 9201, 0.080, 1, 0.3}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// A sample of 4.5 or 5 K/W commanded to 25 °C at standard accuracy, 0.010 in thick: the heater holds
// it near its lowest power (4.5 K/W: in the floor's reach, at some 5.3 W), where the stack settles too
// slowly for its R to hold still through the averaging's first window and the five after it. The test ends
// without a result, the heater safe, told truly why and what to do (a sample told held off its command stood
// beyond the control band); nothing of it is saved, logged or shown as a result.
class OlderSlowStacks : public OlderHighResistance, public ::testing::WithParamInterface<double> {};

TEST_P(OlderSlowStacks, AResultThatCannotBeBoundedIsRefusedToldAndNotShown) {
    PutSample(GetParam(), 25);
    struct AtMessage {
        bool stageOn;
        double drive;
        QString status;
    };
    std::vector<AtMessage> told;
    prompt_.onPrompt = [this, &told](const SeenPrompt& p) {
        if (p.text.contains(kEndedWithoutResult)) told.push_back({StageOn(), HeaterDrive(), Status()});
    };

    const Run run = RunTheTest(true);

    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FALSE(told[0].stageOn);
    EXPECT_LT(std::fabs(told[0].drive), 0.001);
    const QString text = prompt_.Seen().back().text;
    for (const char* part :
         {"the sample stack had still not settled", "so the error of the result cannot be bounded",
          "near its lowest power (5 W), to hold the sample so little above the coolant's 10 °C",
          "command a higher sample temperature", "In the last 2 minutes R moved"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("could not be brought")) << text.toStdString();
    const QRegularExpressionMatch held = QRegularExpression("held it at (\\d+) °C").match(text);
    if (held.hasMatch()) {
        EXPECT_GE(std::abs(held.captured(1).toInt() - 25), 2) << text.toStdString();
    }
    EXPECT_EQ(TestLogLines().filter("Result still settling").size(), 5) << "windows after the first";

    EXPECT_TRUE(Saved(1, "R").isEmpty()) << "a result was saved";
    EXPECT_FALSE(LoggedFinished()) << "logged as finished";
    EXPECT_FALSE(run.shownFinished) << "shown as finished";
    EXPECT_NE(told[0].status, "Test Finished");
    // Under "Ready" the window shows no figure of the refused result.
    RunUntil([] { return false; }, 3);
    EXPECT_EQ(Status(), "Ready");
    for (int box : {6, 7, 8}) EXPECT_EQ(window_.Text(TestDataBox(box)).toStdString(), "") << "box " << box;
    EXPECT_EQ(window_.Text(MainCtl::txtConvergence).toStdString(), " - ");
}

INSTANTIATE_TEST_SUITE_P(At25Standard, OlderSlowStacks, ::testing::Values(4.5, 5.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::string(info.param < 5 ? "R4_5" : "R5_0");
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

// Stop during the final averaging of a result that still settles: a window has ended with R
// moving, and in the one now running R has held still so far with the convergence figure passing;
// the dialog promises no result and Yes keeps none.
TEST_F(OlderHighResistance, YesDuringAnAveragingThatStillSettlesKeepsNoResult) {
    PutSample(5.0, 25);
    prompt_.AllowModeless("frmTerminateTest");
    PressStart();
    ASSERT_TRUE(RunUntil(
        [this] {
            // R itself holds still in this window; the heat the blocks still store may not.
            return gTestState == 4 && gConvergence <= gEquilibLimit[0] &&
                   modControl::AveragingDrift(gFinalR) <= modControl::AveragingDriftLimit() &&
                   TestLogLines().filter("Result still settling").size() > 0;
        },
        2 * 3600))
        << "the averaging never went on past a window that moved";
    gbStopRequest = true;
    ASSERT_TRUE(RunUntil([] { return gbTermDialogShown; }, 10));
    const TerminationTexts shown = TerminationDialog::Texts();
    EXPECT_EQ(shown.saveOrNot[0].toStdString(), "(Premature termination ... no data saved)");
    TerminationDialog::Yes();
    ASSERT_TRUE(RunUntil([] { return gTestState == -2; }, 10));
    EXPECT_TRUE(Saved(1, "R").isEmpty()) << "a result still settling was saved";
    EXPECT_FALSE(LoggedFinished());
}

}  // namespace
