#include "sequencer/thickness_adjustment.h"

#include <cmath>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"

namespace modUtils {

namespace {
constexpr float kExtraPerKelvin = 0.000033f;  // added expansion per kelvin above 145 K
constexpr float kExtraAbove = 145;
}  // namespace

float ThickAdjUpdate(std::array<float, 201>& history, short& step, float& sum, float dT, float perKelvin,
                     float lagMinutes) {
    if (lagMinutes == 0) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
    const int s = step;
    if (s < 1 || s + 1 >= static_cast<int>(history.size()))
        throw OrvalisError(kErrSubscript, QStringLiteral("Subscript out of range"));

    float h = dT * perKelvin - sum;
    if (dT > kExtraAbove) h += (dT - kExtraAbove) * kExtraPerKelvin;
    history[size_t(s)] = h;
    sum += h;

    // The newest increment has settled 1 - exp(-c), one k minutes old 1 - exp(-(k + 1) c).
    const double c = 1.0 / lagMinutes;
    double adjustment = history[0];
    for (int i = 1; i <= s; ++i) adjustment += history[size_t(i)] * (1 - std::exp(-(s - i + 1) * c));

    // After four time constants the oldest increment counts as settled.
    if (4 * lagMinutes >= static_cast<float>(s)) {
        step = static_cast<short>(s + 1);
    } else {
        history[0] += history[1];
        for (int j = 1; j <= s; ++j) history[size_t(j)] = history[size_t(j + 1)];
    }
    return static_cast<float>(adjustment);
}

void SetThickTempAdj(bool reset) {
    try {
        // Tc2's 20-mean plus 0.02 K per watt of heater command, less the zeroing temperature.
        const auto dT = static_cast<float>(double(gReadings[2][4]) + 0.02 * double(gPowerCmd) -
                                           SysParamNum(kSp_GaugeNullTemp));
        if (reset) {
            gThickAdjHistory.fill(0);
            gUtilState.ThickAdjStep = 1;
            gUtilState.ThickAdjSum = 0;
            gUtilState.ThickAdjDue = Vb::CLng(AppClock().SecondsOfDay());
            gThickTempAdj = ThickTempAdjAfterReset();
            return;
        }
        if (TimeLeft(gUtilState.ThickAdjDue) >= 0) return;

        // Worked on copies, so an error leaves the model as it was.
        auto history = gThickAdjHistory;
        short step = gUtilState.ThickAdjStep;
        float sum = gUtilState.ThickAdjSum;
        const float adjustment = ThickAdjUpdate(history, step, sum, dT, gConst[18], gConst[19]);
        gThickAdjHistory = history;
        gUtilState.ThickAdjStep = step;
        gUtilState.ThickAdjSum = sum;
        gThickTempAdj = adjustment;
        // A time of day: it wraps at midnight, as the clock it is compared with does.
        gUtilState.ThickAdjDue = (gUtilState.ThickAdjDue + 60) % 86400;
    } catch (const OrvalisError& e) {
        ReportError(kReportShow, QStringLiteral("modutils.SetThickTempAdj"), e.Description());
    }
}

}  // namespace modUtils
