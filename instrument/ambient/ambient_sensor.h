#pragma once
// The ambient temperature and humidity sensor (through the sensor library) and the
// floors derived from its last reading: the lowest sample temperature and the
// lowest chiller set point that keeps the lower test surface above the dew point.
#include <QString>

namespace modUtils {

// Up to three tries of the sensor; sets gAmbientTemp, gAmbientDewPt, gAmbientRH,
// gbAmbientValid (all 0 and False when no try succeeds) and gMinTestTemp.
void ReadAmbientSensor();
// gMinTestTemp: 15 °C with a valid reading, 25 °C without.
void SetMinTestTemp();
// The dew-point floor of the chiller set point, °C, from the last reading; never below
// ChillerMin, nor above ChillerMax unless the two are unsound or cross.
short MinChillerSetPt();
// The widest chiller set-point range the program offers, °C (the Setup tab's limits keep
// within it); a limit outside it holds no set point the program can set.
constexpr short kLowestChillerSetPt = 5;
constexpr short kHighestChillerSetPt = 80;
// The parameter file's chiller limits cross (ChillerMin above ChillerMax, as whole
// degrees): no set point keeps to both, and nothing may heat with them.
bool ChillerLimitsCross();
// ChillerMin and ChillerMax as whole degrees, °C; a value beyond a short stops at its end.
short ChillerMinSetPt();
short ChillerMaxSetPt();
// What is wrong with ChillerMin or ChillerMax (index kSp_ChillerMin or kSp_ChillerMax) as
// the parameter file gave it: missing, empty, not a number or outside the range above;
// one sentence naming the key and its value, "" when it is sound.
QString ChillerLimitFault(int index);
// Both limits sound and not crossing: they hold the set points between them.
bool ChillerLimitsSound();
// A requested chiller set point against the floor (handed back in minimum). Below
// it: a macro test is adjusted, otherwise AcceptFloorLimitedSetPt decides. mayContinue
// False: the caller cannot go on at the floor. A dew point that ChillerMax keeps the
// floor below is told to the operator once, until a reading clears it.
bool DewPointLimitOk(double requested, short& minimum, bool mayContinue = true);
// A set point below the floor outside a macro test: whether testing may go on at the
// floor. Each program tells or asks the operator its own way
// (instrument/ambient/dew_point_floor_mc.cpp, older/chiller_setpoint_older.cpp).
bool AcceptFloorLimitedSetPt(short minimum, bool mayContinue);
// Raises the macro's chiller set point to the minimum and lowers its Tc1 target by
// as much, and logs the change.
void AdjustMacroTc1Target(short minimum, double requested);

// What the sensor test form shows for the last reading.
struct SensorReadingTexts {
    QString temperature, humidity, dewPoint;  // the three reading labels
    QString foundOrNot;                       // headline
    int frameTopTwips = 0;                    // top of the readings frame
    QString closeCaption;                     // "Continue" or "Skip && Continue"
    bool hintVisible = false;                 // "HowToFind"
    bool readingsEnabled = false;
};
SensorReadingTexts SensorReadingTextsForLastReading();

// The sensor library's calls that the reading uses; tests put a scripted sensor in.
class AmbientSensorPort {
  public:
    virtual ~AmbientSensorPort() = default;
    virtual int SetTempUnit(double unit) = 0;
    virtual int Read() = 0;
    virtual double GetTemp() = 0;
    virtual double GetDewPt() = 0;
    virtual double GetRH() = 0;
};
void SetAmbientSensorPort(AmbientSensorPort* port);  // nullptr: the sensor library

}  // namespace modUtils
