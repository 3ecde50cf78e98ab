#pragma once
// The fonts of both programs' windows, declared once. Each is a family by its exact
// name from a package that scripts/install-deps.sh installs, with fallbacks for a
// machine that lacks it, never just the font the machine prefers: the windows look the
// same on every machine, and as their pictures in the tests show them. Sizes are in
// pixels, as the windows place their controls in pixels; hinting is off, so a text is as
// wide at every size and on every screen as its font's metrics say.
#include <QFont>
#include <QStringList>

namespace ProgramFonts {

struct Face {
    QString family;         // the exact family name
    const char* package;    // the Debian package that installs its files
    QStringList files;      // the files of its styles the windows use
    QStringList fallbacks;  // families asked for, in order, where it is missing
    QFont::StyleHint hint;
    int pixelSize;
};

// Text of every window: Nimbus Sans, the Helvetica (Arial) metrics the windows were laid
// out for.
const Face& Proportional();
// Columns of figures and monospaced text: DejaVu Sans Mono, clear at small sizes.
const Face& Fixed();
// The chiller prompts' bold serif text: DejaVu Serif.
const Face& Serif();
// Every face above.
QList<const Face*> All();

// The font of a face at its size (a family list with its fallbacks).
QFont FontOf(const Face& face);
// The font of columns of figures.
QFont FixedFont();
// The font at `factor` times its size, whether that is set in pixels (the program's
// fonts) or in points.
QFont Scaled(QFont font, double factor);
// The family list of a face for a style sheet's font-family.
QString StyleSheetFamilies(const Face& face);

// Sets the application font; once the application object exists.
void ApplyApplicationFont();

}  // namespace ProgramFonts
