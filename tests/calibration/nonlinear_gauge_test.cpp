// The nonlinear gauge table on the simulated gauge, which reads x + n·x² for a sample of
// thickness x.
#include "calibration/nonlinear_gauge.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/vb_format.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/start_gate.h"
#include "tests/calibration/step_rig.h"

namespace {

class NonlinearGauge : public CalibrationStepRig {
  protected:
    void SetUp() override {
        CalibrationStepRig::SetUp();
        gbCalib = true;
        gCalibState = 5;
        // The fixture's table is registered as the open one here; TearDown clears the registration
        // before the base teardown, so nothing is left pointing at the destroyed member.
        SetOpenNonlinearGaugeTable(&table_);
        // The head rests at the temperature of the gauge zero: the gauge reads the samples alone.
        Sim::TheInstrument().SetCoolantTemp(22);
        // Four simulated hours let the head settle at the coolant temperature before any reading
        // is taken.
        Sim::TheInstrument().Advance(4 * 3600);
    }
    void TearDown() override {
        SetOpenNonlinearGaugeTable(nullptr);
        CalibrationStepRig::TearDown();
    }
    // Only the thickness is set; every other property of the sample keeps the default of
    // Sim::SampleSpec.
    static void PutSample(double inch) {
        Sim::SampleSpec s;
        s.thickness = inch;
        Sim::TheInstrument().SetSample(s);
    }
    NonlinearGaugeTable table_;
};

TEST_F(NonlinearGauge, TheTableCorrectsTheGaugesNonlinearity) {
    // With n = 0.1 the gauge reads x + 0.1·x², so the 0.300 inch sample reads 0.309.
    SetErrors([](Sim::SensorErrors& e) { e.gaugeNonlinearity = 0.1; });
    table_.Form_Activate();
    // The samples are entered out of order on purpose; the check on gLdtTable below shows the
    // stored points come out in ascending order anyway.
    for (double inch : {0.300, 0.005, 0.100, 0.200, 0.050, 0.250, 0.150}) {
        PutSample(inch);
        // The predicate is never true, so this runs all three ticks and lets the reading settle.
        TickUntil([] { return false; }, 3);
        EXPECT_EQ(table_.controls().readingText, Vb::Format(gGaugeLinear, ".0000"));
        table_.cmdBtnNext_Click(Vb::Format(inch, "0.0000"));
    }
    EXPECT_EQ(table_.controls().countText, "7");
    EXPECT_FALSE(table_.controls().countRed);
    table_.btnEnd_Click();
    ASSERT_TRUE(table_.controls().closed);
    ASSERT_EQ(SysParamNum(kSp_LDTpts), 7);
    // Row 1 of gLdtTable must rise strictly from point to point.
    for (int i = 1; i < 7; ++i) EXPECT_LT(gLdtTable[1][size_t(i - 1)], gLdtTable[1][size_t(i)]);

    // Between the table's points the thickness in use now agrees with the sample.
    gCalibState = 10;
    modDasCalls::StartADReads();
    for (double inch : {0.025, 0.125, 0.275}) {
        SCOPED_TRACE(inch);
        PutSample(inch);
        TickUntil([] { return false; }, 3);
        // At 0.125 inch the nonlinear term is 0.1·0.015625 = 0.0016, so the raw reading must be
        // off by more than 0.0013, while the corrected thickness stays within 0.0005.
        EXPECT_GT(std::fabs(gGaugeLinear - inch), 0.1 * inch * inch * 0.8);  // uncorrected: off
        EXPECT_NEAR(gGaugedThickness, inch, 0.0005);
    }
}

// This test sets no nonlinearity, so readings equal the samples; row 2 then stays near zero only
// if the old table's 0.005 offset is kept out of the readings.
TEST_F(NonlinearGauge, ANewTableIsMeasuredWithoutTheOldOnesCorrection) {
    // An old table that adds 0.005 inch everywhere.
    SysParams[kSp_LDTpts] = 2.0;
    gLdtTable[1][0] = 0;
    gLdtTable[1][1] = 0.3f;
    gLdtTable[2][0] = gLdtTable[2][1] = 0.005f;
    table_.Form_Activate();
    for (double inch : {0.01, 0.1, 0.2, 0.3}) {
        PutSample(inch);
        TickUntil([] { return false; }, 3);
        table_.cmdBtnNext_Click(Vb::Format(inch, "0.0000"));
    }
    table_.btnEnd_Click();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(gLdtTable[2][size_t(i)], 0, 0.0002);
}

TEST_F(NonlinearGauge, AnEntryIsTakenOnlyWithinItsLimits) {
    struct Case {
        float reading;
        const char* entry;
        bool taken;
    };
    // Each reading has one entry at its limit, which is taken, and one a ten-thousandth beyond it,
    // which is refused.
    const Case cases[] = {{0.3550f, "0.3600", true},  {0.3550f, "0.3601", false},
                          {0.0050f, "-0.0020", true}, {0.0050f, "-0.0021", false},
                          {0.1000f, "0.1100", true},  {0.1000f, "0.1101", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A fresh table for each case, so every count of points starts at zero.
        NonlinearGaugeTable table;
        table.Form_Activate();
        gGaugeLinear = c.reading;
        if (!c.taken)
            prompt_.ExpectMsgBox("Entered value is out-of-range", Vb::vbOK, Vb::vbExclamation,
                                 "Thickness Measurement Error");
        table.cmdBtnNext_Click(c.entry);
        EXPECT_EQ(table.points(), c.taken ? 1 : 0);
        // The entry box is emptied whether the entry was taken or refused.
        EXPECT_TRUE(table.controls().entryText.isEmpty());
    }
}

// Three points are one short of the minimum of four, so finishing stores no point count; then a
// full table refuses one more point.
TEST_F(NonlinearGauge, FinishWithTooFewPointsOrATwelfthPointStoresNothingMore) {
    table_.Form_Activate();
    gGaugeLinear = 0.1f;
    for (int i = 0; i < 3; ++i) table_.cmdBtnNext_Click("0.1");
    prompt_.ExpectMsgBox("Insufficient number of sample thicknesses (minimum=4)", Vb::vbOK, Vb::vbExclamation,
                         "Calibration Error");
    table_.btnEnd_Click();
    EXPECT_TRUE(table_.controls().closed);
    EXPECT_EQ(SysParamNum(kSp_LDTpts), 0);

    NonlinearGaugeTable full;
    full.Form_Activate();
    for (int i = 0; i < NonlinearGaugeTable::kMaxPoints; ++i) full.cmdBtnNext_Click("0.1");
    prompt_.ExpectMsgBox("The table holds 11 points");
    full.cmdBtnNext_Click("0.1");
    EXPECT_EQ(full.points(), NonlinearGaugeTable::kMaxPoints);
}

// Open, the table owns the instrument: the heater is switched on by nothing meanwhile; however it
// closes, it gives the instrument back.
TEST_F(NonlinearGauge, OwnsTheInstrumentWhileItIsOpen) {
    struct Road {
        const char* name;
        // The close action takes the owning pointer, so one road can destroy the table outright.
        std::function<void(std::unique_ptr<NonlinearGaugeTable>&)> close;
    };
    const Road roads[] = {
        {"Finish",
         [](auto& table) {
             for (const char* inch : {"0.1", "0.1", "0.1", "0.1"}) table->cmdBtnNext_Click(inch, 0.1f);
             table->btnEnd_Click();
         }},
        {"FinishWithTooFewPoints",
         [this](auto& table) {
             prompt_.ExpectMsgBox("Insufficient number of sample thicknesses (minimum=4)");
             table->btnEnd_Click();
         }},
        {"TheCloseBox", [](auto& table) { table->Abandon(); }},
        {"TheWindowGone", [](auto& table) { table.reset(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto table = std::make_unique<NonlinearGaugeTable>();
        table->Form_Activate();
        // While the table is open, it is named as the instrument's owner and a program start of
        // the heater stage is refused.
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), "Gauge Nonlinear Calibration");
        EXPECT_FALSE(
            modUtils::StartRefusal(modUtils::Starting::HeaterStage, modUtils::AskedBy::Program).isEmpty());
        road.close(table);
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

TEST_F(NonlinearGauge, MetricUnitsAreRefused) {
    // With metric units, activation shows the message and closes the table at once.
    gbEnglishUnits = false;
    prompt_.ExpectMsgBox("Select English units");
    table_.Form_Activate();
    EXPECT_TRUE(table_.controls().closed);
}

}  // namespace
