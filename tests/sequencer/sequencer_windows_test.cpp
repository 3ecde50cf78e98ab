// Logic of the sequencer's windows: the compression wizard, the sample-temperature
// estimator, the data summary and the pressure-range dialog.
#include <gtest/gtest.h>

#include <QFile>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/model_constants.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "platform/vb_format.h"
#include "sequencer/compression_wizard.h"
#include "sequencer/install_sequencer.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/summary_windows.h"
#include "sequencer/targets.h"
#include "sequencer/tsamp_estimator.h"
#include "tests/sequencer/sequencer_test_env.h"

namespace {

const QString kCorrectlySet = QStringLiteral("Sample-thickness is now correctly set.\nHit 'Begin Test'");

class CompressionWizardTest : public SequencerTest {
  protected:
    void SetUp() override {
        SequencerTest::SetUp();
        SysParams[kSp_ThicknessData] = 2.0;        // thickness by compression ratio
        SysParams[kSp_ChillerDefaultTemp] = 18.0;  // as the ready state leaves it
    }
    void TearDown() override { modDasCalls::SetReadSetProcessor(nullptr); }

    // Opens the wizard with a gauged thickness and a ratio in its box.
    void OpenWith(float thickness, short ratio) {
        gThickness = thickness;
        gCompressionRatio = ratio;
        CompressionWizard::Open();
    }
};

}  // namespace

// The first press of the main button: too thin a sample is refused and changes
// nothing; otherwise the thickness to turn the hand wheel to, or that it is already set.
TEST_F(CompressionWizardTest, ComputesTheThicknessToSet) {
    const struct Case {
        const char* name;
        bool english;
        float thickness;
        short ratio;
        bool refused;
        QString instruction;
    } cases[] = {
        {"0.0099 inch is too thin", true, 0.0099f, 10, true, {}},
        {"0.01 inch passes", true, 0.01f, 10, false, kCorrectlySet},
        {"0.0251 cm is too thin", false, 0.0251f, 10, true, {}},
        {"0.0260 cm passes", false, 0.026f, 10, false, kCorrectlySet},
        {"ratio 0 is set at once", true, 0.05f, 0, false, kCorrectlySet},
        {"20 % of 0.1 inch", true, 0.1f, 20, false,
         "Set gauged sample-thickness to .0820 inch using the manual hand-wheel and 'Begin Test'."},
        {"20 % of 0.254 cm", false, 0.254f, 20, false,
         "Set gauged sample-thickness to .2083 cm using the manual hand-wheel and 'Begin Test'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbEnglishUnits = c.english;
        OpenWith(c.thickness, c.ratio);
        if (c.refused)
            prompt_.ExpectMsgBox(
                "Gauged-thickness is too small for compression control.\nCheck measurement or use "
                "alternative thickness-control-option.",
                Vb::vbOK, Vb::vbOKOnly, "Error: Insufficient Thickness");
        CompressionWizard::MainButton();
        const CompressionWizardState& w = gCompressionWizard;
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(w.computed, !c.refused);
        EXPECT_EQ(w.instructionVisible, !c.refused);
        EXPECT_EQ(w.mainButtonText, c.refused ? "Compute Required Thickness" : "Begin Test");
        if (!c.refused) {
            EXPECT_EQ(w.instruction, c.instruction);
        }
        EXPECT_TRUE(w.visible);
    }
}

// Opening pulls a stored ratio into the up-down's range and shows the live thickness.
TEST_F(CompressionWizardTest, OpeningPullsTheRatioIntoRange) {
    const struct Case {
        short stored, kept;
        QString text;
    } cases[] = {{-5, 0, ""}, {0, 0, ""}, {25, 25, "25"}, {90, 90, "90"}, {120, 90, "90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        OpenWith(0.0512f, c.stored);
        EXPECT_EQ(gCompressionRatio, c.kept);
        EXPECT_EQ(gCompressionWizard.ratioText, c.text);
        EXPECT_EQ(gCompressionWizard.gaugedText, ".0512");
        EXPECT_EQ(gCompressionWizard.unitsText, "inch");
        EXPECT_FALSE(gCompressionWizard.instructionVisible);
    }
    CompressionWizard::StepRatio(5);
    EXPECT_EQ(gCompressionWizard.ratioText, "90") << "the up-down stops at its maximum";
    CompressionWizard::StepRatio(-100);
    EXPECT_EQ(gCompressionWizard.ratioText, "0") << "and at its minimum";
}

// Begin Test keeps the ratio for the run, writes the settings file and closes.
TEST_F(CompressionWizardTest, BeginTestKeepsTheRatio) {
    OpenWith(0.05f, 10);
    CompressionWizard::StepRatio(5);
    CompressionWizard::MainButton();
    ASSERT_TRUE(gCompressionWizard.computed);
    CompressionWizard::MainButton();
    EXPECT_EQ(gCompressionRatio, 15);
    EXPECT_FALSE(CompressionWizard::Visible());
    EXPECT_FALSE(gbTerminatePending);
    EXPECT_TRUE(QFile::exists(modIO::SettingsFilePath()));
}

// Cancel, also after a computation, ends the test on the next tick.
TEST_F(CompressionWizardTest, CancelEndsTheTest) {
    for (const bool computeFirst : {false, true}) {
        SCOPED_TRACE(computeFirst);
        gTestState = -1;
        gbTerminatePending = false;
        OpenWith(0.05f, 10);
        if (computeFirst) CompressionWizard::MainButton();
        CompressionWizard::Cancel();
        EXPECT_TRUE(gbTerminatePending);
        EXPECT_FALSE(CompressionWizard::Visible());
        Tick(Volts(30, 29, 28));
        EXPECT_EQ(gTestState, -2);
    }
}

// While the wizard is open its own read cycles hold the test in the initialise state
// and mirror the live thickness; a ready tick hides it.
TEST_F(CompressionWizardTest, ReadCyclesWaitForTheOperator) {
    InstallSequencer([] { return true; });
    prompt_.ExpectForm("frmChillerSetPt");  // manual chiller: its set point, once
    gTestState = -1;
    OpenWith(0, 10);
    ASSERT_TRUE(gCompressionWizard.timerOn) << "the 9121 gauges while the thickness is set";
    for (int i = 0; i < 3; ++i) {
        CompressionWizard::Tick();
        RunPostedCalls();
    }
    EXPECT_EQ(gTestState, -1);
    EXPECT_GT(gThickness, 0.001f);
    EXPECT_EQ(gCompressionWizard.gaugedText, Vb::Format(gThickness, QStringLiteral(".0000")));

    gTestState = -2;
    CompressionWizard::Tick();
    EXPECT_FALSE(CompressionWizard::Visible());
    EXPECT_FALSE(gCompressionWizard.timerOn);
}

// The estimator takes 0.005..8 K/W; below 0.01 K/W only the second model line is
// estimated.
TEST_F(SequencerTest, TsampEstimatorRangeOfR) {
    const struct Case {
        float r;
        bool accepted, firstLine;
    } cases[] = {{0.004f, false, false}, {0.005f, true, false}, {0.0099f, true, false},
                 {0.01f, true, true},    {8.0f, true, true},    {8.01f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        if (!c.accepted) prompt_.ExpectMsgBox("Sample Resistance out-of-range", Vb::vbOK, Vb::vbOKOnly, "");
        const TsampEstimator::Result r = TsampEstimator::Run(c.r, 10, 60);
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(r.accepted, c.accepted);
        EXPECT_EQ(r.firstLine, c.firstLine);
        EXPECT_EQ(r.tsMax9100.isEmpty(), !c.firstLine);
        EXPECT_EQ(r.tsMin9100.isEmpty(), !c.firstLine);
        EXPECT_EQ(r.tsMax9200.isEmpty(), !c.accepted);
        if (c.accepted) {
            EXPECT_GT(Vb::Val(r.tsMax9200), Vb::Val(r.tsMin9200));
        }
    }
}

// The lowest sample temperature is what the heater's floor (5 W) gives at the lowest set point, as
// the set-point search judges reach, not the normal power's: a plant 2 K/W from the sample's middle
// to the coolant, its normal power 10 W.
TEST_F(SequencerTest, TsampEstimatorsLowestTemperatureIsTheHeatersFloors) {
    const auto plant = [](float setPt, float, float& Ts, float& W, bool bMax, bool) {
        W = bMax ? 200 : 10;
        Ts = setPt + 2 * W;
    };
    const TsampEstimator::Result r = TsampEstimator::Run(3.0f, 10, 60, plant);
    EXPECT_EQ(r.tsMin9100.toStdString(), "20");
    EXPECT_EQ(r.tsMin9200.toStdString(), "20");
    EXPECT_EQ(r.tsMax9200.toStdString(), "460");
}

// Each line is estimated on its model's constants; the installed model's are back
// afterwards.
TEST_F(SequencerTest, TsampEstimatorSwitchesModelsAndRestores) {
    const struct Case {
        int installed, firstLine;
    } cases[] = {{9100, 9100}, {9101, 9101}, {9121, 9100}, {9201, 9100}, {9221, 9100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        SysParams[kSp_TesterModel] = double(c.installed);
        ModGlobals::SetModelConstants();
        const auto constants = gConst;
        const bool secondModel = gbSecondModel;
        struct Seen {
            int model;
            float r30;
            bool bMax;
        };
        std::vector<Seen> seen;
        const auto recorder = [&seen](float setPt, float R, float& Ts, float& W, bool bMax,
                                      bool bDefaultNet) {
            EXPECT_TRUE(bDefaultNet);
            seen.push_back({int(SysParamNum(kSp_TesterModel)), gConst[24], bMax});
            modControl::GetTsW(setPt, R, Ts, W, bMax, bDefaultNet);
        };
        TsampEstimator::Run(0.5f, 10, 60, recorder);
        ASSERT_EQ(seen.size(), 4u);
        const float r30of9100 = 0.012f;
        EXPECT_EQ(seen[0].model, c.firstLine);
        EXPECT_EQ(seen[0].r30 == r30of9100, c.firstLine == 9100);
        EXPECT_EQ(seen[1].model, c.firstLine);
        EXPECT_TRUE(seen[0].bMax);
        EXPECT_FALSE(seen[1].bMax);
        EXPECT_EQ(seen[2].model, 9201);
        EXPECT_EQ(seen[3].model, 9201);
        EXPECT_EQ(SysParamNum(kSp_TesterModel), c.installed);
        EXPECT_EQ(gConst, constants);
        EXPECT_EQ(gbSecondModel, secondModel);
    }
}

// The data summary in both unit systems.
TEST_F(SequencerTest, ConverterTextsInBothUnits) {
    const struct Case {
        bool english;
        float ra, thickness;
        std::array<QString, 5> texts;
    } cases[] = {
        {true, 1, 0.01f, {"1.000", "6.452", "0.010", "0.025", "0.394"}},
        {false, 6.4516f, 0.0254f, {"1.000", "6.452", "0.010", "0.025", "0.394"}},
        {true, 0, 0.01f, {"0.000", "0.000", "0.010", "0.025", "-"}},
        {true, 0.01f, 0.04f, {"0.010", "0.065", "0.040", "0.102", "157.5"}},
        {true, 0.1f, 0.02f, {"0.100", "0.645", "0.020", "0.051", "7.87"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra);
        gbEnglishUnits = c.english;
        gFinalRA = c.ra;
        gKThickness = c.thickness;
        EXPECT_EQ(ConverterWindow::Texts(), c.texts);
    }
}

// The ready tick's refresh shows the requested summary when there is a result, warns
// once when there is none, and hides it once the request is taken back.
TEST_F(SequencerTest, RefreshConverterWindowFollowsTheRequest) {
    const struct Case {
        const char* name;
        bool requested, showing;
        float r;
        int visibleArg;  // -1 no window call
        bool warns, requestedAfter, showingAfter;
    } cases[] = {
        {"shows a result", true, false, 0.5f, 1, false, true, true},
        {"warns without a result", true, false, 0, -1, true, false, false},
        {"hides when taken back", false, true, 0.5f, 0, false, false, false},
        {"stays while requested", true, true, 0.5f, -1, false, true, true},
        {"nothing to do", false, false, 0.5f, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbShowConverter = c.requested;
        gbConverterVisible = c.showing;
        gFinalR = c.r;
        gKThickness = 0.01f;
        if (c.warns)
            prompt_.ExpectMsgBox("Data converter requires valid on-screen data", Vb::vbOK, Vb::vbExclamation,
                                 "Valid Data Absent");
        if (c.visibleArg >= 0) prompt_.ExpectModeless("frmConverterWindow");
        const size_t before = prompt_.Seen().size();
        modUtils::RefreshConverterWindow();
        modUtils::RefreshConverterWindow();  // a second ready tick asks nothing more
        EXPECT_TRUE(prompt_.AllAnswered());
        ASSERT_EQ(prompt_.Seen().size(), before + (c.warns || c.visibleArg >= 0 ? 1 : 0));
        if (c.visibleArg >= 0) {
            EXPECT_EQ(prompt_.Seen().back().args.value("Visible").toBool(), c.visibleArg == 1);
        }
        EXPECT_EQ(gbShowConverter, c.requestedAfter);
        EXPECT_EQ(gbConverterVisible, c.showingAfter);
    }
}

// OK on the pressure-range dialog: only another kit asks for its installation and
// takes its cylinder area; every closing marks the step as left.
TEST_F(SequencerTest, PressureRangeKitChoice) {
    const struct Case {
        short opening, selected;
        bool asks;
        short kitAfter;
        float areaAfter;
    } cases[] = {{1, 1, false, 1, 1.75f}, {1, 3, true, 3, 7.069f}, {3, 0, true, 0, 0.878f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        gPressKit = c.opening;
        SysParams[kSp_CylinderArea] = double(gPressKits[size_t(c.opening)][0]);
        gbUserAbort = false;
        if (c.asks)
            prompt_.ExpectMsgBox("You must now install Pressure Range Kit " + QString::number(c.selected),
                                 Vb::vbOK, Vb::vbOKOnly, "Install Kit Alert");
        PressureRange::Ok(c.opening, c.selected);
        PressureRange::Closing();
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(gPressKit, c.kitAfter);
        EXPECT_FLOAT_EQ(float(SysParamNum(kSp_CylinderArea)), c.areaAfter);
        EXPECT_TRUE(gbUserAbort);
    }
    EXPECT_EQ(PressureRange::KitCaption(2, false), "Kit 2  (Contact Press. 100 - 1150 kPa)");
    EXPECT_EQ(PressureRange::KitCaption(0, true), "Kit 0  (Contact Pressure 6 - 46 psi)");
}
