/*
 * Builds the report that compares a finished macro test with the parent values stored in its
 * macro. CompareMacroResults asks InitBatchSelect whether to compare one single test or each batch
 * step. For each block, FillCompareBoxes fills a nine-cell grid with parent and current values
 * plus their percent deviations. Row lays the grid out in fixed columns, and the block is appended
 * to the _MacComp file. For a single test, parent values come from gMacroParams text; for a batch
 * step they come from column 0 of gBatchResults, and current values from column 1.
 */
#include "data/macro_compare.h"

#include "core/data_services.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"

namespace modFileUtils {

namespace {

constexpr int kSteps = 6;
const QString kS8(8, ' ');
const QString kS12(12, ' ');

// The slot's text is parsed as a number, so an empty or non-numeric slot gives 0.
double ParentBatch(int slot) { return Vb::Val(gMacroParams[size_t(slot)].toString()); }

// One value row: the three columns start after 16, 39 and 61 characters.
QString Row(const QString& parent, const QString& current, const QString& deviation, const QString& unit) {
    // Each value is followed by a 25-space pad and then cut, so the next column starts at a fixed
    // position. "0.123 in" ends at 24 characters and is padded past 39, then cut to 39.
    const QString pad(25, ' ');
    QString row = QString(16, ' ') + parent + " " + unit + pad;
    row = row.left(39) + current + " " + unit + pad;
    return row.left(61) + deviation + " %";
}

QString Deviation(const QString& parentText, const QString& currentText) {
    const double parent = Vb::Val(parentText);
    // A parent that is not positive gives "-" instead of dividing by zero.
    if (!(parent > 0)) return QStringLiteral("-");
    const float ratio = float((Vb::Val(currentText) - parent) / parent);
    // With parent 0.200 and current 0.210, the ratio is 0.05, shown as "5.0".
    return Vb::Format(ratio * 100.0f, "0.0");
}

}  // namespace

CompareUnits MacroCompareUnits() {
    if (gbEnglishUnits)
        return {QStringLiteral("K-in<sup>2</sup>/W"), QStringLiteral("in"), QStringLiteral("psi"),
                QStringLiteral("Kin^2/W")};
    return {QStringLiteral("K-cm<sup>2</sup>/W"), QStringLiteral("cm"), QStringLiteral("kPa"),
            QStringLiteral("Kcm^2/W")};
}

int InitBatchSelect() {
    if (ParentBatch(kMacroPressureBatch) != 1) return 0;
    // The last step with a parent result: a parent step that was not stored leaves a gap
    // that is shown without a deviation, and the steps after it stay paired with their pressures.
    int count = 0;
    // The count is the last step whose parent RA is nonzero, not the number of nonzero steps.
    for (int step = 1; step <= kSteps; ++step)
        if (gBatchResults[1][size_t(step)][0] != 0) count = step;
    if (count < 2) {
        // With fewer than two parent steps, the flag is cleared so later code treats the test as
        // single.
        gMacroParams[kMacroPressureBatch] = 0.0;
        return 0;
    }
    return count;
}

CompareGrid FillCompareBoxes(int step) {
    CompareGrid g;
    if (step == 0) {
        g[0] = gMacroParams[kMacroRA].toString();
        g[2] = gMacroParams[kMacroSampleThickness].toString();
        g[4] = modUtils::FormatByMagnitude(float(ParentBatch(kMacroApparentThermalK)));
        g[1] = Vb::Format(gFinalRA, "0.000");
        g[3] = Vb::Format(gKThickness, "0.000");
        g[5] = modUtils::FormatByMagnitude(modUtils::ApparentK());
    } else {
        const size_t s = size_t(step);
        for (size_t source = 0; source < 2; ++source) {
            g[0 + source] = Vb::Format(gBatchResults[1][s][source], "0.000");
            g[2 + source] = Vb::Format(gBatchResults[2][s][source], "0.000");
            g[4 + source] = Vb::Format(gBatchResults[3][s][source], "0.00");
        }
    }
    // Cells 6, 7 and 8 take the deviations of the pairs (0,1), (2,3) and (4,5).
    for (size_t row = 0; row < 3; ++row) g[6 + row] = Deviation(g[2 * row], g[2 * row + 1]);
    return g;
}

// Step 1 reads the first batch pressure, so the system parameter index is offset by one.
QString BatchStepPressure(int step) { return Vb::Format(Vb::Val(SysParamText(kSp_Batch + step - 1)), "#"); }

// The last eight characters of the data file path are replaced by the suffix.
QString MacCompFileName() { return gsDataFilePath.left(gsDataFilePath.size() - 8) + "_MacComp.txt"; }

void WriteMacCompFile(const QStringList& lines) {
    if (lines.isEmpty()) return;
    // The closing rule of '=' is as long as the first line of the block.
    TextFile::AppendLines(MacCompFileName(), lines + QStringList{QString(lines.first().size(), '=')});
}

int CompareMacroResults() {
    const int count = InitBatchSelect();
    const CompareUnits units = MacroCompareUnits();
    const QDateTime now = AppClock().Now();
    const QString line1 = kS8 + "Macro Data Test Comparison: " + gsDataFileName + "    " +
                          Vb::FormatDate(now, "mm-dd-yyyy") + "/" + Vb::FormatDate(now, "hh:nn:ss") +
                          "  S/N:" + Vb::Format(SysParamNum(kSp_SerialNumber), "#") + " " + gsVersion +
                          "  Kit:" + Vb::Format(gPressKit, "#");
    const QString line3 = kS8 + kS8 + "Parent Data" + kS12 + "Macro Data" + kS12 + "Deviation";
    // The dash runs are 11, 10 and 9 long, matching "Parent Data", "Macro Data" and "Deviation".
    const QString line4 = kS8 + kS8 + QString(11, '-') + kS12 + QString(10, '-') + kS12 + QString(9, '-');
    const auto block = [&](int step) {
        const CompareGrid g = FillCompareBoxes(step);
        const QString line2 = step == 0 ? kS8 + "   Single Test"
                                        : kS8 + "   Batch Test #" + QString::number(step) + "  @" +
                                              BatchStepPressure(step) + " " + units.pressure;
        WriteMacCompFile({line1, line2, line3, line4, Row(g[0], g[1], g[6], units.reportRA),
                          Row(g[2], g[3], g[7], units.thickness),
                          Row(g[4], g[5], g[8], QStringLiteral("W/mK"))});
    };
    // A batch writes only its step blocks; the single block is written only when count is 0.
    if (count == 0) block(0);
    for (int step = 1; step <= count; ++step) block(step);
    return count;
}

}  // namespace modFileUtils
