#pragma once
// Logic of the data summary window (frmConverterWindow), the pressure-range dialog
// (frmPressureRange) and the help buttons of the sequencer's windows.
#include <QString>
#include <array>
#include <cstdint>

namespace ConverterWindow {
// RA(0..4): RA in K-in²/W and K-cm²/W, thickness in inch and cm, apparent k in W/mK.
std::array<QString, 5> Texts();
}  // namespace ConverterWindow

namespace PressureRange {
// The option button's caption of a kit (0..3) in the unit system.
QString KitCaption(int kit, bool english);
// OK: a kit other than the opening one is to be installed; after the operator's OK it
// is the installed kit with its cylinder area. The parameter file is not written.
void Ok(short openingKit, short selectedKit);
// Any closing of the dialog counts as the operator leaving the step.
void Closing();
}  // namespace PressureRange
