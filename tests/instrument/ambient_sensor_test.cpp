// The ambient sensor's reading, the dew-point floor of the chiller set point and the
// set-point check.
#include "instrument/ambient/ambient_sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "tests/sensorlib/in_fresh_process.h"
#include "tests/support/test_env.h"

using namespace modUtils;

namespace {

// A sensor that answers Read with the given statuses in turn (then 0).
class ScriptedSensor final : public AmbientSensorPort {
  public:
    // The sensor installs itself as the port while it lives, so each loop case's sensor is the
    // only one read during that case.
    ScriptedSensor(std::deque<int> statuses, double temp, double dewPoint, double rh)
        : statuses_(std::move(statuses)), temp_(temp), dewPoint_(dewPoint), rh_(rh) {
        SetAmbientSensorPort(this);
    }
    // Unregistering keeps a later test from reading a destroyed sensor.
    ~ScriptedSensor() override { SetAmbientSensorPort(nullptr); }
    // Each requested unit is recorded. The reading test expects 1.0 before every try.
    int SetTempUnit(double unit) override {
        units.push_back(unit);
        return 0;
    }
    // Each call counts as a try. A non-zero status is a failed try, and once the scripted statuses
    // run out every try succeeds.
    int Read() override {
        ++reads;
        if (statuses_.empty()) return 0;
        const int s = statuses_.front();
        statuses_.pop_front();
        return s;
    }
    double GetTemp() override { return temp_; }
    double GetDewPt() override { return dewPoint_; }
    double GetRH() override { return rh_; }
    std::vector<double> units;
    int reads = 0;

  private:
    std::deque<int> statuses_;
    double temp_, dewPoint_, rh_;
};

// The fixture fixes the chiller limits at 10 to 35, so with no valid reading the floor is
// ChillerMin, 10.
class AmbientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerMax] = 35.0;
    }
    TempDataRoot root_;
    ScriptedPrompt prompt_;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// A try fails on a non-zero status or a reading that is not a number, and after three failed tries
// the reading is invalid. The dew point and humidity are rounded half to even: 9.5 goes to 10 and
// 10.5 to 10, 41.5 goes to 42 and 40.5 to 40, and -2.5 goes to -2.
TEST_F(AmbientTest, ReadingTakesUpToThreeTriesAndRoundsHalfToEven) {
    struct Case {
        const char* name;
        std::deque<int> statuses;
        double temp, dewPoint, rh;
        bool valid;
        float expectTemp, expectDewPt, expectRH, minTestTemp;
        int reads;
    };
    const Case cases[] = {
        {"FirstTry", {}, 23.46, 9.5, 41.5, true, 23.46f, 10, 42, 15, 1},
        {"ThirdTry", {3, 2}, 22.0, 10.5, 40.5, true, 22.0f, 10, 40, 15, 3},
        {"NoSensor", {2, 2, 2}, 22.0, 10.5, 40.5, false, 0, 0, 0, 25, 3},
        // A reading that is no number counts as a failed try.
        {"NotANumber", {0, 0, 0}, 22.0, kNaN, 0, false, 0, 0, 0, 25, 3},
        {"NegativeDewPoint", {}, 5.0, -2.5, 20, true, 5.0f, -2, 20, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The globals are preset to values no case expects, so every expected value must be
        // written by the read.
        gAmbientTemp = gAmbientDewPt = gAmbientRH = 99;
        gbAmbientValid = !c.valid;
        ScriptedSensor sensor(c.statuses, c.temp, c.dewPoint, c.rh);
        ReadAmbientSensor();
        EXPECT_EQ(gbAmbientValid, c.valid);
        EXPECT_FLOAT_EQ(gAmbientTemp, c.expectTemp);
        // The dew point and humidity are stored as whole numbers, while the temperature keeps its
        // fraction.
        EXPECT_EQ(gAmbientDewPt, c.expectDewPt);
        EXPECT_EQ(gAmbientRH, c.expectRH);
        // The minimum test temperature is 15 after a valid reading and 25 without one.
        EXPECT_EQ(gMinTestTemp, c.minTestTemp);
        EXPECT_EQ(sensor.reads, c.reads);
        EXPECT_EQ(sensor.units, std::vector<double>(size_t(c.reads), 1.0));  // Celsius before every try
    }
}

// The floor keeps the chiller above the dew point: raised to the dew point + 2 once the
// dew point reaches ChillerMin (a dew point equal to ChillerMin raises it too), but never
// above ChillerMax, unless the limits cross and hold no set point.
TEST_F(AmbientTest, DewPointFloorBetweenTheLimits) {
    struct Case {
        bool valid;
        float dewPoint;
        double chillerMin, chillerMax;
        short floor;
    };
    const Case cases[] = {
        {true, 14, 10, 35, 16},
        {true, 12, 10, 35, 14},
        {true, 11, 10, 35, 13},
        {true, 10, 10, 35, 12},
        {true, 9, 10, 35, 10},
        {true, 8, 10, 35, 10},
        {true, -3, 10, 35, 10},
        {false, 14, 10, 35, 10},
        {false, 0, 10, 35, 10},
        {true, 10, 10.4, 35, 12},
        {true, 9, 9.6, 35, 10},
        {true, 10, 12, 35, 12},
        {true, 33, 10, 35, 35},
        {true, 34, 10, 35, 35},
        {true, 102, 10, 35, 35},
        {true, 102, 10, 34.6, 35},
        {true, 14, 10, 0, 16},
        {true, 30, 20, 15, 32},
        // Equal limits hold one set point: they do not cross.
        {true, 30, 20, 20, 20},
        {true, 10, 20, 20, 20},
        {false, 0, 20, 20, 20},
    };
    for (const Case& c : cases) {
        gbAmbientValid = c.valid;
        gAmbientDewPt = c.dewPoint;
        SysParams[kSp_ChillerMin] = c.chillerMin;
        SysParams[kSp_ChillerMax] = c.chillerMax;
        const short floor = MinChillerSetPt();
        EXPECT_EQ(floor, c.floor) << "valid " << c.valid << " dew point " << c.dewPoint << " ChillerMin "
                                  << c.chillerMin << " ChillerMax " << c.chillerMax;
        // Whatever the dew point, the floor never drops below the rounded ChillerMin.
        EXPECT_GE(floor, std::lround(c.chillerMin));
        // Limits that cross refuse a test before it heats.
        EXPECT_EQ(ChillerLimitsCross(), std::lround(c.chillerMin) > std::lround(c.chillerMax));
        // For example, with ChillerMin 20 and ChillerMax 15 the limits cross, so a dew point of 30
        // gives a floor of 32, not 15.
        if (c.chillerMax < c.chillerMin) {
            EXPECT_GT(floor, c.dewPoint) << "limits that cross hold no set point: the dew point counts";
        } else {
            EXPECT_LE(floor, std::lround(c.chillerMax));
            // The floor is above the dew point only where the dew point + 2 fits under the rounded
            // maximum. At 102 it is capped at 35.
            if (c.valid && c.dewPoint + 2 <= std::lround(c.chillerMax)) {
                EXPECT_GT(floor, c.dewPoint);
            }
        }
    }
}

// Limits that hold no set point (missing, empty, beyond any set point the program can set)
// keep the floor above the dew point, as crossed ones do, and tell nothing of a highest set
// point: a test is refused before it heats.
TEST_F(AmbientTest, UnsoundLimitsKeepTheFloorAboveTheDewPoint) {
    const struct {
        const char* name;
        QVariant chillerMin, chillerMax;
    } cases[] = {
        {"no ChillerMax, ChillerMin below 0 °C", -5.0, QVariant()},
        {"empty ChillerMax, ChillerMin at 0 °C", 0.0, QString()},
        {"ChillerMax of 40000", 10.0, 40000.0},
        {"ChillerMin of -40000", -40000.0, 35.0},
    };
    // A dew point of 14 gives a floor of 14 + 2 = 16. State -2 is one in which the floor question
    // is asked before heating.
    gbAmbientValid = true;
    gAmbientDewPt = 14;
    gTestState = -2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysParams[kSp_ChillerMin] = c.chillerMin;
        SysParams[kSp_ChillerMax] = c.chillerMax;
        EXPECT_FALSE(ChillerLimitsSound());
        // Unsound limits neither raise nor cap the floor: it is the dew point + 2.
        EXPECT_EQ(MinChillerSetPt(), 16);
        short minimum = 0;
        // A set point of 18 is above the floor of 16, so it passes without a question and reports
        // 16 as the minimum.
        EXPECT_TRUE(DewPointLimitOk(18, minimum));
        EXPECT_EQ(minimum, 16);
        // The failure message reads the first prompt only when the list is not empty, that is,
        // only when the expectation fails.
        EXPECT_TRUE(prompt_.Seen().empty()) << "told: " << prompt_.Seen().front().text.toStdString();
    }
}

// A dew point the chiller cannot stay above is told once, before a test heats, and again
// only after a reading has cleared it.
TEST_F(AmbientTest, ADewPointAboveTheMaxIsToldOnceUntilItClears) {
    gbAmbientValid = true;
    const QString told =
        "The lab-ambient dew point of 102\u00B0C lies above the highest chiller setpoint of "
        "35\u00B0C.\r\nThe chiller setpoint is limited to 35\u00B0C.";
    struct Step {
        float dewPoint;
        short testState;
        bool toldNow;
    };
    // The first step at -2 tells. Repeats at -2 and -1 stay silent. A dew point of 20 clears it,
    // states 3 and 2 stay silent, and state 0 tells again. The -2 after that is silent once more.
    const Step steps[] = {{102, -2, true}, {102, -2, false}, {102, -1, false}, {20, -2, false},
                          {102, 3, false}, {102, 2, false},  {102, 0, true},   {102, -2, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.dewPoint << " in state " << s.testState);
        gAmbientDewPt = s.dewPoint;
        gTestState = s.testState;
        if (s.toldNow)
            prompt_.ExpectMsgBox(told, Vb::vbOK, Vb::vbExclamation,
                                 "Environment-Humidity Limiting Chiller Setpoint");
        short minimum = 0;
        EXPECT_TRUE(DewPointLimitOk(40, minimum));
        // At a dew point of 102 the floor is capped at 35. At 20 it is 20 + 2 = 22. The set point
        // of 40 is above both.
        EXPECT_EQ(minimum, s.dewPoint > 33 ? 35 : 22);
        // Each box expected for a step must have been shown in that step.
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

// In states -2, 1 and -5 the operator is asked: Yes accepts and No refuses. In states 3 and 20 the
// set point passes unasked. Whatever the answer, the minimum is reported as 16.
TEST_F(AmbientTest, SetPointBelowTheFloorAsksOnlyBeforeHeating) {
    gbAmbientValid = true;
    gAmbientDewPt = 14;  // floor 16
    struct Case {
        short testState;
        bool asked;
        int answer;
        bool ok;
    };
    const Case cases[] = {{-2, true, Vb::vbYes, true}, {-2, true, Vb::vbNo, false},
                          {1, true, Vb::vbNo, false},  {-5, true, Vb::vbYes, true},
                          {3, false, 0, true},         {20, false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testState);
        gTestState = c.testState;
        if (c.asked)
            prompt_.ExpectMsgBox(
                "The lab-ambient humidity is limiting the minimum chiller setpoint to 16\u00B0C\r\n"
                "Do you want change the chiller setpoint to this minimum setpoint?",
                c.answer, Vb::vbYesNo, "Environment-Humidity Limiting Chiller Setpoint");
        short minimum = 0;
        EXPECT_EQ(DewPointLimitOk(12, minimum), c.ok);
        EXPECT_EQ(minimum, 16);
    }
    short minimum = 0;
    // A set point equal to the floor passes without a question.
    EXPECT_TRUE(DewPointLimitOk(16, minimum));  // at the floor: allowed
}

// Instead of asking, a macro test raises its chiller set point from 12 to the floor of 16, and
// lowers its core target by the same 4, from 85 to 81.
TEST_F(AmbientTest, MacroTestBelowTheFloorMovesItsTargetsInstead) {
    gbAmbientValid = true;
    gAmbientDewPt = 14;
    gbMacroTest = true;
    gTestState = -2;
    gMacroParams[kMacroCoreTargetTemp] = 85.0;
    gMacroParams[kMacroChillerSetPt] = 12.0;
    short minimum = 0;
    EXPECT_TRUE(DewPointLimitOk(12, minimum));
    EXPECT_EQ(minimum, 16);
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroCoreTargetTemp].toDouble(), 81);
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroChillerSetPt].toDouble(), 16);
    const QByteArray log = ReadBytes(gsLogPath + "TestLog.txt");
    EXPECT_TRUE(
        log.contains("Macro test adjusting Tc1Target temp for chiller set point Delta of 4\xB0"
                     "C"))
        << log.toStdString();
}

TEST_F(AmbientTest, SensorTestFormTexts) {
    gbAmbientValid = true;
    gAmbientTemp = 23.46f;
    gAmbientRH = 42;
    gAmbientDewPt = 10;
    SensorReadingTexts t = SensorReadingTextsForLastReading();
    EXPECT_EQ(t.temperature, "Temperature: 23.5\u00B0C");
    EXPECT_EQ(t.humidity, "Rel-Humidity:  42 %");
    EXPECT_EQ(t.dewPoint, "Dew Point:     10\u00B0C");
    EXPECT_EQ(t.dewPoint.size(), t.temperature.size());
    EXPECT_EQ(t.foundOrNot, "Psykra Environmental Sensor Found");
    EXPECT_EQ(t.frameTopTwips, 1750);
    EXPECT_EQ(t.closeCaption, "Continue");
    EXPECT_FALSE(t.hintVisible);
    EXPECT_TRUE(t.readingsEnabled);

    // Both lines are 17 characters long: the temperature drops the leading zero and the dew point
    // fills the width.
    gAmbientTemp = 0.5f;  // a short temperature line and a long dew point: no negative padding
    gAmbientDewPt = -12;
    t = SensorReadingTextsForLastReading();
    EXPECT_EQ(t.temperature, "Temperature: .5\u00B0C");
    EXPECT_EQ(t.dewPoint, "Dew Point:  -12\u00B0C");

    // Without a valid reading, each value is six spaces and the frame moves down. The close button
    // offers to skip, where && shows one ampersand instead of marking a shortcut key.
    gbAmbientValid = false;
    t = SensorReadingTextsForLastReading();
    const QString six(6, ' ');
    EXPECT_EQ(t.temperature, "Temperature: " + six);
    EXPECT_EQ(t.humidity, "Rel-Humidity:  " + six);
    EXPECT_EQ(t.dewPoint, "Dew Point: " + six);
    EXPECT_EQ(t.foundOrNot, "Psykra Environmental Sensor is Not Found");
    EXPECT_EQ(t.frameTopTwips, 2400);
    EXPECT_EQ(t.closeCaption, "Skip && Continue");
    EXPECT_TRUE(t.hintVisible);
    EXPECT_FALSE(t.readingsEnabled);
}

// Through the sensor library and its simulated sensor, as the program reads it.
TEST_F(AmbientTest, ReadsTheSimulatedSensorThroughTheLibrary) {
    // The library is loaded in a fresh process, so the environment set here chooses its simulated
    // sensor and no earlier load interferes.
    InFreshProcess([] {
        unsetenv("PSYKRA_LIBRARY");
        setenv("PSYKRA_SIMULATE", "1", 1);
        setenv("PSYKRA_SIM_FAULT", "none", 1);
        setenv("PSYKRA_SIM_TEMP_WORD", "6611", 1);  // 24.9989 °C
        setenv("PSYKRA_SIM_RH_WORD", "1486", 1);    // 50.0 %, dew point 13.84 °C
        ReadAmbientSensor();
        EXPECT_TRUE(gbAmbientValid);
        EXPECT_NEAR(gAmbientTemp, 24.9989, 1e-3);
        // A dew point of 13.84 rounds to 14, giving a floor of 16.
        EXPECT_EQ(gAmbientDewPt, 14);
        EXPECT_EQ(gAmbientRH, 50);
        EXPECT_EQ(MinChillerSetPt(), 16);

        setenv("PSYKRA_SIM_FAULT", "nodevice", 1);
        ReadAmbientSensor();
        EXPECT_FALSE(gbAmbientValid);
        // When no device is found the reading is invalid, so the minimum test temperature is 25
        // and the floor falls back to ChillerMin, 10.
        EXPECT_EQ(gMinTestTemp, 25);
        EXPECT_EQ(MinChillerSetPt(), 10);
    });
}
