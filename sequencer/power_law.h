#pragma once
// The heater power loop's arithmetic over plain values: the proportional-integral
// law and its limits, the starting power of a batch step, the power ceiling of a
// tick, the heater current for a power, the power history and the over-temperature
// limits. The loop's procedures (power_loop.h) apply them to the globals.
#include <array>
#include <optional>

#include "core/logs.h"  // PowerHistoryTable

namespace PowerLaw {

constexpr float kGainP = 30;        // W/K
constexpr float kGainI = 2;         // W/(K·s)
constexpr float kMinPower = 5;      // W
constexpr float kIntegrandCap = 9;  // K: a large error must not wind the integral up
constexpr float kLinearBelow = 10;  // K: the law takes over below this error
constexpr float kStartPower = 300;  // W

// The law's state from tick to tick.
struct Loop {
    float powerCmd = 0;  // W
    float integral = 0;  // K·s
    float tslope = 0;    // K
    float previousPower = 0;
    bool linearControl = false;
    bool linearLogged = false;
};

inline float LawPower(float tslope, float integral) { return kGainP * tslope + kGainI * integral; }

// Bumpless start: the error as it is now becomes the loop's error, and the integral
// is set so that the law reproduces the present command.
void Init(Loop& loop, float tslopeNow);
// Adds the error of one tick (at most kIntegrandCap) while the law runs.
void Integrate(Loop& loop, float cyclePeriod);
// Limits the command to kMinPower .. maxP; a limited command re-bases the integral.
void Clamp(Loop& loop, float maxP, float tslopeNow);
// The law's part of a tick in the states 2, 20 and 3: switching the law on, the law,
// the halving in state 3, the limits and the first linear tick, which never raises
// the command. True on that first linear tick (it is logged).
bool LawTick(Loop& loop, short testState, short stage, float maxP, float tslopeNow);

// Starting power of a batch step from the last saved test's power: scaled by the
// steps' distances from the coolant, Plast when there is no previous step or it lies
// at the coolant temperature; 10 W .. maxPower.
float BatchInitPower(float lastPower, float chillerSetPt, float current, std::optional<float> previous,
                     float maxPower);

// What the ceiling of a tick depends on.
struct CeilingInput {
    bool secondModel = false;
    short stage = 0;      // gTestState, divided by 10 above 10
    float stateTime = 0;  // s in that state
    bool linearControl = false;
    bool pcmBaking = false;
    bool heatersOn = false;
    float maxPower = 0;     // gConst(3), W
    float heaterLimit = 0;  // gConst(15), °C
    float heaterMax = 0;    // gConst(16), °C
    float heaterR = 0;      // gConst(20), heater to core, K/W
    float tc1 = 0;          // latest core reading, °C
    float chillerSetPt = 0;
    float netR = 0;  // core to coolant, K/W; 0 = not known
    float tc1Target = 0;
    std::array<float, 8> coreHistory{};  // slot 0 newest
};
// At least kMinPower.
float MaxHeaterPower(const CeilingInput& in);

// First current command for a power: 80 % of the current that gives it (the
// correction brings the power up from there). 0 for a non-positive voltage.
float CurrentForPower(float power, bool secondModel, float heaterResistance, float heaterVolts);

// Current correction toward the commanded power; none when the power is below 3 W or
// within 0.02 % of the command. fallbackCurrent is the current for the command
// (second line, when the measured point gives no root).
std::optional<float> CurrentCorrection(float power, float measured, bool secondModel, float volts,
                                       float amperes, float currentCmd, float fallbackCurrent);

// The commands of the equilibrium search's last minute and a half, whose median is the
// power held through the final averaging. The law's proportional part follows each reading
// of the core, so a single tick's command swings with that reading's noise; and the search
// ends on the tick whose history looks settled, which noise swinging against the stack's
// last approach brings about. Held, such a command steps the stack off the equilibrium the
// averaging is to measure. A minute and a half takes in a slow swing of the search as a
// whole; the median leaves out the tail of a swing the search has come out of, while it
// fills less than half of that time.
class SearchCommands {
  public:
    static constexpr int kTicks = 90;

    void Clear() { count_ = 0; }
    void Add(float command);
    // The median of the newest kTicks commands added; `none` when none has been.
    float Median(float none) const;

  private:
    std::array<float, kTicks> ring_{};
    int count_ = 0;  // commands added since the last Clear
};

// ---- Power history ----
// A history row, each value rounded as the history keeps it.
std::array<float, 6> HistoryRow(int elapsedSec, float tslope, float powerCmd, float thickness, float dT);
// Appends a row (rows 1.. of the table) and folds the table to its newest 400 rows
// once it holds more than 800.
void AppendHistoryRow(modFileUtils::PowerHistoryTable& table, short& rows, const std::array<float, 6>& row);
// A change of the command is recorded when it exceeds 7 % and 2 W.
bool PowerRecordDue(float powerCmd, float lastLogged);
// Mean command of the last 6 rows; the command itself while there are at most 6.
float PowerAverage(const modFileUtils::PowerHistoryTable& table, short rows, float powerCmd);

// ---- Over-temperature ----
inline float ComputedTj(float heaterR, float power, float tc1) { return heaterR * power + tc1; }

}  // namespace PowerLaw
