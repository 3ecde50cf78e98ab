/*
 * Holds the compression-ratio wizard's logic over gCompressionWizard, which the window only draws.
 * Open resets the texts and clamps the stored ratio, and on newer models turns on the timer whose
 * Tick mirrors gThickness into the box. MainButton works in two presses through the computed flag.
 * The first press checks the gauged thickness and writes the instruction with the target
 * thickness. The second press stores the ratio, passes it to ReadWriteOrvalisIni, closes the
 * window and restarts the A/D reads. Cancel sets gbTerminatePending for the state machine.
 */
#include "sequencer/compression_wizard.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"

namespace CompressionWizard {

namespace {

const QString kThicknessFormat = QStringLiteral(".0000");

// Room left for the gauge's play: 0.002 inch.
float Margin() { return gbEnglishUnits ? 0.002f : 0.00508f; }

float Number(const QString& text) { return static_cast<float>(Vb::Val(text)); }

void Close() {
    gCompressionWizard.visible = false;
    gCompressionWizard.timerOn = false;
}

}  // namespace

void Open() {
    CompressionWizardState& w = gCompressionWizard;
    w.visible = true;
    w.computed = false;
    w.mainButtonText = QStringLiteral("Compute Required Thickness");
    // The stored ratio is clamped to 0..90 before it is shown, and the clamped value is written
    // back.
    gCompressionRatio = std::clamp(gCompressionRatio, kRatioMin, kRatioMax);
    w.ratioText = Vb::Format(gCompressionRatio, QStringLiteral("#"));
    w.gaugedText.clear();
    w.unitsText = gbEnglishUnits ? QStringLiteral("inch") : QStringLiteral("cm");
    modUtils::SetPressureToKitLimit(false);
    w.instructionVisible = false;
    modUtils::SetPressureToKitLimit(true);
    MirrorThickness();
    w.timerOn = false;
    // In demo mode the timer stays off and no A/D reads are started.
    if (gbDemoMode) return;
    // Only the newer models (9121, 9221) gauge the thickness while it is set.
    if (std::fmod(SysParamNum(kSp_TesterModel), 100.0) > 20) w.timerOn = true;
    modDasCalls::StartADReads();
}

void Tick() {
    if (!gCompressionWizard.visible) return;
    modDasCalls::ReadCycle();
    MirrorThickness();
}

void StepRatio(int delta) {
    // The text is rounded, stepped and clamped: "90" + 1 gives 90, and an empty box (Val 0) - 1
    // gives 0.
    const int ratio = static_cast<int>(std::lround(Vb::Val(gCompressionWizard.ratioText))) + delta;
    // The up-down control writes its value as it is, 0 included.
    gCompressionWizard.ratioText =
        Vb::Format(std::clamp(ratio, int(kRatioMin), int(kRatioMax)), QStringLiteral("0"));
}

void MainButton() {
    CompressionWizardState& w = gCompressionWizard;
    if (w.computed) {
        // CInt rounds the box's value, so the ratio saved is a whole percent.
        gCompressionRatio = static_cast<short>(Vb::CInt(Vb::Val(w.ratioText)));
        modIO::ReadWriteOrvalisIni(false);
        Close();
        modDasCalls::StartADReads();
        return;
    }
    MirrorThickness();
    const float t0 = Number(w.gaugedText);
    // In metric the value is converted to inch for the floor: 0.02 cm is about 0.0079 inch and is
    // refused.
    const float inch = gbEnglishUnits ? t0 : t0 / 2.54f;
    if (inch < 0.01f) {
        MsgBox(QStringLiteral("Gauged-thickness is too small for compression control.\n"
                              "Check measurement or use alternative thickness-control-option."),
               Vb::vbOKOnly, QStringLiteral("Error: Insufficient Thickness"));
        return;
    }
    const float ratio = Number(w.ratioText);
    // Worked example: 0.1000 inch at ratio 20 gives 0.8 × 0.1 + 0.002 = 0.0820 inch.
    const float target = (1 - ratio * 0.01f) * t0 + Margin();
    modUtils::SetPressureToKitLimit(true);
    // The box still holds t0 here. With ratio 0 the target is t0 plus the margin, so 0.098 ≤ 0.102
    // and the sample counts as set.
    if (Number(w.gaugedText) - Margin() <= target)
        w.instruction = QStringLiteral("Sample-thickness is now correctly set.\nHit 'Begin Test'");
    else
        w.instruction = "Set gauged sample-thickness to " + Vb::Format(target, kThicknessFormat) +
                        (gbEnglishUnits ? " inch" : " cm") + " using the manual hand-wheel and 'Begin Test'.";
    w.mainButtonText = QStringLiteral("Begin Test");
    w.instructionVisible = true;
    w.computed = true;
}

void Cancel() {
    // Unlike Hide, this sets the pressure call back to false before closing.
    modUtils::SetPressureToKitLimit(false);
    gbTerminatePending = true;
    modDasCalls::StartADReads();
    Close();
}

bool Visible() { return gCompressionWizard.visible; }

void MirrorThickness() { gCompressionWizard.gaugedText = Vb::Format(gThickness, kThicknessFormat); }

// Only clears the visible and timer flags, leaving the pressure setting and the A/D reads as they
// are.
void Hide() { Close(); }

}  // namespace CompressionWizard
