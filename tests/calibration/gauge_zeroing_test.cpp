// Gauge zeroing on the simulated head: the surfaces in contact, the gauge off by an
// offset and a compliance the stock factors do not know.
#include "calibration/gauge_zeroing.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "instrument/pressure/contact_pressure.h"
#include "tests/calibration/step_rig.h"

namespace {

class GaugeZeroing : public CalibrationStepRig {
  protected:
    // The base rig is set up first so that the head is put at rest on an instrument that already
    // exists.
    void SetUp() override {
        CalibrationStepRig::SetUp();
        HeadAtRestForZeroing();
    }
    // Start-up's choice of zeroing, its warm-up answered (Start Now or Cancel) for the first
    // zeroing tick to take.
    void BeginZeroing(bool startNow = true) {
        // The tests later expect gCalibState to reach 10 once zeroing ends, so it is set to
        // another value here before zeroing begins.
        gbCalib = true;
        gCalibState = 3;
        modTcCal::GaugeCalib(true);
        // The warm-up is answered before the readings start, so the first zeroing tick finds its
        // answer waiting.
        modTcCal::AnswerGaugeWarmup(startNow);
        modDasCalls::StartADReads();
    }
    // Then the ticks up to the ready state.
    int Zero(int maxTicks = 3000, bool startNow = true) {
        // Only this path turns on the thickness temperature adjustment;
        // AnOffsetOnlyPassIsCorrectedAsItsArithmeticSays calls BeginZeroing directly and leaves it
        // as it is.
        modUtils::SetThickTempAdj(true);
        BeginZeroing(startNow);
        // Returns the ticks taken, so a caller can report how far zeroing got when readyStates_
        // never rose.
        return TickUntil([this] { return readyStates_ > 0; }, maxTicks);
    }
    // The gauged thickness at a pressure, once it has settled.
    float ReadingAt(short psi) {
        modUtils::RefreshCommandToPressRegulator(psi);
        // The predicate is always false, so this runs exactly five ticks for the regulator and
        // gauge to settle.
        TickUntil([] { return false; }, 5);
        return gGaugedThickness;
    }
};

TEST_F(GaugeZeroing, ConvergesOnAGaugeWithAnOffsetAndACompliance) {
    SetErrors([](Sim::SensorErrors& e) {
        e.gaugeOffset = 0.0015;
        e.gaugeCompliance = 0.000004;
    });
    prompt_.AllowModeless("frmGaugeNullStart").AllowModeless("frmGaugeNullWait");
    const int ticks = Zero();
    // Exactly one entry to the ready state; a second would mean zeroing ran again.
    ASSERT_EQ(readyStates_, 1) << "not done after " << ticks << " ticks";
    EXPECT_EQ(gCalibState, 10);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_NE(gscale[kGs_LVDToffset], 0);
    EXPECT_NE(gscale[kGs_HeadCompliance], 0);
    EXPECT_NEAR(SysParamNum(kSp_GaugeNullTemp), 22, 1);
    // The gauge now reads zero at any pressure.
    for (short psi : {7, 30, 62}) {
        SCOPED_TRACE(psi);
        EXPECT_NEAR(ReadingAt(psi), 0, 0.0003);
    }
    const QByteArray log = TestLogText();
    // Both lines must appear, so at least one pass was repeated before the pass that finished.
    EXPECT_TRUE(log.contains("Repeat: LoPrT="));
    EXPECT_TRUE(log.contains("Done: LoPrT="));
}

TEST_F(GaugeZeroing, TheZeroingPressuresComeFromTheRegulatorsFullScale) {
    EXPECT_EQ(modTcCal::GaugeLowPressure(), 7);
    EXPECT_EQ(modTcCal::GaugeHighPressure(), 62);
}

TEST_F(GaugeZeroing, AnOffsetOnlyPassIsCorrectedAsItsArithmeticSays) {
    // Every sample reads 0.0010 inch: avgLow 0.0010, avgHigh two samples over 3.
    SetErrors([](Sim::SensorErrors& e) { e.gaugeOffset = 0.0010; });
    prompt_.AllowModeless("frmGaugeNullStart").AllowModeless("frmGaugeNullWait");
    BeginZeroing();
    // Only one pass runs: ticking stops as soon as the offset is written.
    TickUntil([] { return gscale[kGs_LVDToffset] != 0; });
    const float area = float(SysParamNum(kSp_CylinderArea));
    // 55 is the span from 7 to 62 psi. avgLow is 0.0010 and avgHigh is about 0.000667, so c is
    // about -0.000333 / (area * 55), a negative compliance. That pushes the offset at 7 psi
    // slightly above 0.0010.
    const float c = (0.0020f / 3 - 0.0010f) / (area * 55);
    EXPECT_NEAR(gscale[kGs_HeadCompliance], c, 1e-7);
    EXPECT_NEAR(gscale[kGs_LVDToffset], 0.0010f - c * 7, 2e-6);
    // Both pressures and the offset are logged in exponent notation with four or five decimals,
    // and the offset follows on the next line.
    EXPECT_TRUE(
        QString::fromLatin1(TestLogText())
            .contains(QRegularExpression(R"(Repeat: LoPrT=\d\.\d{4,5}E-\dpsi, HiPrT=\d\.\d{4,5}E-\dpsi\r\n)"
                                         R"(gscale\(kGs_LVDToffset\)= \d\.\d{4,5}E-\d )")))
        << TestLogText().toStdString();
}

TEST_F(GaugeZeroing, EndsInTheReadyStateWithoutCorrectingWhen) {
    struct Case {
        const char* what;
        bool startNow;
        std::function<void(ScriptedPrompt&)> script;
    };
    const Case cases[] = {
        {"the warm-up is cancelled", false, [](ScriptedPrompt&) {}},
        {"the thermocouples disagree", true,
         [](ScriptedPrompt& p) {
             SetErrors([](Sim::SensorErrors& e) { e.tcOffset[1] = 1; });
             p.AllowModeless("frmGaugeNullWait")
                 .ExpectMsgBox("The thermocouple readings do not agree within 0.5", Vb::vbOK, Vb::vbOKOnly,
                               "Gauge Null Termination");
         }},
        {"no air and Cancel", true,
         [](ScriptedPrompt& p) {
             Sim::Faults f;
             f.noAir = true;
             Sim::TheInstrument().SetFaults(f);
             p.AllowModeless("frmGaugeNullWait")
                 .ExpectMsgBox("The minimum required air-pressure supply of 67 psi is not available.",
                               Vb::vbCancel, Vb::vbOKCancel, "Gauge Zeroing Error");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Errors, faults and the ready count are reset for each case, so one case leaves nothing
        // behind for the next.
        SetErrors([](Sim::SensorErrors& e) { e = Sim::SensorErrors(); });
        Sim::TheInstrument().SetFaults(Sim::Faults());
        readyStates_ = 0;
        ScriptedPrompt script;
        script.AllowModeless("frmGaugeNullStart");
        c.script(script);
        modDasCalls::StartADReads();
        // Forty ticks of readings come first, so the history zeroing sees already carries this
        // case's errors or faults.
        TickUntil([] { return false; }, 40);  // the readings' history is the instrument's
        Zero(200, c.startNow);
        EXPECT_EQ(readyStates_, 1);
        EXPECT_EQ(gCalibState, 10);
        // A zero offset and compliance show that no correction was stored.
        EXPECT_EQ(gscale[kGs_LVDToffset], 0);
        EXPECT_EQ(gscale[kGs_HeadCompliance], 0);
        EXPECT_TRUE(script.AllAnswered());
    }
}

TEST(GaugeWarmup, TheCountdownLabelDropsTheMinutesInTheLastMinute) {
    // 900 s gives minutes and seconds; 61 s still shows 1 minute; below 60 s the minutes are left
    // out.
    EXPECT_EQ(modTcCal::WarmupCountdown::Label(900), "Warm-up Left: 15:00");
    EXPECT_EQ(modTcCal::WarmupCountdown::Label(61), "Warm-up Left: 1:01");
    EXPECT_EQ(modTcCal::WarmupCountdown::Label(30), "Warm-up Left: :30");
}

}  // namespace
