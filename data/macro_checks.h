#pragma once
// The checks that keep a macro test within what its stored macro can reproduce: every
// contact pressure of the macro is a setting of the installed pressure kit, and the
// sample in the fixture has the macro's typical thickness.
#include <QString>

namespace modUtils {

// Minimum, increment and maximum of a kit's settings in the unit system given.
struct KitSettings {
    int minimum = 0;
    int increment = 0;
    int maximum = 0;
};
KitSettings MacroKitSettings(int kit, bool english);

// True when every pressure of the text (up to six, "," between them, a 0 ends the list)
// is a setting of the installed kit; otherwise shows why and returns False.
bool OkMacroPress(const QString& pressures);

// For a macro test: the gauged (and, for a nominal-thickness macro, the entered)
// thickness against the macro's typical thickness. On a mismatch the test is ended,
// the operator told, and False returned. True for any other test.
bool OkMacroSampleThickness();

}  // namespace modUtils
