#pragma once
// Pictures of windows for the window tests. ReferenceLook puts one fixed font (Nimbus
// Sans, the OpenType files of fonts-urw-base35, which scripts/install-deps.sh installs)
// and a steady text cursor in place, so an offscreen picture is the same on every
// machine; MatchesReference compares a window's picture with its reference PNG.
#include <gtest/gtest.h>

#include <QFont>
#include <QString>

class QWidget;

// The application's font and cursor flash while it lives; build the window after it.
class ReferenceLook {
  public:
    ReferenceLook();
    ~ReferenceLook();
    ReferenceLook(const ReferenceLook&) = delete;
    ReferenceLook& operator=(const ReferenceLook&) = delete;

  private:
    QFont previousFont_;
    int previousFlash_;
};

// The window, shown, as a picture matches the PNG at referencePath: the same size, and
// at most maxShare of the pixels differ by more than a small amount in a channel (text
// rendering varies a little between font library versions). A mismatch leaves the
// picture as <name>.actual.png in the working folder; with ORVALIS_UPDATE_REFERENCES=1
// it is written as the new reference.
::testing::AssertionResult MatchesReference(QWidget& window, const QString& referencePath,
                                            double maxShare = 0.02);
