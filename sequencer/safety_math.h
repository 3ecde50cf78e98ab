#pragma once
// The arithmetic of the safety checks: which heater readings are faults, the coolant
// band and its confirmation, the software flow detector, the moisture reading, the
// head-temperature gate and the sample area. Pure functions over values.
#include <QString>
#include <array>
#include <vector>

namespace SafetyMath {

// ---- Heater voltage, current and power ----
// What one CheckVIP call finds, in the order it acts on it: abort types, and
// kNoHeatingCheck where the no-heating-voltage check runs.
constexpr short kNoHeatingCheck = 0;
struct VipInputs {
    float volts = 0;       // latest heater voltage, V
    float amps = 0;        // latest heater current, A
    short mode = 0;        // 1 only from the voltage calibration
    short testState = -2;  // gTestState
    bool secondModel = false;
    float ampsLimit = 0;  // current above which the heater current is a fault, A
    float maxVolts = 0;   // gConst(2)
    float minVolts = 0;   // gConst(4), first model line
};
std::vector<short> VipFindings(const VipInputs& in);

// ---- Coolant band ----
struct CoolantBand {
    float hi;  // H: above it the coolant is too warm
    float lo;  // L: below it the coolant is too cold
};
// The band around the set point for the mean heater power and the coolant-path
// resistance (K/W).
CoolantBand CoolantBandFor(float powAve, float coolantR, float setPt, bool secondModel, bool baseLineTest);
// Raw state of a Tc3 reading: 1 too warm, 0 in band (H itself included), -1 too cold.
short CoolantRawState(float tc3, const CoolantBand& band);
// CoolantR is taken afresh when either value is 0 or the power moved by more than 5 %.
bool CoolantRStale(float coolantR, float coolantRPower, float powerCmd);
// Pushes a raw state into the newest-first history; True when all four entries now
// agree, which confirms it.
bool PushCoolantState(std::array<short, 4>& history, short raw);

// ---- Abort messages ----
struct AbortValues {
    float volts = 0;                                // latest heater voltage, V
    float amps = 0;                                 // latest heater current, A
    float maxAmps = 0, maxVolts = 0, minVolts = 0;  // gConst(1), gConst(2), gConst(4)
    short badTcChannel = 0;
    float pressCmd = 0, pressMeas = 0;  // psi
};
struct AbortMessage {
    QString text;
    QString title;  // none for type 7, which shows its text in the air-pressure dialog
    int tab;        // main window tab selected afterwards (0 Test, 1 Calibration, 4 Setup)
};
AbortMessage AbortMessageFor(short errType, const AbortValues& v);

// ---- Software flow detector ----
struct FlowVerdict {
    float avedel;  // weighted Tc3 rise per tick, K
    float dtrig;   // margin above H, K
    bool noFlow;
};
// h: Tc3 history newest first (four used); hi: the coolant band's H.
FlowVerdict DetectFlow(const std::array<float, 5>& h, float hi);

// ---- Moisture ----
struct MoistureReading {
    float rh;          // %, 95 with water on the sensor
    bool water;        // the reading lay within ±5 %
    bool sensorFault;  // below -5 %: no sensor signal
};
// RH (%) the sensor's volts stand for.
float MoistureRH(float volts);
MoistureReading ClassifyMoisture(float rh);
// RH above which there is moisture inside the instrument.
float MoistureLimit(bool ambientValid, float ambientRH);

// ---- Head temperature gate ----
struct HeadGateInputs {
    float tc1Target = 0;  // gTc1Target
    float setPt = 0;      // gChillerSetPt
    bool baseLineTest = false;
    bool calibOrPcm = false;  // calibration mode or a PCM test
    short batchIndex = 0;
    float tc1Mean4 = 0;  // gReadings(1, 2)
    float tc3Mean4 = 0;  // gReadings(3, 2)
};
struct HeadGate {
    bool open;
    short target;        // °C
    QString targetText;  // "25", or "18±2" in a baseline test
    short row;           // averaging row of the wait texts
};
HeadGate HeadTempGate(const HeadGateInputs& in);
// The chiller's setup limits can be used.
bool ChillerLimitsValid(float chillerMin, float chillerMax, short defaultSetPt);
// False while a recorded head temperature has not yet decayed to within tolerance of
// the room: (recorded - 21) x exp(-dt / 500) > tolerance, dt across midnight.
bool HeadTempDecayed(float recordedTemp, float recordedAt, float now, short tolerance);

// ---- Sample area ----
struct SampleArea {
    double area;  // the area to keep
    bool warn;    // below the nominal area
};
SampleArea CheckSampleArea(double area, double nominal);

}  // namespace SafetyMath
