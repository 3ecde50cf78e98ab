// Results and their texts: R and RA from the readings in both unit systems, the
// accuracy estimate, the apparent conductivity and the texts of each result.
#include "sequencer/results.h"

#include <gtest/gtest.h>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "sequencer/result_math.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "tests/sequencer/sequencer_test_env.h"

namespace {

class Results : public SequencerTest {
  protected:
    void SetUp() override {
        SequencerTest::SetUp();
        for (auto& row : gBaselineTable) row.fill(0);
        gbBaseLineTest = false;
        gAmbientTemp = 22;
        gChillerSetPt = 18;
        gThickTempAdj = 0;
        gConvergence = 0;
        gTestState = 4;
        SetReadings(83, 74.75f, 28.3f, 209.2f);
    }
    // The same readings in every averaging row.
    static void SetReadings(float tc1, float tc2, float tc3, float power) {
        for (int row = 0; row < 6; ++row) {
            gReadings[1][row] = tc1;
            gReadings[2][row] = tc2;
            gReadings[3][row] = tc3;
        }
        gPowerReadings.fill(power);
    }
};

// R = (Tc2 - Tc3) / (P - HL) less the baseline's RA over the area; HL from the block's
// mean over the room (or the gauge-zeroing temperature without an ambient reading).
TEST_F(Results, ResistanceAndAreaNormalisedResistanceInBothUnitSystems) {
    struct Case {
        float ambient;
        float baselineRAPerInch2;  // the baseline's RA in K-in^2/W
        float r;
    };
    // HL = (78.875 - 22) / 20 = 2.84375 W, so P - HL = 206.35625 W.
    const float bare = 46.45f / 206.35625f;
    const Case cases[] = {
        {22, 0, bare},
        {0, 0, bare},  // GaugeNullTemp is 22 as well
        {22, 0.0332f, bare - 0.0332f / 1.327f},
    };
    for (const Case& c : cases) {
        gAmbientTemp = c.ambient;
        gbEnglishUnits = true;
        gBaselineTable[1][2] = c.baselineRAPerInch2;
        const float rEnglish = modControl::CalcFinalR(true);
        const float raEnglish = gFinalRA;
        gbEnglishUnits = false;
        gBaselineTable[1][2] = c.baselineRAPerInch2 / 0.155f;
        const float rMetric = modControl::CalcFinalR(true);
        const float raMetric = gFinalRA;
        SCOPED_TRACE(c.ambient);
        EXPECT_NEAR(rEnglish, c.r, 1e-5);
        EXPECT_NEAR(rMetric, rEnglish, 1e-5);
        EXPECT_NEAR(raEnglish, c.r * 1.327f, 1e-5);
        EXPECT_NEAR(raMetric / raEnglish, 6.4516, 1e-3);
    }
    EXPECT_NEAR(ResultMath::AreaInUse(1.327f, false), 8.5613, 1e-4);
}

TEST_F(Results, TheFinishedStateWritesTheEstimatesAndAnErrorGivesZeroKeepingThem) {
    gTestState = 5;
    gBaselineTable[1][2] = 0.01f;
    gFinalRA = 0;
    modControl::CalcFinalR(false);
    EXPECT_EQ(gFinalRA, 0) << "RA is kept only when asked";
    EXPECT_EQ(modControl::GetCalcRestimates(), ",2.84,0.010,18");

    SetReadings(83, 74.75f, 28.3f, 2.84375f);  // power all lost to the room
    prompt_.ExpectMsgBox("modControl.CalcFinalR");
    EXPECT_EQ(modControl::CalcFinalR(true), 0);
    EXPECT_EQ(modControl::GetCalcRestimates(), ",2.84,0.010,18");
    EXPECT_EQ(gFinalRA, 0);
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(Results, AccuracyEstimateIsZeroForATinyResistanceOrPower) {
    struct Case {
        float r, power;
        bool zero;
    };
    const Case cases[] = {
        {0.00009f, 200, true}, {0.0001f, 200, false}, {0.2f, 0.09f, true}, {0.2f, 0.1f, false}};
    for (const Case& c : cases) {
        const float u = modUtils::KUncertainty(c.r, c.power);
        EXPECT_EQ(u == 0, c.zero) << c.r << " " << c.power << " " << u;
    }
    // Sample at 50 C, 40 K across it, no heat loss: 1 % at the nominal area, twice that
    // at half the area.
    EXPECT_NEAR(ResultMath::Uncertainty(0.2f, 200, 50, 0, 200, 1.327f, 1.327f), 1.0, 1e-6);
    EXPECT_NEAR(ResultMath::Uncertainty(0.2f, 200, 50, 0, 200, 1.327f, 0.6635f), 2.0, 1e-6);
    // The worked example: about 1.3 %.
    EXPECT_NEAR(modUtils::KUncertainty(0.225f, 209.2f), 1.3, 0.1);
}

// R takes the power of the 20-reading means at every stage; the accuracy's heat-loss
// term takes the power of its stage's own row. Stage 3, the block 30 K warmer than the
// worked example: HL = (108.875 - 22) / 20 = 4.34375 W, P - HL = 204.85625 W,
// R = 46.45 / 204.85625 and the sample at 79.9 °C, shown "80". Every power row holds
// its own value, so a neighbouring row's read shows.
TEST_F(Results, ResistanceAndAccuracyTakeTheirOwnPowerRows) {
    gTestState = 3;
    SetReadings(113, 104.75f, 58.3f, 0);
    gPowerReadings = {110, 120, 130, 140, 150, 209.2f, 170};
    const float r = 46.45f / 204.85625f;
    EXPECT_NEAR(modControl::CalcFinalR(true), r, 1e-6);
    ASSERT_EQ(modControl::GetSampleTempText(0, true, false), "80");
    // |50 - 80| / 30 + 40 / (0.2 x 200) + 35 x 4.34375 / (150 - 4.34375), at the nominal area.
    const float expected = 1.0f + 1.0f + 35 * 4.34375f / 145.65625f;
    EXPECT_NEAR(modUtils::KUncertainty(0.2f, 200), expected, 1e-5);
    // The temperature term alone: 20 K from 50 °C adds two thirds of a percent.
    EXPECT_NEAR(ResultMath::Uncertainty(0.2f, 200, 30, 0, 200, 1.327f, 1.327f), 1.0 + 20.0 / 30, 1e-6);
}

// The sample temperature is close to the command within 2 K either way; otherwise the
// command is pegged towards it. 74.75 and 28.3 put the sample at 49.9 °C, 28.55 at 50.0.
TEST_F(Results, TheSampleTemperatureIsCloseWithinTwoKelvin) {
    struct Case {
        const char* name;
        float tc3;
        short command;
        bool close;
        short pegged;
    };
    const Case cases[] = {
        {"TwoKelvinBelowTheCommand", 28.55f, 52, true, 0},
        {"TwoKelvinAboveTheCommand", 28.55f, 48, true, 0},
        {"JustOverTwoKelvinBelow", 28.3f, 52, false, 1},
        {"JustUnderTwoKelvinAbove", 28.3f, 48, true, 0},
        {"FarAbove", 28.3f, 47, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetReadings(83, 74.75f, c.tc3, 209.2f);
        ASSERT_EQ(modControl::GetSampleTempText(1, true, false), c.tc3 < 28.4f ? "49.9" : "50.0");
        TempComd = c.command;
        gTsampPegged = 0;
        EXPECT_EQ(modControl::SampleTempClose(true), c.close);
        EXPECT_EQ(gTsampPegged, c.pegged);
    }
    gTsampPegged = 1;
    TempComd = 80;
    EXPECT_TRUE(modControl::SampleTempClose(false)) << "a pegged command counts as close";
}

// A result is limited only when the test could not bring the sample to its command and it stands
// off the command beyond the control band: a sample the search once pegged that came within the
// band is at its command. 74.75 and 28.3 put the sample at 49.9 °C.
TEST_F(Results, ASampleTemperatureIsLimitedOnlyOffItsCommandBeyondTheBand) {
    struct Case {
        const char* name;
        short command;
        short pegged;
        bool baseline;
        bool limited;
    };
    const Case cases[] = {
        {"AtItsCommand", 50, 0, false, false},
        {"PeggedButAtItsCommand", 50, 1, false, false},
        {"PeggedAboveWithinTheBand", 48, -1, false, false},
        {"PeggedBelowJustBeyondTheBand", 52, 1, false, true},
        {"PeggedAboveFarOff", 25, -1, false, true},
        {"OffButNeverPegged", 25, 0, false, false},
        {"ABaselinePoint", 25, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gbBaseLineTest = c.baseline;
        TempComd = c.command;
        gTsampPegged = c.pegged;
        EXPECT_EQ(modControl::SampleTempLimited(), c.limited);
    }
}

// A continuous or repeating series saves result after result at one command: each is told on its
// own, so one saved at its command after a limited one takes the limited text off the status bar.
TEST_F(Results, AResultAtItsCommandAfterALimitedOneIsNotToldAsLimited) {
    const QString limited = QStringLiteral("Result saved at a limited sample temperature");
    TempComd = 52;
    gTsampPegged = 1;
    ASSERT_TRUE(modControl::SampleTempLimited());
    modControl::BookResultSaved();
    ASSERT_TRUE(window_.StatusText(1).startsWith(limited)) << window_.StatusText(1).toStdString();
    // The sample 2 °C warmer by the next result: within the band of its command.
    SetReadings(83, 76.75f, 30.3f, 209.2f);
    ASSERT_FALSE(modControl::SampleTempLimited());
    modControl::BookResultSaved();
    EXPECT_FALSE(window_.StatusText(1).startsWith(limited))
        << "still told of the last result: " << window_.StatusText(1).toStdString();
}

// A window holds still only with the heat the heated column still stores within the chosen accuracy,
// however still R held. That heat is judged over a minute at least: within a window's first minute
// its own figure understates (a few seconds of movement over a minute), so the window before's
// holds, and a Stop's Yes then saves no result the window before refused.
TEST_F(Results, AWindowsFirstMinuteKeepsTheStoredHeatOfTheWindowBefore) {
    const float r = modControl::CalcFinalR(false);
    gElapsedSec = 0;
    modControl::BeginAveraging();
    modControl::NoteAveragedR(r);
    // The heater block 1 K warmer a minute on: about 1271 J/K x 1 K / 60 s, some 10 % of its power.
    gElapsedSec = 60;
    SetReadings(84, 74.75f, 28.3f, 209.2f);
    modControl::NoteAveragedR(r);
    ASSERT_GT(modControl::StoredHeatShare(), modControl::StoredHeatLimit());
    EXPECT_FALSE(modControl::HeldStillThroughAveraging(r)) << "R held, but the column still stores heat";
    ASSERT_TRUE(modControl::AverageAnotherWindow(r));
    struct Moment {
        int seconds;  // into the next window, its column still
        bool held;
    };
    for (const Moment m : {Moment{5, false}, Moment{59, false}, Moment{60, true}}) {
        SCOPED_TRACE(m.seconds);
        gElapsedSec = 60 + m.seconds;
        modControl::NoteAveragedR(r);
        EXPECT_EQ(modControl::HeldStillThroughAveraging(r), m.held) << modControl::StoredHeatShare() << " %";
    }
}

TEST_F(Results, ApparentConductivityNeedsAnRAAndAThickness) {
    struct Case {
        float thickness, ra;
        bool english;
        float k;
    };
    const Case cases[] = {
        {0.01f, 0.000999f, true, 0},
        {0.01f, 0.001f, true, 0.01f / 0.001f / 0.0254f},
        {0, 0.2f, true, 0},
        {0.0254f, 0.2f, false, 0.0254f / 0.2f * 100},
        {0.01f, 0.2654f, true, 0.01f / 0.2654f / 0.0254f},
    };
    for (const Case& c : cases) {
        gKThickness = c.thickness;
        gFinalRA = c.ra;
        gbEnglishUnits = c.english;
        EXPECT_NEAR(modUtils::ApparentK(), c.k, c.k * 1e-5) << c.thickness << " " << c.ra;
    }
}

TEST_F(Results, NumbersAreShownByMagnitude) {
    const std::pair<float, const char*> cases[] = {{10, "10.00"},  {10.01f, "10.0"},   {1, "1.000"},
                                                   {1.5f, "1.50"}, {0.1234f, "0.123"}, {0, "-"},
                                                   {-2, "-"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(modUtils::FormatByMagnitude(x), text) << x;
}

TEST_F(Results, ThicknessUncertaintyHasItsMinimum) {
    struct Case {
        float adjust;
        bool english;
        const char* text;
        float u;
    };
    const Case cases[] = {
        {0, true, " ±0.0010 in", 0.001f},
        {0, false, " ±0.0025 cm", 0.00254f},
        {0.004f, true, " ±0.0010 in", 0.001f},  // 0.0009 in is raised to the minimum
        {-0.01f, true, " ±0.0015 in", 0.0015f},
    };
    for (const Case& c : cases) {
        gThickTempAdj = c.adjust;
        gbEnglishUnits = c.english;
        float u = 0;
        const QString text = modUtils::ThicknessUncertaintyText(u);
        EXPECT_NEAR(u, c.u, 1e-6) << c.adjust;
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_F(Results, ThicknessAccuracyAndConductivityTexts) {
    struct Case {
        const char* what;
        short mode;
        float value;
        bool numberOnly;
        bool baseline;
        short state;
        float thicknessData;
        const char* text;
    };
    gThickness = 0.01f;
    gFinalR = 0.225f;
    gFinalRA = 0.2986f;
    gConvergence = 1.5f;
    const Case cases[] = {
        {"nominal thickness", 4, 0.0051f, false, false, 4, 0, " 0.0051  in, nominal"},
        {"nominal, number only", 4, 0.0051f, true, false, 4, 0, " 0.0051"},
        {"gauged thickness", 4, 0.0051f, false, false, 4, 1, " 0.0051  ±0.0010 in, actual/in-situ"},
        {"baseline thickness", 4, 0.0051f, false, true, 4, 0, " - "},
        {"accuracy when ready", 5, 0, false, false, -2, 0, " - "},
        {"accuracy in a test", 5, 0, false, false, 4, 0, " 2.8 %"},
        {"accuracy, number only", 5, 0, true, false, 4, 0, " 2.8"},
        {"baseline accuracy", 5, 0, false, true, 4, 0, " - "},
        {"k nominal", 6, 0, false, false, 4, 0, " 1.32 W/mK  (Note: includes contact resistances!)"},
        {"k number only", 6, 0, true, false, 4, 0, " 1.32"},
        {"k gauged, ready", 6, 0, false, false, -2, 1,
         " 1.32 W/mK ±10.0% (Note: includes contact resistances!)"},
        // The thickness's 10 % and the accuracy's 2.8 %.
        {"k gauged, in a test", 6, 0, false, false, 4, 1,
         " 1.32 W/mK ±12.8% (Note: includes contact resistances!)"},
        {"baseline k", 6, 0, false, true, 4, 0, " - "},
    };
    for (const Case& c : cases) {
        gbBaseLineTest = c.baseline;
        gTestState = c.state;
        SysParams[kSp_ThicknessData] = c.thicknessData;
        EXPECT_EQ(modUtils::OutputString(c.mode, c.value, c.numberOnly), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST_F(Results, ResistanceAreaAndPressureTexts) {
    gFinalR = 0.225f;
    gFinalRA = 0.2986f;
    window_.SetText(MainCtl::ContactPress, "50");
    EXPECT_EQ(modUtils::OutputString(0, 0, false), " 0.225 K/W");
    EXPECT_EQ(modUtils::OutputString(1, 0, false), " 0.299 K-in^2/W");
    EXPECT_EQ(modUtils::OutputString(2, 0, false), " 50 psi");
    EXPECT_EQ(modUtils::OutputString(3, 0, true), " 1.327");
    gbEnglishUnits = false;
    EXPECT_EQ(modUtils::OutputString(3, 0, false), " 8.561 cm^2");
    EXPECT_EQ(modUtils::OutputString(2, 0, false), " 50 kPa");
}

TEST_F(Results, SampleTemperatureAndLowResistanceFinish) {
    gbBaseLineTest = true;
    EXPECT_EQ(modControl::GetSampleTempText(1, true, false), "");
    gbBaseLineTest = false;
    // 74.75 - (0.2251 / 2 + 0.008) x 206.356 = 49.87
    EXPECT_EQ(modControl::GetSampleTempText(1, true, false), "49.9");
    EXPECT_EQ(modControl::GetSampleTempText(0, true, false), "50");

    struct Case {
        float r, power;
        int elapsed;
        bool finish;
    };
    const Case cases[] = {{0, 100, 600, false},
                          {0.02f, 100, 500, false},
                          {0.02f, 100, 501, true},
                          {0.04f, 100, 600, false},
                          {0.029f, 100, 600, true}};
    for (const Case& c : cases) {
        gFinalR = c.r;
        gPowerCmd = c.power;
        gElapsedSec = c.elapsed;
        EXPECT_EQ(modControl::LowRFinish(), c.finish) << c.r << " " << c.elapsed;
    }
}

TEST_F(Results, ConductivityFitAndHeaterVoltageFloor) {
    struct Case {
        bool english;
        float slope;
        float slopeRelErr, interceptErr;
        const char* kText;
        const char* contact;
    };
    // The intercept and its error over the area of 1.327 in², in metric units x 0.155:
    // 0.0398 gives 0.030, 0.4 in metric units 0.047.
    const Case cases[] = {
        {true, 1.9685f, 0.05f, 0.001f, "Conductivity k = 20.0 W/mK (±5.0%)",
         "Contact Resist = 0.015 K/W (±0.00K/W)"},
        {false, 0.5f, 0.05f, 0.001f, "Conductivity k = 200 W/mK (±5.0%)",
         "Contact Resist = 0.002 K/W (±0.00K/W)"},
        {true, 100, 0.05f, 0.001f, "Conductivity k = 0.394 W/mK (±5.0%)",
         "Contact Resist = 0.015 K/W (±0.00K/W)"},
        {true, 1.9685f, 0.127f, 0.0398f, "Conductivity k = 20.0 W/mK (±12.7%)",
         "Contact Resist = 0.015 K/W (±0.03K/W)"},
        {false, 0.5f, 0.127f, 0.4f, "Conductivity k = 200 W/mK (±12.7%)",
         "Contact Resist = 0.002 K/W (±0.05K/W)"},
    };
    for (const Case& c : cases) {
        gbPlotEnglishUnits = c.english;
        float k = 0, intercept = 0.02f;
        QString kText, contact;
        modUtils::ConductivityFitText(c.slope, k, c.slopeRelErr, c.interceptErr, intercept, kText, contact);
        EXPECT_EQ(kText, QString::fromUtf8(c.kText));
        EXPECT_EQ(contact, QString::fromUtf8(c.contact));
    }
    gbSecondModel = false;
    EXPECT_EQ(modUtils::MinHeaterVoltage(), gConst[4]);
    gbSecondModel = true;
    gCurrentCmd = 2;
    gConst[5] = 30;
    EXPECT_EQ(modUtils::MinHeaterVoltage(), 57);
}

}  // namespace
