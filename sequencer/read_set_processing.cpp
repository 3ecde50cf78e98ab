/*
 * Turns each tick's read set into readings and then routes the tick. ProcessReadSet first logs the
 * raw thermocouple volts in gTcErrTable. UpdateTc then converts the channel means in place to °C
 * and pushes them into 30-row histories, the over-temperature checks run, and UpdateVIT builds the
 * heater voltage, current and power means and the thickness. After the form is refreshed, the same
 * tick goes either to one calibration step or to the test state machine. The order matters: the
 * error table needs the means before UpdateTc overwrites channels 3..5.
 */
#include "sequencer/read_set_processing.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/calibration_services.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/heater_power.h"
#include "sequencer/power_loop.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/state_machine.h"
#include "sequencer/termination.h"
#include "sequencer/test_start.h"

namespace modUtils {

namespace {

constexpr int kTcRows = 30;  // thermocouple history rows in use
constexpr int kVIRows = 20;  // heater history rows in use

// Means of the newest entries of a history column (row 0 newest) into out[2..]: of the
// first counts[0] rows, counts[1] rows, ...; out[0] and out[1] get the newest entry.
template <size_t N, size_t M>
void RunningMeans(const std::array<float, N>& column, const std::array<int, M>& counts, float scale,
                  std::array<float, 6>& out) {
    out[0] = out[1] = scale * column[0];
    double sum = 0;
    size_t next = 0;
    // The sum is cumulative, so each longer window reuses the rows of the shorter one: with counts
    // {4, 10, 20, 30}, out[2] is the mean of rows 0..3, out[3] of rows 0..9, out[4] of 0..19 and
    // out[5] of 0..29.
    for (int row = 0; row < counts[M - 1]; ++row) {
        sum += column[static_cast<size_t>(row)];
        if (row + 1 == counts[next]) {
            out[2 + next] = static_cast<float>(scale * sum / counts[next]);
            ++next;
        }
    }
}

// Shifts a history column (row 0 newest, rows 0..rows - 1 in use) one row down to make
// room for a new entry, filling rows 0..filled - 1 with it first while the history is
// still empty.
template <size_t N>
void ShiftIn(std::array<float, N>& column, int rows, int filled, float value) {
    // A zero in row rows - 2 counts as an empty history. On the first tick every row takes the
    // first reading, so the running means start at it instead of being pulled toward zero.
    if (column[static_cast<size_t>(rows - 2)] == 0) std::fill(column.begin(), column.begin() + filled, value);
    // Moves rows 0..rows - 2 into 1..rows - 1 and drops the oldest row. Row 0 still holds the
    // previous newest entry until the caller overwrites it.
    std::copy_backward(column.begin(), column.begin() + rows - 1, column.begin() + rows);
}

// The hi-limit trip's log: fields 1..3 of line j the scan 2j - 1 of Tc1..Tc3, fields 4..6
// the channel means, line 1 newest and older means moving down a line each tick; volts
// x 40, the thermocouples' nominal degrees.
void FillTcErrTable(const ReadSet& readSet, const ChannelMeans& means) {
    // Volts times 40, rounded and clamped to the short range: 0.5 V is stored as 20.
    auto nominal = [](float volts) {
        return static_cast<short>(std::clamp(Vb::RoundHalfEven(volts * 40.0), -32768.0, 32767.0));
    };
    const int lines = static_cast<int>(gTcErrTable.size()) - 1;
    // Runs from the bottom up so each line's means are copied on before they are overwritten.
    for (int j = lines; j >= 2; --j)
        std::copy_n(gTcErrTable[size_t(j - 1)].begin() + 4, 3, gTcErrTable[size_t(j)].begin() + 4);
    for (int j = 1; j <= lines; ++j) {
        auto& line = gTcErrTable[size_t(j)];
        const int scan = 2 * j - 1;
        for (int tc = 0; tc < 3; ++tc) {
            // Lines past this read set's scans are zeroed rather than left from an earlier read
            // set.
            line[size_t(1 + tc)] = scan <= readSet.Scans() ? nominal(readSet(3 + tc, scan)) : short(0);
            if (j == 1) line[size_t(4 + tc)] = nominal(means[size_t(3 + tc)]);
        }
    }
}

// The calibration step ends: back to idle, the thermocouple step finished.
void CalibrationAbort() {
    // The next tick goes to the idle case, which refreshes the calibration UI once because the
    // last state was 4.
    gCalibState = 10;
    gTcCalStep = 3;
    frmMainSvc().SetDefaultMousePointer();
}

// Step 0 runs once: after a quarter-second wait it opens the calibrator. Step 1 is only passed
// through on the way to 2, and any failure goes through CalibrationAbort.
void ThermocoupleCalibrationStep() {
    if (gTcCalStep == 0) {
        Delay(0.25f);
        QString text;
        if (modTcComm::InitTCCalibrator(text)) {
            gbTcCalFound = true;
            gTcCalStep = 1;
            if (calibrationSvc().CalTcOk())
                gTcCalStep = 2;
            else
                CalibrationAbort();
        } else {
            CalibrationAbort();
            frmMainSvc().WriteCalTextMsg(text);
        }
    } else if (gTcCalStep == 2 || gTcCalStep == 3) {
        // 2: a point a tick, or a wait for the operator; 3 while the step runs: the channel's
        // end waiting for Finish.
        if (!calibrationSvc().CalTcOk()) CalibrationAbort();
    }
}

void CalibrationDispatch() {
    const short state = gCalibState;
    switch (state) {
        case 10:
            // The UI is refreshed only on the first idle tick after another state, then stays
            // quiet while idle.
            if (state != gUtilState.LastCalibState) frmMainSvc().RefreshCalUI(false);
            break;
        case 1:
        case -1:
            calibrationSvc().VoltageCal();
            break;
        case 2:
        case -2:
            calibrationSvc().I_Cal();
            break;
        case 3:
            calibrationSvc().GaugeCalib(false);
            break;
        case 4:
            ThermocoupleCalibrationStep();
            break;
        case 5:
            calibrationSvc().SetGaugeReadingText(Vb::Format(gThickness, QStringLiteral(".0000")));
            break;
        default:
            // An unknown state is sent back to idle with the UI refreshed.
            gCalibState = 10;
            frmMainSvc().RefreshCalUI(false);
            break;
    }
    // Records the state this tick began in, not one a step set during it.
    gUtilState.LastCalibState = state;
}

void TestDispatch() {
    switch (gTestState) {
        case -5:
        case -1:
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 20:
        case 30:
            // Each running state gets its gate control, and a pending termination is carried out
            // in the same tick.
            modControl::GateControl();
            if (gbTerminatePending) TerminateTest(false);
            break;
        case -4:
            // In -4 only the over-temperature guard runs, without gate control.
            modControl::OverTempAbort();
            break;
        case -2:
            modControl::GateControl();
            if (gbStartRequest) {
                StartTestPrep();
                // StartTestPrep leaves the state at -2 when the start does not go ahead; only a
                // real start locks the tabs and opens the test data UI.
                if (gTestState != -2) {
                    frmMainSvc().EnableTabs(false);
                    frmMainSvc().EnableTestDataUI(QStringLiteral("True"));
                }
            }
            break;
        default:
            // Any state not listed ends the test.
            TerminateTest(false);
            break;
    }
}

}  // namespace

bool HoldTcReadings(bool anyInvalid, short& invalidCount) {
    if (!anyInvalid) {
        invalidCount = 0;
        return false;
    }
    if (invalidCount < 2) {
        ++invalidCount;
        return true;
    }
    // The count stays at 2, so a fault lasting many ticks passes its readings through until one
    // valid tick resets it to 0.
    return false;
}

void UpdateTc(ChannelMeans& means) {
    try {
        // Slopes gscale[3..5] and offsets gscale[9..11] convert channels 3..5 in place.
        for (int i = 1; i <= 3; ++i)
            means[size_t(i + 2)] = gscale[size_t(i + 2)] * means[size_t(i + 2)] + gscale[size_t(i + 8)];
        gPressMeas = GetPutPressReg(1, means[6]);

        bool anyInvalid = false;
        for (int j = 3; j <= 5; ++j) {
            // The range check runs on the converted values, so the conversion above must come
            // first.
            if (!TcOutOfRange(means[size_t(j)], false)) continue;
            modFileUtils::TestLog(modFileUtils::kTl_Timed,
                                  "Invalid Tc reading " + Vb::Format(means[size_t(j)], QStringLiteral("#")) +
                                      "°C" + " on Ch# " + Vb::Format(j - 2, QStringLiteral("#")));
            anyInvalid = true;
        }
        // One flag covers all three channels, so one bad channel holds all three.
        const bool hold = HoldTcReadings(anyInvalid, gUtilState.InvalidTcCount);
        if (!anyInvalid) gUtilState.FaultTold[6] = 0;  // a thermocouple fault is told again when it returns

        for (int k = 3; k <= 5; ++k) {
            auto& column = gTcHistory[size_t(k)];
            // The shift happens before the hold is applied, so a held tick still moves the
            // history: row 0 keeps the previous reading and row 1 gets a copy of it.
            ShiftIn(column, kTcRows, kTcRows, means[size_t(k)]);
            if (hold)
                means[size_t(k)] = column[0];
            else
                column[0] = means[size_t(k)];
            // gReadings[1..3] receive the newest reading twice, then the 4-, 10-, 20- and 30-row
            // means.
            RunningMeans(column, std::array<int, 4>{4, 10, 20, 30}, 1.0f, gReadings[size_t(k - 2)]);
        }

        if (gTestState > 1) {
            // Element 5 is the 30-row mean, stamped with the seconds of the day.
            gHeadTempRecord[0] = (gReadings[1][5] + gReadings[2][5]) / 2;
            gHeadTempRecord[1] = static_cast<float>(AppClock().SecondsOfDay());
        }
    } catch (const OrvalisError& e) {
        // A reported error lets the tick go on, possibly with only some channels converted.
        ReportError(kReportShow, QStringLiteral("modutils.UpdateTc"), e.Description());
    }
}

void UpdateVIT(const ChannelMeans& means) {
    try {
        // The averages restart from the latest reading before stage 2 and whenever the
        // power command changes.
        const bool restart = GetTestStage() < 2 || gUtilState.LastPowerCmd != gPowerCmd;
        for (int c = 1; c <= 2; ++c) {
            auto& column = gVIHistory[size_t(c)];
            // filled is 21, one row past the 20 in use, while the shift moves only rows 0..18 into
            // 1..19.
            ShiftIn(column, kVIRows, kVIRows + 1, means[size_t(c)]);
            column[0] = means[size_t(c)];
            // A restart sets every row to the newest reading, so the 4-, 10- and 20-row means all
            // equal it after a power step.
            if (restart) std::fill(column.begin() + 1, column.begin() + kVIRows + 1, means[size_t(c)]);
            auto& readings = gVIReadings[size_t(c)];
            RunningMeans(column, std::array<int, 3>{4, 10, 20}, gscale[size_t(c)], readings);
            // Only three windows exist here, so element 5 repeats the 20-row mean.
            readings[5] = readings[4];
        }
        for (int r = 1; r <= 5; ++r)
            gPowerReadings[size_t(r + 1)] = gVIReadings[2][size_t(r)] * gVIReadings[1][size_t(r)];
        // Updated only after restart was decided, so a change of gPowerCmd restarts the averages
        // on exactly one tick.
        gUtilState.LastPowerCmd = gPowerCmd;

        gGaugedThickness = GaugeThickness(means[7]);
        // The text box supplies the thickness when not calibrating and the thickness-data
        // parameter is 0; the gauged value is computed either way.
        if (!gbCalib && SysParamNum(kSp_ThicknessData) == 0)
            gThickness = static_cast<float>(Vb::Val(frmMainSvc().Text(MainCtl::TextBoxThickness)));
        else
            gThickness = gGaugedThickness;
    } catch (const OrvalisError& e) {
        EndProgramWithMessage("Error in UpdateVIT: " + e.Description());
    }
}

float GaugeThickness(float volts) {
    // Returns before gGaugeRaw or gGaugeLinear are touched.
    if (gbBaseLineTest) return 0;
    gGaugeRaw = gscale[kGs_LVDTslope] * volts - gscale[kGs_LVDToffset];
    // The head's compliance under the commanded pressure and its thermal expansion.
    float t = gGaugeRaw -
              static_cast<float>(SysParamNum(kSp_CylinderArea)) * (gPressCmd * gscale[kGs_HeadCompliance]) -
              gThickTempAdj;
    // gGaugeLinear holds the value before the nonlinearity correction. For example, raw 0.2 in,
    // cylinder area 10, pressure 5 and compliance 0.001 take off 0.05, and an expansion correction
    // of 0.01 leaves 0.14.
    gGaugeLinear = t;
    t += LDTdeviation(t);
    return gbEnglishUnits ? t : t * 2.54f;
}

float LdtCorrection(const std::array<std::array<float, 21>, 3>& table, int points, float x) {
    if (points < 0 || points > static_cast<int>(table[1].size()))
        throw OrvalisError(kErrSubscript, QStringLiteral("Subscript out of range"));
    const auto& reading = table[1];
    const auto& correction = table[2];
    // Finds the first point whose reading reaches x and interpolates from the one before: readings
    // 0.1 and 0.2 with corrections 0.001 and 0.003 give 0.002 at x = 0.15.
    for (size_t i = 0; i < size_t(points); ++i) {
        if (reading[i] < x) continue;
        if (i == 0) return correction[0];
        return correction[i - 1] +
               (x - reading[i - 1]) * (correction[i] - correction[i - 1]) / (reading[i] - reading[i - 1]);
    }
    // An x above every point takes the last correction; zero points give 0.
    return points > 0 ? correction[size_t(points - 1)] : 0.0f;
}

float LDTdeviation(float reading) {
    try {
        return LdtCorrection(gLdtTable, Vb::CInt(SysParamNum(kSp_LDTpts)), reading);
    } catch (const OrvalisError& e) {
        ErrorMsgBox("Error in LDTdeviation: " + e.Description(), Vb::vbCritical | Vb::vbOKOnly,
                    QStringLiteral("Error:)"));
        return 0;
    }
}

void ProcessReadSet(const ReadSet& readSet) {
    // Each checkpoint appends a letter: an error in the test dispatch in state 3 leaves
    // "ABCDEFG,3," in the message.
    QString trace = QStringLiteral("A");  // checkpoints passed, for the error text
    try {
        // Demo mode (older models without their module): no readings, the dispatch alone.
        if (!gbDemoMode) {
            const int scans = readSet.Scans();
            gTcErrTable.resize(size_t(Vb::CInt(scans / 2.0)) + 1);
            // A read set without scans throws to the handler below, skipping this tick's dispatch.
            if (scans < 1) throw OrvalisError(kErrDivisionByZero, QStringLiteral("Division by zero"));
            ChannelMeans means{};
            for (int c = 1; c <= 7; ++c) means[size_t(c)] = readSet.ChannelMean(c);
            // Logs the volts before UpdateTc replaces channels 3..5 with °C.
            FillTcErrTable(readSet, means);
            trace += "B";

            trace += "C";
            UpdateTc(means);
            StatusLamp(false);
            trace += "D";
            // Skipped once a termination is pending; the second check is skipped if the first set
            // one.
            if (!gbTerminatePending) HiLimitCheck();
            if (!gbTerminatePending) HeaterStepOverTempCheck();
            // A one-shot request, cleared before the pressure goes back to the kit limit.
            if (gbPressRelease) {
                gbPressRelease = false;
                SetPressureToKitLimit(false);
            }
            trace += "E";
            UpdateVIT(means);
            frmMainSvc().DataToForm1(false);
            trace += "F";
            // A termination set by this tick's checks is carried out before the dispatch.
            if (gbTerminatePending) TerminateTest(false);
        }

        if (gbCalib) {
            CalibrationDispatch();
        } else {
            trace += "G," + Vb::Format(gTestState, QStringLiteral("#")) + ",";
            TestDispatch();
            // What the termination dialog's Yes does until the next tick takes an answer.
            WorkOutStopOffer();
        }
        trace += "H";
    } catch (const std::exception& e) {
        // When the processing does not report its own errors, the exception goes on to the caller
        // unchanged.
        if (!ProcessingReportsItsErrors()) throw;
        const auto* error = dynamic_cast<const OrvalisError*>(&e);
        const QString text = "Err @ ProcessReadSet: # " +
                             (error ? error->Description() : QString::fromUtf8(e.what())) + ": " + trace;
        ErrorMsgBox(text, Vb::vbOKOnly);
        modFileUtils::ErrorLog(text + "\r\n" + "gCalibState=" + Vb::Format(gCalibState, QStringLiteral("#")) +
                               "  gTestState=" + Vb::Format(gTestState, QStringLiteral("#")) +
                               "  gbCalib=" + (gbCalib ? "TRUE" : "FALSE") + " " + "  " + trace);
    }
}

}  // namespace modUtils
