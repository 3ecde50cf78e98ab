/*
 * Turns the operator's contact pressure into a regulator air-pressure command and the heater
 * current into drive volts, both written through modDasCalls::WriteAnalogLine. SetContactPressure
 * derives gPressCmd from the sample and cylinder areas and the force offsets.
 * RefreshCommandToPressRegulator then clamps that command, converts it to volts with
 * GetPutPressReg and stamps the monotonic write time that PressureOk's grace period counts from.
 * The kit tables give the pressure limits and up-down settings, and the batch functions walk the
 * six batch values, skipping any below the batch minimum.
 */
#include "instrument/pressure/contact_pressure.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "instrument/daq/das_calls.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"

float gCurrentCmd;
float gPressCmd;
float gPressMeas;
int gPressCmdTime;
short gPressTripCount;
short gBatchIndex;

namespace modUtils {

namespace {

// Lower bound of every regulator write; RefreshCommandToPressRegulator raises any smaller command
// to it.
constexpr float kMinRegulatorPsi = 3;
constexpr int kPressGraceMs = 5000;  // after a regulator write the deviation check waits
// Batch values live at kSp_Batch + 0 through kSp_Batch + 5.
constexpr int kBatchSteps = 6;

// Monotonic time of the last regulator write: the grace period must not depend on
// the time of day (midnight).
qint64 gPressCmdMs;
bool gbDriveHeld;  // see HoldHeaterDrive

// A gPressKit outside 0..3 (say -1 or 7) selects entry 3, so neither kit table is ever indexed out
// of range.
int KitIndex() { return gPressKit >= 0 && gPressKit <= 3 ? gPressKit : 3; }

float BatchValue(int index) { return static_cast<float>(Vb::Val(SysParamText(kSp_Batch + index))); }

// Lowest usable batch value: the kit minimum for a pressure batch, the lowest test
// temperature for a temperature batch.
float BatchMinimum() {
    short increment = 0;
    return SysParamNum(kSp_BatchType) == 0 ? PressKitMinimum(increment) : gMinTestTemp;
}

// Drives the heater with `driven` A; the command, recorded in gCurrentCmd, is kept within
// 0 and the model's maximum current. A drive held after an abort carries 0 A.
void WriteHeaterDrive(float& command, float driven) {
    // The test !(x > 0) zeroes NaN as well as negative values. Only the recorded command is capped
    // at gConst[1]; driven is not, which is what lets the voltage calibration exceed the maximum.
    // For example, driven 0.5 A with gConst[0] = 0.02 writes 1 V.
    if (gbDriveHeld || !(command > 0)) command = 0;
    if (command > gConst[1]) command = gConst[1];
    if (gbDriveHeld || !(driven > 0)) driven = 0;
    gCurrentCmd = command;
    modDasCalls::WriteAnalogLine(0, driven * gConst[0] * 100.0f);
}

}  // namespace

// A channel other than 0 or 1 writes nothing. An OrvalisError raised while writing is dropped, so
// the caller never sees it.
void WriteAnalogCommand(float& command, int channel) {
    try {
        if (channel == 1) {
            // The psi command is not clamped here; RefreshCommandToPressRegulator clamps it before
            // calling.
            modDasCalls::WriteAnalogLine(1, GetPutPressReg(0, command));
        } else if (channel == 0) {
            // The drive never exceeds the model's maximum current, whatever the caller's
            // arithmetic asks for.
            WriteHeaterDrive(command, std::min(command, gConst[1]));
        }
    } catch (const OrvalisError&) {
    }
}

void WriteVoltageCalCommand(float amps) {
    try {
        // Driven as given: the voltage calibration reads the heater at its fixed current.
        WriteHeaterDrive(amps, amps);
    } catch (const OrvalisError&) {
    }
}

// gConst[9] is taken in kPa: 689.47 gives 100 psi.
float RegulatorFullScale() { return gConst[9] / kPsiPerKpa; }

// Feedback of 1..5 V maps onto 0..full scale, so 3 V at a 100 psi full scale reads 50 psi; a
// command of 50 psi gives 2.5 V. The slope and offset are applied only while gPressRegCalState is
// 0. A full scale that is zero, negative or NaN ends the program.
float GetPutPressReg(short direction, float value) {
    try {
        const float fullScale = RegulatorFullScale();
        if (!(fullScale > 0)) throw OrvalisError(11, QStringLiteral("Division by zero"));
        if (direction != 0) {
            const float psi = (value - 1.0f) * fullScale / 4.0f;
            if (gPressRegCalState != 0) return psi;
            return psi * static_cast<float>(SysParamNum(kSp_PfbakSlope)) +
                   static_cast<float>(SysParamNum(kSp_PfbakOffset));
        }
        const float psi = gPressRegCalState != 0 ? value
                                                 : value * static_cast<float>(SysParamNum(kSp_PcomSlope)) +
                                                       static_cast<float>(SysParamNum(kSp_PcomOffset));
        const float volts = psi * 5.0f / fullScale;
        return volts > 5.0f ? 5.0f : volts;
    } catch (const OrvalisError& e) {
        EndProgramWithMessage("Error in GetPutPressReg:" + e.Description());
    }
}

void RefreshCommandToPressRegulator(short& pressure) {
    // In demo mode nothing is written and gPressCmd keeps its value.
    if (gbDemoMode) return;
    try {
        // A pressure of 0 or less keeps the gPressCmd already set; SetContactPressure relies on
        // this by passing 0.
        if (pressure > 0) gPressCmd = pressure;
        const float fullScale = RegulatorFullScale();
        if (!(gPressCmd >= kMinRegulatorPsi))
            gPressCmd = kMinRegulatorPsi;  // also a command that is no number
        if (gPressCmd > fullScale) gPressCmd = fullScale;
        WriteAnalogCommand(gPressCmd, 1);
        gPressCmdTime = Vb::CLng(AppClock().SecondsOfDay());
        gPressCmdMs = AppClock().MonotonicMs();
        // The pressure comes back as the clamped command, rounded with Vb::CInt.
        pressure = static_cast<short>(Vb::CInt(gPressCmd));
    } catch (const OrvalisError& e) {
        ReportError(kReportShow, QStringLiteral("modutils.RefreshCommandToPressRegulator"), e.Description());
    }
}

void SetContactPressure(short pressure) {
    MainWindowServices& w = frmMainSvc();
    int p = pressure;
    // When 0 is passed, a running pressure batch takes the value at gBatchIndex and shows it in
    // the entry (one decimal for kit 0 or below). Otherwise the entry's text is parsed.
    if (p == 0) {
        if (gbPressBatch) {
            const float value = BatchValue(gBatchIndex);
            p = Vb::CInt(value);
            w.SetText(MainCtl::ContactPress,
                      gPressKit <= 0 ? Vb::Format(value, QStringLiteral("0.0")) : Vb::StrSingle(value));
        } else {
            p = Vb::CInt(Vb::Val(w.Text(MainCtl::ContactPress)));
        }
    }
    // With the pressure lock on and a resolved pressure of 0, nothing is written.
    if (w.Value(MainCtl::PressLok) == 1 && p == 0) return;

    const double cylinderArea = SysParamNum(kSp_CylinderArea);
    if (cylinderArea == 0) throw OrvalisError(11, QStringLiteral("Division by zero"));
    // The force offsets are pounds-force: the contact pressure goes to psi before they
    // are taken off, in both unit systems.
    const double psi = gbEnglishUnits ? p : p / double(kPsiPerKpa);
    // In English units, p = 100 with a sample area of 2, gConst[8] = 10 and a kit offset of 5
    // gives 185 lbf; a cylinder area of 5 then gives 37 psi.
    const double force = psi * SysParamNum(kSp_TestSampleArea) - gConst[8] - gPressKits[KitIndex()][1];
    gPressCmd = static_cast<float>(force / cylinderArea);

    short increment = 0;
    // Above the kit minimum, 10 psi under the rounded target is written first, then the target 0.6
    // s later. For a target of 37, that is 27 and then 37.
    if (p > PressKitMinimum(increment)) {
        // The regulator is approached from below.
        const int rounded = Vb::CInt(gPressCmd);
        gPressCmd = static_cast<float>(rounded - 10);
        short keep = 0;
        RefreshCommandToPressRegulator(keep);
        gPressCmd = static_cast<float>(rounded);
        Delay(0.6f);
    }
    short keep = 0;  // 0: the command in gPressCmd is written
    RefreshCommandToPressRegulator(keep);
}

bool PressureOk(bool settle, bool reset) {
    if (reset) {
        gPressTripCount = 0;
        return false;
    }
    // The modulo keeps the count within 0..4 on entry.
    gPressTripCount %= 5;
    const float deviation = gPressMeas - gPressCmd;
    frmMainSvc().SetText(MainCtl::PressDev, Vb::Format(deviation, QStringLiteral("0.0")));
    frmMainSvc().SetText(MainCtl::Press, Vb::Format(gPressMeas, QStringLiteral("0.0")));

    // Settle mode never raises the count. Commands under 30 psi always pass; otherwise a deviation
    // under 2 psi passes and takes one off the count.
    if (settle) {
        if (gPressCmd < 30) return true;
        const bool ok = std::fabs(deviation) < 2;
        if (ok && gPressTripCount > 0) --gPressTripCount;
        return ok;
    }
    // For 5000 ms after a regulator write the check passes while the pressure is still moving.
    if (AppClock().MonotonicMs() - gPressCmdMs <= kPressGraceMs) return true;
    // An out-of-band reading counts only when the DAS is ready. Below 1 psi the count jumps to 4
    // and fails at once; otherwise four trips fail. Three trips followed by one in-band reading
    // leave the count at 2.
    if (std::fabs(deviation) > 2) {
        if (!modDasCalls::DasReady()) return true;
        ++gPressTripCount;
        if (gPressMeas < 1) gPressTripCount = 4;  // no air at all
    } else if (gPressTripCount > 0) {
        --gPressTripCount;
    }
    return gPressTripCount < 4;
}

void ResetPressTrip() { gPressTripCount = 0; }

void HoldHeaterDrive() { gbDriveHeld = true; }
void ReleaseHeaterDrive() { gbDriveHeld = false; }
bool HeaterDriveHeld() { return gbDriveHeld; }

void ResetPressureState() {
    gbDriveHeld = false;
    gCurrentCmd = gPressCmd = gPressMeas = 0;
    gPressCmdTime = 0;
    gPressCmdMs = 0;
    gPressTripCount = 0;
    gBatchIndex = 0;
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetPressureState);

// The columns are English minimum, English increment, metric minimum and metric increment; kit 1
// in metric gives a minimum of 50 and an increment of 25.
short PressKitMinimum(short& increment) {
    struct Kit {
        short englishMin, englishInc, metricMin, metricInc;
    };
    static constexpr Kit kKits[4] = {{6, 2, 40, 10}, {5, 5, 50, 25}, {10, 10, 100, 50}, {20, 10, 200, 50}};
    const Kit& k = kKits[KitIndex()];
    increment = gbEnglishUnits ? k.englishInc : k.metricInc;
    return gbEnglishUnits ? k.englishMin : k.metricMin;
}

// In metric, gConst[9] = 700 with a cylinder area of 5, a sample area of 2 and an increment of 25
// gives 70 steps, so a maximum of 1750. English units first divide by kPsiPerKpa.
void PressKitLimits(short& maximum, short& minimum, short& increment) {
    minimum = PressKitMinimum(increment);
    const double sampleArea = SysParamNum(kSp_TestSampleArea);
    if (sampleArea <= 0) return;
    const double unit = gbEnglishUnits ? 1.0 / kPsiPerKpa : 1.0;
    const double steps =
        std::floor(unit * gConst[9] * SysParamNum(kSp_CylinderArea) / sampleArea / increment);
    maximum = static_cast<short>(Vb::CInt(steps * increment));
}

void SetupPressControls(short& maximum, short& minimum) {
    short increment = 0;
    PressKitLimits(maximum, minimum, increment);
    MainWindowServices& w = frmMainSvc();
    w.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Min, minimum);
    w.SetValue(MainCtl::UpDnPress, minimum);
    w.SetText(MainCtl::ContactPress, QString::number(minimum));
    w.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Increment, increment);
    w.SetUpDownProperty(MainCtl::UpDnPress, UpDn::Max, maximum);
}

void SetPressureToKitLimit(bool toMaximum) {
    MainWindowServices& w = frmMainSvc();
    short increment = 0;
    const int value =
        toMaximum ? w.UpDownProperty(MainCtl::UpDnPress, UpDn::Max) : PressKitMinimum(increment);
    w.SetText(MainCtl::ContactPress, Vb::Format(value, QStringLiteral("#")));
    w.SetValue(MainCtl::UpDnPress, value);
}

// The search starts at step 0 or at gBatchIndex + 1 and takes the first value at or above the
// minimum. It writes index, not gBatchIndex; when none is found, index becomes 0 and the result is
// false.
bool NextBatchStep(short& index, bool fromStart, bool batchOnly) {
    if (batchOnly && !gbTempBatch && !gbPressBatch) return false;
    if (gbBaseLineTest) return false;
    const float minimum = BatchMinimum();
    for (int i = fromStart ? 0 : gBatchIndex + 1; i < kBatchSteps; ++i) {
        if (BatchValue(i) >= minimum) {
            index = static_cast<short>(i);
            return true;
        }
    }
    index = 0;
    return false;
}

bool FirstBatchStep() {
    short previous = 0;
    return (!gbPressBatch && !gbTempBatch) || !PreviousBatchStep(gBatchIndex, previous);
}

float BatchStepValue(short index) { return BatchValue(index); }

// The search runs downward from index - 1; previous is left untouched when the result is false.
bool PreviousBatchStep(short index, short& previous) {
    const float minimum = BatchMinimum();
    for (int i = index - 1; i >= 0; --i) {
        if (BatchValue(i) >= minimum) {
            previous = static_cast<short>(i);
            return true;
        }
    }
    return false;
}

// Besides counting, this resets gBatchIndex to 0, so a batch then starts from step 0.
short CountBatchSteps() {
    if ((!gbTempBatch && !gbPressBatch) || gbBaseLineTest) return 0;
    const float minimum = BatchMinimum();
    short count = 0;
    for (int i = 0; i < kBatchSteps; ++i) {
        if (BatchValue(i) >= minimum) ++count;
    }
    gBatchIndex = 0;
    return count;
}

void SetDefaultPressure() {
    MainWindowServices& w = frmMainSvc();
    // A baseline test starts at the up-down maximum, taken to 80% above 200 psi or 1500 kPa and
    // rounded to tens: 1750 kPa becomes 1400. Clearing gbPressBatch makes the following
    // SetContactPressure(0) read the entry.
    if (gbBaseLineTest) {
        const int maximum = w.UpDownProperty(MainCtl::UpDnPress, UpDn::Max);
        int value = maximum;
        if ((gbEnglishUnits && value > 200) || (!gbEnglishUnits && value > 1500))
            value = Vb::CInt(maximum * 0.8);
        value = Vb::CInt(value / 10.0) * 10;
        gbPressBatch = false;
        w.SetText(MainCtl::ContactPress, Vb::Format(value, QStringLiteral("#")));
    } else if (gbSurfaceTest) {
        w.SetText(MainCtl::ContactPress, gbEnglishUnits ? QStringLiteral("30") : QStringLiteral("200"));
    } else {
        // Other tests leave the pressure as it is.
        return;
    }
    // Passing 0 makes SetContactPressure read the entry text written just above.
    SetContactPressure(0);
}

}  // namespace modUtils
