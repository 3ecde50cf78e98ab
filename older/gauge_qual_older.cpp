/*
 * Steps a gauge qualification through a fixed grid of contact pressures, Tc1 targets and chiller
 * set points, one point per step. The position lives in gPoint. StartPoint applies it, WriteRow
 * reports the finished point, and NextPoint moves it on. GaugeQualTest runs StartPoint in state
 * -1. In state 5 it writes the row and then starts the next point or ends the sequence.
 * ResetGaugeQual puts gPoint back to the first point, both at load and when the grid ends.
 */
#include "older/gauge_qual_older.h"

#include <QStringList>
#include <array>

#include "core/globals.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "older/files_older.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/targets.h"

namespace modControl {
namespace {

// This caps the number of pressure steps per Tc1 target; the kit's maximum pressure can end a
// target's steps sooner.
constexpr short kPressSteps = 40;
constexpr std::array<short, 3> kTc1Targets{100, 150, 200};
constexpr std::array<short, 1> kSetPts{35};
constexpr float kPressSettleS = 60;
constexpr short kColumns = 6;

// The point of the grid: pressures innermost, then Tc1 targets, then set points.
struct GaugeQualPoint {
    // Counting starts at 1, so a zero pressure is never measured.
    short press = 1;  // pressure 2 x kit minimum x press
    size_t target = 0;
    size_t setPt = 0;
};
GaugeQualPoint gPoint;

short PointPressure() {
    short increment = 0;
    // increment is filled in by the call and not used. With a kit minimum of 5 and press 3, the
    // pressure is 2 x 5 x 3 = 30.
    return static_cast<short>(2 * modUtils::PressKitMinimum(increment) * gPoint.press);
}

bool PressureInRange() {
    short maximum = 0, minimum = 0, increment = 0;
    modUtils::PressKitLimits(maximum, minimum, increment);
    // This is checked only after NextPoint has moved press on, so the first pressure of each
    // target is never limited here.
    return gPoint.press <= kPressSteps && PointPressure() <= maximum;
}

// False after the last point.
bool NextPoint() {
    // Pressures step first. When one is out of range, press goes back to 1 and the next Tc1 target
    // follows. After the last target the next set point follows. The grid gives 3 targets x 1 set
    // point, each with up to 40 pressures.
    ++gPoint.press;
    if (PressureInRange()) return true;
    gPoint.press = 1;
    if (++gPoint.target < kTc1Targets.size()) return true;
    gPoint.target = 0;
    return ++gPoint.setPt < kSetPts.size();
}

void StartPoint() {
    // A set point the chiller refuses is reported; the point is measured at the one it keeps.
    if (!modUtils::ChillerSetOk(kSetPts[gPoint.setPt]))
        MsgBox(QStringLiteral("Chiller Setpoint Problem."), Vb::vbCritical);
    // The chiller set point and Tc1 target are set before the pressure, so the settling wait below
    // covers all three.
    SetTc1Target(kTc1Targets[gPoint.target]);
    modUtils::SetContactPressure(PointPressure());
    modUtils::Delay(kPressSettleS);
    gTestState = 3;
}

void WriteRow() {
    // Entry 0 is the report file; the six values after it match kColumns and the report's header
    // columns.
    QStringList row{gsDataFolder + QStringLiteral("9100QualData.xls"),
                    QString::number(kSetPts[gPoint.setPt]),
                    QString::number(kTc1Targets[gPoint.target]),
                    Vb::Format(gReadings[1][1], QStringLiteral("0.00")),
                    Vb::Format(gReadings[1][2], QStringLiteral("0.00")),
                    QString::number(PointPressure()),
                    Vb::Format(gThickness, QStringLiteral("0.00000"))};
    modFileUtils::ReportQualTest(row, kColumns);
}

}  // namespace

void ResetGaugeQual() { gPoint = GaugeQualPoint(); }

// The reset above states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetGaugeQual);

void GaugeQualTest() {
    try {
        switch (gTestState) {
            case -1:
                StartPoint();
                break;
            case 5:
                WriteRow();
                if (NextPoint()) {
                    StartPoint();
                    break;
                }
                modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("GaugeQualTest: "));
                gTestState = -2;
                // This reset is needed before the next run: after the last point setPt stands past
                // the end of kSetPts, and StartPoint would index it.
                ResetGaugeQual();
                break;
            default:
                EndProgramWithMessage("Problem in GaugeQualTest: gTeststate=" +
                                      Vb::Format(gTestState, QStringLiteral("#")));
        }
    } catch (const OrvalisError& e) {
        // A thrown error is reported under this procedure's name, and gTestState is left as it
        // was.
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modControl.GaugeQualTest"),
                              e.Description());
    }
}

}  // namespace modControl
