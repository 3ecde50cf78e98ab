// The heater voltage and current calibration on the simulated instrument: the sense
// channels carry a gain and offset error, the operator enters what the meter at the
// Refcalor reads (the instrument's true values), and the calibration corrects the
// scale or refuses an error beyond 5 % of the nominal scale.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/heater_vi_cal.h"
#include "tests/calibration/calibration_rig.h"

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

}  // namespace
