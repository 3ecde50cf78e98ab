// The older program on the simulated model-9100 instrument with the default thermocouple
// calibrator, as --simulate serves it: outside a thermocouple calibration its lead is on
// no input, so a test measures the head and a baseline's gate sees the head's own
// temperatures; a thermocouple calibration has the operator put the lead on its channel
// and corrects that channel's errors. The simulated operator takes the sample out for a
// baseline test and puts it back after; the gauge reads the heated head's expansion besides
// the sample, as the program's correction expects.
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>
#include <memory>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "calibration/gauge_zeroing.h"
#include "calibration/tc_calibration.h"
#include "calibration/tc_calibration_forms.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "sim/sim_calibrators.h"
#include "sim/stock_calibration.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/samples_after_baseline.h"
#include "tests/support/served_calibrator.h"
#include "tests/support/tc_cal_operator.h"
#include "tests/support/tc_cal_windows.h"
#include "tests/support/tc_channel_cases.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

class OlderDefaultSimulator : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        ASSERT_TRUE(calibrator_.served) << "the default calibrator is served";
    }

    ServedCalibrator calibrator_;
};

// The model 9100's head adds its own 0.063 K/W to the worked example's 0.2 K/W sample.
TEST_F(OlderDefaultSimulator, ATestWithoutBaselineMeasuresTheHeadAndTheSample) {
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
    const double path =
        Sim::TheInstrument().plantParams().r23Head + Sim::TheInstrument().Now().sampleResistance;
    ASSERT_NEAR(path, 0.263, 1e-9);
    EXPECT_NEAR(gFinalR, path, 0.005 * path);
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Its gate waits for the head near the chiller's 18 °C, where the head rests.
TEST_F(OlderDefaultSimulator, ABaselineTestStartsHeating) {
    window_.SetValue(MainCtl::BaseLineCheckBox, 1);
    ChooseDataFile("Base1");
    prompt_.AllowModeless("frmResistWaitForTemp");  // shown while the gate waits
    const qint64 pressed = instrument_.clock.MonotonicMs();
    PressStart();
    ASSERT_TRUE(RunUntil([] { return gTestState == 1; }, 3 * 3600));
    EXPECT_LT(instrument_.clock.MonotonicMs() - pressed, 10 * 60 * 1000) << "ms before heating started";
}

// A baseline of the empty head, then samples measured against it, each in the program's
// own terms: its R and, with the thickness gauged, the data file's thickness and apparent
// conductivity. The baseline takes the head's own 0.063 K/W out of each.
TEST_F(OlderDefaultSimulator, ABaselineOfTheEmptyHeadLetsEachSampleMeasureItself) {
    Sim::Instrument& sim = Sim::TheInstrument();
    RunBaselineTest("Base1");
    ExpectBaselineOfTheEmptyHead("Base1");

    prompt_.AllowModeless("frmResistWaitForTemp");  // the head cools from one test to the next
    SysParams[kSp_PDFdataWrite] = 0.0;              // the data files only, no report
    int n = 0;
    for (const SampleAfterBaseline& c : SamplesAfterBaseline()) {
        SCOPED_TRACE(c.what);
        sim.SetSample(c.sample);
        SysParams[kSp_ThicknessData] = c.gauged ? 1.0 : 0.0;
        window_.SetText(MainCtl::TextBoxThickness, "0.010");  // read only when typed in
        const QString name = QStringLiteral("Sample%1").arg(++n);
        RunSampleAgainstBaseline("Base1", name);
        ASSERT_EQ(gTestState, 5);
        ASSERT_TRUE(RunUntil([] { return gTestState == -2; }));
        ExpectSampleResult(c, gsDataFolder + name + "_TIM.txt");
    }
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A serial calibrator on its port (or the manual one, set by hand), its lead put where the
// calibration tells the operator, and the Calibration tab entered.
class OlderTcCalibration : public OlderTestRig, protected TcCalOperator {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        InstallCalibration();
        modTcCal::SetReadyStateEntry(&modControl::EnterReadyState);
        modTcComm::ResetTcComm();
        for (const char* form : {"frmTcCalWait", "frmTcCalWaitMan", "frmTcCalSetup", "frmTcCalSetupMan"})
            prompt_.AllowModeless(form);
        window_.Calibration().EnterInstCalib();
        RunUntil([] { return false; }, 5);  // the readings of a few ticks
    }
    void TearDown() override {
        modTcCal::TcCalSettling().Close();
        modTcCal::TcCalDeviation().Close();
        calibratorOnPort_ = nullptr;
        lead_.reset();
        for (int tc = 1; tc <= 3; ++tc) Sim::TheInstrument().SetTcSource(tc, nullptr);
        modTcComm::ResetTcComm();
        modTcCal::SetReadyStateEntry(nullptr);
        OlderTestRig::TearDown();
    }

    void Connect(short type) {
        lead_.reset();
        calibrator_ = Sim::MakeSimCalibrator(type);
        calibrator_->SetTemperature(22);
        lead_ = std::make_unique<Sim::CalibratorLead>(*calibrator_);
        calibratorOnPort_ = calibrator_.get();
        gTcCalType = type;
        gbTcCalFound = true;  // the type was chosen before
    }
    // The thermocouple's reading with its present factors, a reference at t wired to it by hand.
    float ReadingAt(int tc, double t) {
        Sim::TheInstrument().SetTcSource(tc, [t] { return t; });
        RunUntil([] { return false; }, 3);
        Sim::TheInstrument().SetTcSource(tc, nullptr);
        return gReadings[size_t(tc)][0];
    }
    static void StockFactors() {
        const Sim::Calibration& k = Sim::StockCalibration(9100);
        for (int i = kGs_SlopeT1; i < kGs_SlopeT1 + 3; ++i) gscale[size_t(i)] = float(k.scale[size_t(i)]);
        for (int i = kGs_OffsetT1; i < kGs_OffsetT1 + 3; ++i) gscale[size_t(i)] = float(k.scale[size_t(i)]);
    }

  public:
    // What both programs' cases ask of a rig (tests/support/tc_channel_cases.h): the
    // thermocouple reading high through its stock factors, its calibrator connected (the serial
    // one a Martel 8001), the parameter file written and its CAL button pressed.
    void BeginChannel(bool manual, short tc) {
        const Sim::Calibration& stock = Sim::StockCalibration(9100);
        for (const int i : {kGs_SlopeT1 + tc - 1, kGs_OffsetT1 + tc - 1})
            gscale[size_t(i)] = float(stock.scale[size_t(i)]);
        Sim::SensorErrors e = Sim::TheInstrument().config().errors;
        e.tcOffset[size_t(tc - 1)] = TcChannel::kOffsetError;
        Sim::TheInstrument().SetErrors(e);
        if (manual) {
            ConnectManual(tc);
            gbTcCalFound = true;
        } else {
            Connect(modTcComm::kTcCalMartel8001);
        }
        ASSERT_TRUE(modFileUtils::ReadWriteSysFile(false));
        window_.Calibration().SonicClickCalBtn_Click(tc + 2);
        ASSERT_EQ(gCalibState, 4);
    }
    CalibrationTab& Tab() { return window_.Calibration(); }
    VirtualClock& Clock() { return instrument_.clock; }

  protected:
    std::unique_ptr<Sim::SimCalibrator> calibrator_;
    std::unique_ptr<Sim::CalibratorLead> lead_;  // unplugged before its calibrator goes
};

TEST_F(OlderTcCalibration, EachChannelRecoversItsSlopeAndOffsetErrors) {
    struct Case {
        short type;
        int tc;
        double slopePercent, offset;
    };
    const Case cases[] = {
        {modTcComm::kTcCalMartel8001, 1, 2, 1},
        {modTcComm::kTcCalUnical, 2, -2, -1},
        {modTcComm::kTcCalAdditel221A, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " Tc" << c.tc);
        StockFactors();
        Sim::SensorErrors e;
        e.tcSlopePercent[size_t(c.tc - 1)] = c.slopePercent;
        e.tcOffset[size_t(c.tc - 1)] = c.offset;
        Sim::TheInstrument().SetErrors(e);
        Connect(c.type);
        window_.Calibration().SonicClickCalBtn_Click(c.tc + 2);
        ASSERT_EQ(gCalibState, 4);
        // The settling wait runs out by itself; the operator presses Finish when it is asked for.
        ASSERT_TRUE(RunUntil(
            [] {
                modTcCal::TcCalDeviationForm& form = modTcCal::TcCalDeviation();
                if (form.controls().open && form.controls().buttonCaption == "Finish") form.Continue_Click();
                return gCalibState == 10;
            },
            3600));
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_TRUE(gCalDone[size_t(c.tc + 2)]);
        // The lead is off once the channel is done: every input reads the head, the
        // corrected one included.
        calibrator_->SetTemperature(80);
        RunUntil([] { return false; }, 3);
        const Sim::Instrument::State head = Sim::TheInstrument().Now();
        const double headTc[] = {head.tc1, head.tc2, head.tc3};
        for (int tc = 1; tc <= 3; ++tc)
            EXPECT_NEAR(gReadings[size_t(tc)][0], headTc[tc - 1], 0.3) << "Tc" << tc;
        for (double t : {15.0, 55.0, 95.0}) EXPECT_NEAR(ReadingAt(c.tc, t), t, 0.1) << "at " << t;
    }
}

// The same windows in the older program, whose ticks its module's buffers raise: a click or
// the close box given between two ticks acts within the next one.
struct OlderWindowCase {
    const char* name;
    bool atFinish;  // else at the settling window
    bool closeBox;  // else the button: Abort Calibration, or Finish
    bool finished;
};

void PrintTo(const OlderWindowCase& c, std::ostream* os) { *os << c.name; }

// The calibration's own windows take the prompts in place of the scripted operator.
class OlderTcCalibrationOnWindows : public OlderTcCalibration {
  protected:
    void SetUp() override {
        OlderTcCalibration::SetUp();
        RegisterTcCalForms();
        SetPromptPort(&port_);
    }
    void TearDown() override {
        SetPromptPort(&prompt_);
        OlderTcCalibration::TearDown();
        WindowInput::Deliver();
    }
    QtPrompt port_;
};

class OlderTcCalibrationWindows : public OlderTcCalibrationOnWindows,
                                  public testing::WithParamInterface<OlderWindowCase> {};

TEST_P(OlderTcCalibrationWindows, TheOperatorsInputActsWithinATick) {
    const OlderWindowCase& c = GetParam();
    StockFactors();
    Sim::SensorErrors e;
    e.tcOffset[0] = 0.8;
    Sim::TheInstrument().SetErrors(e);
    Connect(modTcComm::kTcCalMartel8001);
    const auto before = gscale;
    window_.Calibration().SonicClickCalBtn_Click(3);
    ASSERT_TRUE(RunUntil(
        c.atFinish ? &FinishShown : +[] { return SettlingWindow() != nullptr; }, 3600));
    WindowInput::Deliver();  // the window laid out and drawn as the operator sees it
    QPointer<QWidget> form = c.atFinish ? static_cast<QWidget*>(DeviationWindow()) : SettlingWindow();
    ASSERT_TRUE(form);
    if (c.closeBox)
        WindowInput::CloseBox(*form);
    else
        WindowInput::Click(c.atFinish ? *DeviationWindow()->SonicClickContinueBtn
                                      : *SettlingWindow()->SonicClickAbortBtn);
    WindowInput::Deliver();
    EXPECT_TRUE(RunUntil([] { return gCalibState == 10; }, 2)) << "within a tick";
    RunUntil([] { return false; }, 3);
    EXPECT_FALSE(form && form->isVisible());
    EXPECT_EQ(gCalDone[3], c.finished);
    if (c.finished)
        EXPECT_NEAR(gscale[kGs_OffsetT1], before[kGs_OffsetT1] - 0.8, 0.05);
    else
        EXPECT_EQ(gscale, before);
}

INSTANTIATE_TEST_SUITE_P(Windows, OlderTcCalibrationWindows,
                         testing::Values(OlderWindowCase{"SettlingAbortCalibration", false, false, false},
                                         OlderWindowCase{"SettlingCloseBox", false, true, false},
                                         OlderWindowCase{"Finish", true, false, true},
                                         OlderWindowCase{"FinishCloseBox", true, true, false}),
                         [](const testing::TestParamInfo<OlderWindowCase>& info) {
                             return std::string(info.param.name);
                         });

// A click given while a tick runs means what the window showed when it was given.
using OlderTcCalibrationHeldClick = TcChannel::HeldClickTest<OlderTcCalibrationOnWindows>;
TEST_P(OlderTcCalibrationHeldClick, TheSerialButtonMeansWhatItShowed) { CheckTheButtonMeansWhatItShowed(); }
INSTANTIATE_TEST_SUITE_P(Windows, OlderTcCalibrationHeldClick, testing::ValuesIn(TcChannel::kHeldClicks),
                         TcChannel::HeldClickName);

using OlderTcCalibrationSettlingHeldAbort = TcChannel::SettlingHeldAbortTest<OlderTcCalibrationOnWindows>;
TEST_P(OlderTcCalibrationSettlingHeldAbort, AnAbortGivenAsTheWaitEndsAborts) {
    CheckAnAbortGivenAsTheWaitEndsAborts();
}
INSTANTIATE_TEST_SUITE_P(Held, OlderTcCalibrationSettlingHeldAbort,
                         testing::Values(HeldAs::Click, HeldAs::PressedInTheTickReleasedAfter,
                                         HeldAs::PressedInTheTickTakenFirstReleasedAfter,
                                         HeldAs::PressedInTheTickReleasedAfterUnderX),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Quit while the deviation list waits, the end from outside after an answer, and two channels
// one after the other, as both programs take them.
using OlderTcChannelFault = TcChannel::FaultTest<OlderTcCalibration>;
TEST_P(OlderTcChannelFault, AFaultEndsTheChannelWithItsWindows) { CheckAFaultEndsTheChannelWithItsWindows(); }
INSTANTIATE_TEST_SUITE_P(Fault, OlderTcChannelFault, testing::ValuesIn(TcChannel::kFaultCases),
                         TcChannel::FaultCaseName);

using OlderTcChannelQuit = TcChannel::QuitTest<OlderTcCalibration>;
TEST_P(OlderTcChannelQuit, NoChangesNothingYesEndsTheChannelWithItsWindows) { CheckQuitWhileTheListWaits(); }
INSTANTIATE_TEST_SUITE_P(Quit, OlderTcChannelQuit, testing::ValuesIn(TcChannel::kQuitCases),
                         TcChannel::QuitCaseName);

using OlderTcChannelOrderedEnd = TcChannel::EndTest<OlderTcCalibration>;
TEST_P(OlderTcChannelOrderedEnd, TheOrderedEndKeepsOnlyTheFinishGiven) {
    CheckTheOrderedEndKeepsOnlyTheFinishGiven();
}
INSTANTIATE_TEST_SUITE_P(EndRequest, OlderTcChannelOrderedEnd, testing::ValuesIn(TcChannel::kEndCases),
                         TcChannel::EndCaseName);

using OlderTcTwoChannels = TcChannel::TwoChannelsTest<OlderTcCalibration>;
TEST_P(OlderTcTwoChannels, EachChannelIsSavedByItsOwnFinish) { CheckEachChannelIsSavedByItsOwnFinish(); }
INSTANTIATE_TEST_SUITE_P(OneAfterTheOther, OlderTcTwoChannels,
                         testing::ValuesIn(TcChannel::kTwoChannelsCases), TcChannel::TwoChannelsCaseName);

}  // namespace
