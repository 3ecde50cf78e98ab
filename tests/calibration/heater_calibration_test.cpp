// The heater voltage and current calibration on the simulated instrument: the sense
// channels carry a gain and offset error, the operator enters what the meter at the
// Refcalor reads (the instrument's true values), and the calibration corrects the
// scale or refuses an error beyond 5 % of the nominal scale.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <functional>
#include <optional>

#include "calibration/heater_vi_cal.h"
#include "core/model_constants.h"
#include "core/sound.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/support/heater_step_cases.h"

namespace {

class HeaterCalibration : public CalibrationRig {};

// The reading after the calibration, against the instrument's true value.
double RelativeError(double reading, double truth) { return std::fabs(reading - truth) / truth; }

TEST_F(HeaterCalibration, VoltageGainErrorIsCorrectedWithinLimitAndRefusedBeyond) {
    struct Case {
        double gain;
        double offset;
        bool accepted;
    } const cases[] = {{1.03, 0.05, true}, {0.97, -0.05, true}, {1.06, 0.0, false}, {0.94, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", offset " << c.offset);
        SenseErrors(c.gain, 1.0, c.offset);
        gscale[kGs_VSense] = 5.433f;
        EnterTab();
        Tick();
        Tick();
        const double truth = Sim::TheInstrument().Now().heaterVolts;
        ASSERT_GT(RelativeError(gVIReadings[1][1], truth), 0.025) << "the error is on the channel";
        Type(0, TrueVolts());
        Tab().SonicClickCalBtn_Click(0);
        Tick();  // one press on the first model line: checked and adjusted at once
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(StageOn());
        EXPECT_TRUE(Acquiring());
        Tick();
        Tick();
        if (c.accepted) {
            EXPECT_NE(gscale[kGs_VSense], 5.433f);
            EXPECT_LT(RelativeError(gVIReadings[1][1], Sim::TheInstrument().Now().heaterVolts), 0.002);
            EXPECT_TRUE(gCalDone[0]);
            EXPECT_EQ(view_.Text(CalButton(0)), "DONE");
            EXPECT_FALSE(view_.Enabled(CalButton(0)));
            EXPECT_NEAR(SysFileScale(1), gscale[kGs_VSense], 1e-5);
            const QStringList record = RecordLines();
            const int block = LineStarting(record, "         Voltage Cal Adjusted: ");
            ASSERT_GE(block, 0) << record.join("\n").toStdString();
            // The meter's value and the deviation the corrected scale leaves.
            const QStringList fields = record[block + 5].split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(fields.size(), 2);
            EXPECT_EQ(fields[0], TrueVolts());
            EXPECT_LT(std::fabs(fields[1].toDouble()), 0.002 * 48);
        } else {
            EXPECT_EQ(gscale[kGs_VSense], 5.433f);
            EXPECT_FALSE(gCalDone[0]);
            EXPECT_EQ(view_.Text(MainCtl::txtMsg),
                      "Calibration adjustment greater than 5%. No cal. performed.");
            EXPECT_TRUE(view_.Enabled(CalButton(0))) << "the button is ready for another try";
            EXPECT_TRUE(RecordLines().isEmpty());
        }
        w_.SetTab(kTabTest);
    }
}

TEST_F(HeaterCalibration, CurrentGainErrorIsCorrectedWithinLimitAndRefusedBeyond) {
    struct Case {
        double gain;
        double offset;
        bool accepted;
    } const cases[] = {{1.03, 0.002, true}, {0.97, -0.002, true}, {1.06, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", offset " << c.offset);
        SenseErrors(1.0, c.gain, 0, c.offset);
        const float nominal = modTcCal::NominalScale(2);
        gscale[kGs_ISense] = nominal;
        EnterTab();
        Tick();
        RunCurrentCalibration();
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(HeaterDrive(), 0.0);
        EXPECT_TRUE(Acquiring());
        if (c.accepted) {
            EXPECT_TRUE(gCalDone[1]);
            EXPECT_NE(gscale[kGs_ISense], nominal);
            // The corrected scale against the true current at the first level (5 A).
            const double sensed = (5.0 * c.gain + c.offset) / nominal;
            EXPECT_LT(RelativeError(sensed * gscale[kGs_ISense], 5.0), 0.002);
            EXPECT_NEAR(SysFileScale(2), gscale[kGs_ISense], 1e-5);
            const QStringList record = RecordLines();
            const int first = int(record.indexOf(QRegularExpression("^ {8}-{31}$")));
            ASSERT_GE(first, 0) << record.join("\n").toStdString();
            EXPECT_TRUE(record[first + 1].startsWith("         Current Cal Adjusted: "))
                << record[first + 1].toStdString();
            // Six header lines and a line for each of the five levels, then the block's end.
            for (int level = 0; level < 5; ++level)
                EXPECT_TRUE(record[first + 6 + level].startsWith(QString(15, ' '))) << level;
            EXPECT_EQ(record[first + 11], QString(9, ' '));
            EXPECT_EQ(record[first + 12], QString(9, ' '));
        } else {
            EXPECT_FALSE(gCalDone[1]);
            EXPECT_EQ(gscale[kGs_ISense], nominal);
            EXPECT_TRUE(RecordLines().isEmpty());
        }
        w_.SetTab(kTabTest);
    }
}

// A level whose current reads below 85 % of its value: at the last level the
// calibration is finished without that level's line; before it, the calibration ends
// unfinished, and the scale saved at the first level is still recorded.
// Alt+F10's gauge table stops the acquisition and takes the step over: while a heater step
// drives the heater the key is refused and the step's ticks go on.
TEST_F(HeaterCalibration, TheGaugeTableKeyLeavesARunningHeaterStepAlone) {
    EnterTab();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(1);
    Tick();  // prompt, checks, heater on
    Tick();  // the first level is set
    ASSERT_TRUE(StageOn());
    ASSERT_GT(HeaterDrive(), 0.1);
    w_.Frame().Form_KeyDown(Qt::Key_F10, Qt::AltModifier);
    EXPECT_EQ(gCalibState, 2);
    EXPECT_TRUE(Acquiring());
    Tick();
    Type(1, TrueAmps());
    Tab().SonicClickCalBtn_Click(1);
    Tick();
    EXPECT_EQ(gCalibState, 2) << "the step takes its next level";
    EXPECT_TRUE(Acquiring());
    w_.SetTab(kTabTest);
    EXPECT_FALSE(StageOn());
}

TEST_F(HeaterCalibration, ALowCurrentReadingEndsTheCalibrationByLevel) {
    struct Case {
        int lowLevel;
        bool done;
        int levelLines;
        const char* message;
    } const cases[] = {{2, false, 1, "Measured current is insufficient for calibration!"},
                       {4, false, 3, "Measured current is insufficient for calibration!"},
                       {5, true, 4, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowLevel);
        SenseErrors(1.0, 1.02);
        EnterTab();
        Tick();
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(1);
        Tick();
        for (int level = 1; level <= c.lowLevel; ++level) {
            if (level == c.lowLevel) SenseErrors(1.0, 0.8);
            Tick();
            Tick();
            Type(1, TrueAmps());
            Tab().SonicClickCalBtn_Click(1);
            if (level == c.lowLevel && c.message) prompt_.ExpectMsgBox(c.message);
            Tick();
        }
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gCalibState, 10);
        EXPECT_EQ(gCalDone[1], c.done);
        EXPECT_FALSE(StageOn());
        EXPECT_TRUE(Acquiring());
        EXPECT_NE(gscale[kGs_ISense], modTcCal::NominalScale(2));
        const QStringList record = RecordLines();
        const int header = LineStarting(record, "         Current Cal Adjusted: ");
        ASSERT_GE(header, 0) << "a saved scale is always recorded";
        EXPECT_EQ(record[header + 5 + c.levelLines], QString(9, ' '));
        EXPECT_EQ(record[header + 4 + c.levelLines].trimmed().split(' ', Qt::SkipEmptyParts).size(), 2);
        gscale[kGs_ISense] = modTcCal::NominalScale(2);
        w_.SetTab(kTabTest);
    }
}

// The first current level is reached in steps; an over-temperature trip during them ends
// the ramp where it happened, the drive not raised further. Leaving the tab ends the step
// with the heater off.
TEST_F(HeaterCalibration, AnOverTemperatureTripStopsTheRampToTheFirstCurrentLevel) {
    double fullDrive = 0;  // the drive at the first current level, reached untripped
    for (const bool tripped : {false, true}) {
        SCOPED_TRACE(tripped ? "tripped" : "not tripped");
        EnterTab();
        Tick();
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(1);
        Tick();
        ASSERT_EQ(HeaterDrive(), 0.0);
        Sim::Faults faults;
        faults.hiLimitTrip = tripped;
        Sim::TheInstrument().SetFaults(faults);
        for (int i = 0; i < 3 && HeaterDrive() == 0.0; ++i) Tick();
        const double ramped = HeaterDrive();
        if (!tripped) {
            ASSERT_GT(ramped, 0.0);
            EXPECT_NEAR(Sim::TheInstrument().Now().heaterAmps, gIcalLevels[1], 0.1 * gIcalLevels[1]);
            fullDrive = ramped;
        } else {
            EXPECT_NEAR(ramped, 0.1 * fullDrive, 0.02 * fullDrive) << "the ramp went on after the trip";
        }
        Sim::TheInstrument().SetFaults({});
        w_.SetTab(kTabTest);
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(HeaterDrive(), 0.0);
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

// The heater supply fails while a current level waits for the operator's entry: the step
// ends with the heater off, says why, and the calibration's buttons are back, rather than
// waiting on.
TEST_F(HeaterCalibration, AHeaterSupplyLostAtACurrentLevelEndsTheStep) {
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(1);
    TickUntil([] { return StageOn() && HeaterDrive() > 0.1; }, 4);
    Tick();
    ASSERT_TRUE(StageOn()) << "the level is driven";
    ASSERT_FALSE(view_.Enabled(CalButton(0)));
    Sim::TheInstrument().SetSupplyVolts(5);
    prompt_.ExpectMsgBox(HeaterSteps::kAbnormalReadingsText, Vb::vbOK, Vb::vbOKOnly,
                         HeaterSteps::Title(HeaterSteps::Step::Current));
    for (int tick = 0; tick < 4; ++tick) Tick();
    EXPECT_FALSE(StageOn());
    EXPECT_LT(std::fabs(HeaterDrive()), 0.001);
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(view_.Enabled(CalButton(0))) << "the other steps stay greyed for a step that has stopped";
    EXPECT_TRUE(prompt_.AllAnswered());
}

// The second model line's head: the voltage is read at a 9 A heater current, switched on
// after the clean-surfaces prompt, and checked at the operator's second press.
class SecondLineHeaterCalibration : public CalibrationRig {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        UseSecondModelLine();
        ASSERT_TRUE(gbSecondModel);
    }
};

TEST_F(SecondLineHeaterCalibration, TheVoltageIsReadAtNineAmpsAndCheckedAtTheSecondPress) {
    SenseErrors(1.03, 1.0, 0.02);
    EnterTab();
    Tick();
    prompt_.ExpectForm("frmCalCleanTestFaces", true);
    Tab().SonicClickCalBtn_Click(0);
    EXPECT_EQ(gCalibState, 1);
    Tick();  // prompt and switch-on
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(StageOn());
    EXPECT_EQ(view_.Text(MainCtl::txtMsg), "Enter measured voltage from Refcalor, then hit CAL.");
    EXPECT_NEAR(Sim::TheInstrument().Now().heaterAmps, 9.0, 0.1);
    Tick();
    Tick();
    const double truth = Sim::TheInstrument().Now().heaterVolts;
    Type(0, TrueVolts());
    Tab().SonicClickCalBtn_Click(0);
    EXPECT_EQ(gCalibState, -1);
    Tick();  // switched off, checked and adjusted
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(StageOn());
    EXPECT_EQ(HeaterDrive(), 0.0);
    EXPECT_TRUE(gCalDone[0]);
    EXPECT_TRUE(Acquiring());
    // The corrected scale reads the 9 A voltage within 0.2 %.
    const double sensed = (truth * 1.03 + 0.02) / Sim::StockCalibration(9201).scale[1];
    EXPECT_LT(RelativeError(sensed * gscale[kGs_VSense], truth), 0.002);
}

// The heater's readings turn implausible while the stage is on, at 9 A in the voltage step
// or at the current step's first level waiting for the meter's reading: the step ends with
// the heater off, told once, not left on with nothing watching it.
TEST_F(SecondLineHeaterCalibration, AnImplausibleReadingWhileOnEndsTheStepWithTheHeaterOff) {
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        EnterTab();
        Tick();
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(button);
        Tick();
        if (button == 1) {
            Tick();  // the level is set
            Tick();  // and waits for the reading
            ASSERT_EQ(gCalWork.ILevel, -1);
        }
        ASSERT_TRUE(StageOn());
        const size_t seen = prompt_.Seen().size();
        SenseErrors(0.02, 1.0);  // the voltage sense fails
        prompt_.ExpectMsgBox("Rear panel calibration port must be connected to Refcalor.");
        for (int i = 0; i < 4 && gCalibState != 10; ++i) Tick();
        EXPECT_EQ(gCalibState, 10);
        EXPECT_FALSE(StageOn());
        EXPECT_EQ(HeaterDrive(), 0.0);
        EXPECT_FALSE(gCalDone[size_t(button)]);
        EXPECT_TRUE(Acquiring());
        for (int i = 0; i < 3; ++i) Tick();  // the step stays ended: nothing tells it again
        EXPECT_FALSE(StageOn());
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(prompt_.Seen().size(), seen + 1) << "told once";
        SenseErrors(1.0, 1.0);
        w_.SetTab(kTabTest);
    }
}

// A head too warm to heat: the switch-on waits for it to cool, without asking again.
TEST_F(SecondLineHeaterCalibration, AWarmHeadDelaysTheSwitchOnWithoutASecondPrompt) {
    struct Case {
        int button;
        short waiting;  // what the step shows while it waits
    } const cases[] = {{0, 1}, {1, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EnterTab();
        Tick();
        prompt_.AllowModeless("frmResistWaitForTemp");
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(c.button);
        for (int i = 0; i < 3; ++i) {
            gChillerSetPt = 0;  // the head is warm against the gate's target
            Tick();
            EXPECT_TRUE(Acquiring()) << "the head's temperature is watched while the step waits";
        }
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(c.button == 0 ? gCalWork.VWaitHeadTemp : gCalWork.ILevel, c.waiting);
        EXPECT_FALSE(StageOn());
        gChillerSetPt = 18;  // cool enough now
        Tick();
        EXPECT_TRUE(StageOn());
        EXPECT_EQ(gCalWork.VWaitHeadTemp, 0);
        w_.SetTab(kTabTest);
        EXPECT_FALSE(StageOn());
    }
}

// ---- The heater is safe at every ending of a step -------------------------------------

// Each way a heater step ends with a word to the operator, a message or the warning sound of
// a refused adjustment: the power stage is off and the drive at 0 V when it comes, also
// where the step drives the heater up to that moment.
struct StepEnding {
    const char* name;
    int button;  // 0 voltage, 1 current
    bool secondModel;
    int level;  // current: the level whose reading ends the step (0: its first tick)
    std::function<void()> before = [] {};   // the instrument before the first press
    std::function<void()> atLevel = [] {};  // ... once the step drives the level that ends it
    bool enter = true;                      // the operator enters the meter's reading
    QString message = QString();            // empty: the refused adjustment's sound
};
void PrintTo(const StepEnding& e, std::ostream* os) { *os << e.name; }

// The heater's sense channels read their gains off the true values.
void Sense(double voltsGain, double ampsGain) {
    Sim::TheInstrument().SetHeaterSenseErrors({voltsGain, 0, ampsGain, 0});
}

const StepEnding kStepEndings[] = {
    {"VoltageTooLowAtNineAmps", 0, true, 0, [] {}, [] { Sense(0.5, 1.0); }, true,
     "Measured voltage is insufficient for calibration!"},
    {"NoVoltageEnteredAtNineAmps", 0, true, 0, [] {}, [] {}, false,
     "First enter the measured voltage under 'Actual'!"},
    {"VoltageAdjustmentRefusedAtNineAmps", 0, true, 0, [] { Sense(1.06, 1.0); }},
    {"VoltageTooLow", 0, false, 0, [] { Sense(0.5, 1.0); }, [] {}, true,
     "Measured voltage is insufficient for calibration!"},
    {"NoVoltageEntered", 0, false, 0, [] {}, [] {}, false,
     "First enter the measured voltage under 'Actual'!"},
    {"VoltageAdjustmentRefused", 0, false, 0, [] { Sense(1.06, 1.0); }},
    {"CurrentTooLow", 1, false, 2, [] {}, [] { Sense(1.0, 0.8); }, true,
     "Measured current is insufficient for calibration!"},
    {"NoCurrentEntered", 1, false, 1, [] {}, [] {}, false,
     "You must first enter the measured current (0.1 x mV reading)."},
    {"CurrentAdjustmentRefused", 1, false, 1, [] { Sense(1.0, 1.06); }},
    {"CurrentTooLowSecondLine", 1, true, 3, [] {}, [] { Sense(1.0, 0.8); }, true,
     "Measured current is insufficient for calibration!"},
    {"NoCurrentEnteredSecondLine", 1, true, 2, [] {}, [] {}, false,
     "You must first enter the measured current (0.1 x mV reading)."},
    {"CurrentAdjustmentRefusedSecondLine", 1, true, 1, [] { Sense(1.0, 1.06); }},
    {"InvalidThermocouple", 1, false, 0,
     [] {
         Sim::SensorErrors errors = Sim::TheInstrument().config().errors;
         errors.tcOffset[1] = 300;
         Sim::TheInstrument().SetErrors(errors);
     },
     [] {}, true, "Invalid thermocouple readings!  Check mating of top-cover connector"},
    {"AbnormalHeaterReadings", 1, false, 0, [] { Sim::TheInstrument().SetSupplyVolts(55); }, [] {}, true,
     "Voltage/current readings are abnormal which suggests a hardware problem."},
};

class HeaterStepEnding : public CalibrationRig, public testing::WithParamInterface<StepEnding> {
  protected:
    void SetUp() override {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam().secondModel) UseSecondModelLine();
        QDir().mkpath(gsAppPath + "Sounds");
        WriteBytes(gsAppPath + "Sounds/Attention.wav", "RIFF");
        modSound::SetSoundPlayer([this](const QString&) { told_.push_back({StageOn(), HeaterDrive()}); });
        prompt_.onPrompt = [this](const SeenPrompt& p) {
            if (p.kind == ExpectedPrompt::Message) told_.push_back({StageOn(), HeaterDrive()});
        };
    }
    void TearDown() override {
        modSound::SetSoundPlayer(nullptr);
        CalibrationRig::TearDown();
    }
    // The operator reads the meter (or not), types it in and presses the step's button.
    void EnterAndPress(const StepEnding& e, bool last) {
        const QString reading = e.button == 0 ? TrueVolts() : TrueAmps();
        Type(e.button, e.enter || !last ? reading : QString());
        if (last && !e.message.isEmpty()) prompt_.ExpectMsgBox(e.message);
        Tab().SonicClickCalBtn_Click(e.button);
        Tick();
    }

    struct Heater {
        bool stageOn;
        double drive;
    };
    std::vector<Heater> told_;
};

TEST_P(HeaterStepEnding, TheHeaterIsSafeWhenTheOperatorIsTold) {
    const StepEnding& e = GetParam();
    EnterTab();
    Tick();
    e.before();
    for (int tick = 0; tick < 3; ++tick) Tick();  // past the thermocouples' hold of an odd reading
    if (e.button == 0 && !e.secondModel) {
        // One press: the voltage shown is checked at once.
        EnterAndPress(e, true);
    } else {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        if (e.button == 1 && e.level == 0) prompt_.ExpectMsgBox(e.message);
        Tab().SonicClickCalBtn_Click(e.button);
        Tick();  // prompt, checks, power stage on
        const int levels = e.button == 0 ? 1 : e.level;
        for (int level = 1; level <= levels; ++level) {
            Tick();  // the level is set
            if (level == levels) {
                ASSERT_TRUE(StageOn()) << "the step drives the heater";
                ASSERT_GT(HeaterDrive(), 0.1);
                e.atLevel();
            }
            Tick();  // and read
            EnterAndPress(e, level == levels);
        }
    }
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(gCalibState, 10);
    EXPECT_FALSE(StageOn());
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_FALSE(told_[0].stageOn);
    EXPECT_LT(std::fabs(told_[0].drive), 0.001);
    // The ticks go on after the step's end (the program's timer runs them), with the heater
    // off.
    EXPECT_TRUE(Acquiring());
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_FALSE(StageOn());
}

INSTANTIATE_TEST_SUITE_P(Endings, HeaterStepEnding, testing::ValuesIn(kStepEndings),
                         [](const testing::TestParamInfo<StepEnding>& info) { return info.param.name; });

}  // namespace

namespace {

// The current step completes the calibration at its last level (0.25 A), each level read or
// the last one reading low: the record asks for the reference standards with the heater safe.
TEST_F(HeaterCalibration, TheLastStepAsksForTheReferenceStandardsWithTheHeaterSafe) {
    for (const bool lastReadsLow : {false, true}) {
        SCOPED_TRACE(lastReadsLow ? "the last level reads low" : "every level read");
        SenseErrors(1.0, 1.0);
        EnterTab();
        Tick();
        for (int step : {0, 3, 4, 5}) gCalDone[size_t(step)] = true;
        std::optional<bool> heatedAtForm;
        prompt_.onPrompt = [&heatedAtForm](const SeenPrompt& p) {
            if (p.text == "frmTcCalSerialNum") heatedAtForm = StageOn() || std::fabs(HeaterDrive()) > 0.001;
        };
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(1);
        Tick();  // prompt, checks, heater on
        for (int level = 1; level <= 5; ++level) {
            Tick();  // the level is set
            if (level == 5) {
                ASSERT_TRUE(StageOn());
                ASSERT_GT(HeaterDrive(), 0.01) << "the last level drives the heater";
                if (lastReadsLow) SenseErrors(1.0, 0.8);
                prompt_.ExpectForm("frmTcCalSerialNum", QVariantMap{{"OperatorName", "Ann"}});
            }
            Tick();  // and read
            Type(1, TrueAmps());
            Tab().SonicClickCalBtn_Click(1);
            Tick();  // checked and recorded
        }
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(heatedAtForm);
        EXPECT_FALSE(*heatedAtForm);
        EXPECT_TRUE(gCalDone[1]);
        EXPECT_FALSE(StageOn());
        EXPECT_TRUE(RecordLines().contains("          Calibration Performed by: Ann"))
            << RecordLines().join("\n").toStdString();
        prompt_.onPrompt = nullptr;
        w_.SetTab(kTabTest);
    }
}

}  // namespace
