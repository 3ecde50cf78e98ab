#pragma once
// Pictures of windows for the window tests, the same on every machine and in every run.
// The window test programs pin what a picture depends on in their main(): the offscreen
// platform without scaling, the Fusion style and its palette, a steady text cursor, and
// the program's own fonts (platform/program_fonts.h) taken from their files, with no
// other font of the machine in reach. MatchesReference compares a window's picture with
// its reference PNG.
#include <gtest/gtest.h>

#include <QColor>
#include <QString>

class QWidget;

// Before the application object: the platform and the fonts.
void PinThePlatformForPictures();
// After it: the style, palette, application font and cursor, put back before every test
// so none depends on what an earlier one changed.
void PinTheLookForPictures();

// The reference look in place for the pictures a test takes (the test program keeps it
// in place already; a test that changes the look builds its windows under this).
class ReferenceLook {
  public:
    ReferenceLook();
    ReferenceLook(const ReferenceLook&) = delete;
    ReferenceLook& operator=(const ReferenceLook&) = delete;
};

// The window, shown, as a picture matches the PNG at referencePath: the same size, and
// at most maxShare of the pixels differ by more than a small amount in a channel (text
// rendering varies a little between font library versions). A mismatch leaves the
// picture as <name>.actual.png in the working folder; with ORVALIS_UPDATE_REFERENCES=1
// it is written as the new reference.
::testing::AssertionResult MatchesReference(QWidget& window, const QString& referencePath,
                                            double maxShare = 0.02);

// The colour a text box is filled with as it is drawn now, taken right of any text.
QColor BoxGround(QWidget& box);
