#pragma once
// The thickness compression-ratio wizard's logic: the operator sets the sample in
// gentle contact, chooses a ratio, gets the thickness to turn the hand wheel to and
// starts the test. The window (frmCompressionWizard) only draws gCompressionWizard
// and passes its clicks and timer here.

namespace CompressionWizard {

// Range of the ratio's up-down control, whole percent.
constexpr short kRatioMin = 0;
constexpr short kRatioMax = 90;

// The window opens: texts, pressure entry, and its read cycles on the newer models.
void Open();
// One tick of the window's own timer: a full read cycle, then the live thickness.
void Tick();
// The up-down control: the ratio by delta percent, kept in range.
void StepRatio(int delta);
// The main button: the first press computes the thickness to set, the second starts
// the test (the window closes).
void MainButton();
// Cancel: the test is to end; the window closes.
void Cancel();

// For the state machine: the wizard is showing; the live thickness into its box; a
// ready tick hides it.
bool Visible();
void MirrorThickness();
void Hide();

}  // namespace CompressionWizard
