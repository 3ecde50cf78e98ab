/*
 * Checks a macro test against its stored macro before it runs. OkMacroPress parses up to six
 * pressures and walks each one up the installed kit's ladder of settings (from the minimum, in
 * steps of the increment, up to the maximum), which MacroKitSettings takes from a per-unit table.
 * OkMacroSampleThickness compares the gauged thickness with the first item of the macro's
 * thickness list. When the macro's thickness mode is zero or less, it also compares the entered
 * thickness. Both checks read gMacroParams and the unit and kit globals. On failure they show a
 * message, and the thickness check also ends the test.
 */
#include "data/macro_checks.h"

#include <QStringList>
#include <array>
#include <cmath>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/utils.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/termination.h"

namespace modUtils {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kPressures = 6;
constexpr float kCmPerIn = 2.54f;

// The typical thickness: the first item of the macro's thickness list.
float TypicalThickness() {
    const QString text = gMacroParams[kMacroSampleThickness].toString();
    // Only text before a comma at index 1 or later is used, so "0.125,0.130" gives 0.125, while a
    // leading comma parses the whole text.
    const qsizetype comma = text.indexOf(',');
    return float(Vb::Val(comma > 0 ? text.left(comma) : text));
}

// Whether measured lies outside both limits around typical (a value at a limit passes).
bool OutsideLimits(float measured, float typical, float absoluteIn, float relative) {
    float d = std::fabs(measured - typical);
    // The ratio is taken before the unit change because it has no unit; converting d from cm
    // afterwards keeps absoluteIn in inches for both unit systems.
    const float r = d / typical;
    if (!gbEnglishUnits) d /= kCmPerIn;
    // Both limits must be exceeded. With typical 0.1 in and measured 0.12, d is 0.02 > 0.01 and r
    // is 0.2 > 0.15, so the value is outside.
    return d > absoluteIn && r > relative;
}

// Only a stored value of exactly 1 marks a pressure batch.
bool IsPressureBatch() { return gMacroParams[kMacroPressureBatch].toDouble() == 1; }

}  // namespace

KitSettings MacroKitSettings(int kit, bool english) {
    static constexpr std::array<KitSettings, 4> kPsi{{{6, 2, 46}, {5, 5, 95}, {10, 10, 170}, {20, 10, 380}}};
    static constexpr std::array<KitSettings, 4> kKPa{
        {{40, 10, 330}, {50, 25, 650}, {100, 50, 1150}, {200, 50, 2600}}};
    // Kit numbers outside 0..3 take the nearest table row, so kit 7 uses row 3; each row is
    // minimum, increment, maximum.
    const size_t k = size_t(std::clamp(kit, 0, 3));
    return english ? kPsi[k] : kKPa[k];
}

bool OkMacroPress(const QString& text) {
    std::array<int, kPressures> pressure{};
    // Items beyond six are ignored, and positions with no item stay 0.
    const QStringList items = text.contains(',') ? text.split(',') : QStringList{text};
    for (int i = 0; i < kPressures && i < items.size(); ++i) {
        const double value = Vb::RoundHalfEven(Vb::Val(items[i]));
        // Values beyond the 16-bit signed range are refused before narrowing to int.
        if (value < -32768 || value > 32767) {
            ReportError(kReportShow, QStringLiteral("modutils.OkMacroPress"), QStringLiteral("Overflow"));
            return false;
        }
        pressure[size_t(i)] = int(value);
    }
    const KitSettings kit = MacroKitSettings(gPressKit, gbEnglishUnits);
    const QString unit = gbEnglishUnits ? QStringLiteral(" psi") : QStringLiteral(" kPa");
    const auto number = [](int n) { return Vb::Format(n, "#"); };
    for (int i = 0; i < kPressures; ++i) {
        const int p = pressure[size_t(i)];
        // A zero after the first position ends the list, and every earlier pressure has passed; a
        // zero in first place is still checked.
        if (p == 0 && i > 0) return true;
        QString why;
        int lower = kit.minimum;
        int upper = kit.minimum;
        // With kit {5,5,95}, p=12 climbs 5→10→15 and stops with "10-15" straddled; p=15 ends the
        // loop exactly on 15 and passes; p=100 reaches 95 and gets the maximum message.
        if (kit.minimum > p) {
            why = "minimum pressure is " + number(kit.minimum) + unit + ".";
        } else {
            while (upper < p) {
                lower = upper;
                if (upper >= kit.maximum) {
                    why = "maximum pressure is " + number(kit.maximum) + unit + ".";
                    break;
                }
                upper += kit.increment;
                if (upper > p) {
                    why = " settings straddle this pressure (" + number(lower) + "-" + number(upper) + unit +
                          ").";
                    break;
                }
            }
        }
        // An empty reason means p lies exactly on a kit setting, including p equal to the minimum.
        if (why.isEmpty()) continue;
        MsgBox("This Macro-Test requires a contact pressure of " + number(p) + unit + "." + kCrLf +
                   "The installed pressure kit (" + number(gPressKit) + ") " + why + kCrLf +
                   "To resolve this incompatibility, change the pressure kit or create a new Macro Test.",
               Vb::vbCritical, QStringLiteral("Macro Test / Pressure Kit Incompatibility"));
        return false;
    }
    return true;
}

bool OkMacroSampleThickness() {
    if (!gbMacroTest) return true;
    const float typical = TypicalThickness();
    const bool batch = IsPressureBatch();
    // The negated test also rejects NaN as well as zero and negatives.
    if (!(typical > 0)) {
        // A macro without a usable thickness cannot be checked: the test ends, the program goes on.
        TerminateTest(false);
        MsgBox("Error in OkMacroSampleThickness: the macro's sample thickness \"" +
               gMacroParams[kMacroSampleThickness].toString() + "\" is not a thickness.");
        return false;
    }
    // A batch macro allows 30% on the gauged thickness, and a single test allows 15%.
    const int percent = batch ? 30 : 15;
    bool fails = OutsideLimits(gGaugedThickness, typical, 0.01f, float(percent) / 100.0f);
    // The entered thickness is checked only when the gauged one passed, against a fixed 0.008 in
    // and 15% whatever the batch flag.
    if (!fails && gMacroParams[kMacroThicknessMode].toDouble() <= 0) {
        const float entered = float(Vb::Val(frmMainSvc().Text(MainCtl::TextBoxThickness)));
        fails = OutsideLimits(entered, typical, 0.008f, 0.15f);
    }
    if (!fails) return true;
    TerminateTest(false);
    ShowGeneralMessage("Sample thickness is not within " + Vb::Format(percent, "#") +
                           "% of the expected thickness " +
                           (batch ? QStringLiteral("for the final Macro-batch test")
                                  : QStringLiteral("for this macro-test.")) +
                           "  This test is terminated.",
                       QStringLiteral("Macro-Test Error"));
    return false;
}

}  // namespace modUtils
