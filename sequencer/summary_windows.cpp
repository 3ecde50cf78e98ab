/*
 * Computes what the data summary window shows and carries the steps of the pressure-range dialog.
 * Texts derives both unit forms of the final RA and the thickness from whichever unit the setting
 * holds. KitCaption labels the dialog's kit options, Ok installs a newly chosen kit, and Closing
 * marks the step as left by the operator.
 */
#include "sequencer/summary_windows.h"

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"

namespace ConverterWindow {

std::array<QString, 5> Texts() {
    constexpr float kCmPerInch = 2.54f;
    const QString f = QStringLiteral("0.000");
    // Each value starts as stored, and only the other unit is converted: in English units, 1.000
    // K-in²/W gives 6.452 K-cm²/W (2.54²) and 1.000 in gives 2.540 cm.
    float raIn = gFinalRA, raCm = gFinalRA, tIn = gKThickness, tCm = gKThickness;
    if (gbEnglishUnits) {
        raCm = gFinalRA * kCmPerInch * kCmPerInch;
        tCm = gKThickness * kCmPerInch;
    } else {
        raIn = gFinalRA / kCmPerInch / kCmPerInch;
        tIn = gKThickness / kCmPerInch;
    }
    return {Vb::Format(raIn, f), Vb::Format(raCm, f), Vb::Format(tIn, f), Vb::Format(tCm, f),
            modUtils::FormatByMagnitude(modUtils::ApparentK())};
}

}  // namespace ConverterWindow

namespace PressureRange {

QString KitCaption(int kit, bool english) {
    static const std::array<QString, 4> kEnglish = {QStringLiteral("Kit 0  (Contact Pressure 6 - 46 psi)"),
                                                    QStringLiteral("Kit 1  (Contact Pressure 5 - 95 psi)"),
                                                    QStringLiteral("Kit 2  (Contact Pressure 10 - 170 psi)"),
                                                    QStringLiteral("Kit 3  (Contact Pressure 20 - 380 psi)")};
    static const std::array<QString, 4> kMetric = {QStringLiteral("Kit 0  (Contact Press.  40 - 330 kPa)"),
                                                   QStringLiteral("Kit 1  (Contact Press.  50 - 650 kPa)"),
                                                   QStringLiteral("Kit 2  (Contact Press. 100 - 1150 kPa)"),
                                                   QStringLiteral("Kit 3  (Contact Press. 200 - 2600 kPa)")};
    // A kit outside 0..3 gets an empty caption rather than an index past the tables.
    if (kit < 0 || kit > 3) return QString();
    return english ? kEnglish[size_t(kit)] : kMetric[size_t(kit)];
}

void Ok(short openingKit, short selectedKit) {
    // Keeping the opening kit, or passing an index outside 0..3, shows no alert and changes
    // nothing.
    if (selectedKit == openingKit || selectedKit < 0 || selectedKit > 3) return;
    MsgBox("You must now install Pressure Range Kit " + Vb::Format(selectedKit, QStringLiteral("0")),
           Vb::vbOKOnly, QStringLiteral("Install Kit Alert"));
    // The kit and its cylinder area (the first entry of its gPressKits row) are set only after the
    // alert returns.
    gPressKit = selectedKit;
    SysParams[kSp_CylinderArea] = QVariant(gPressKits[size_t(selectedKit)][0]);
}

void Closing() { gbUserAbort = true; }

}  // namespace PressureRange
