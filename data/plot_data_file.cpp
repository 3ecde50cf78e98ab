/*
 * Reads a test data file laid out as INI sections "[Test #k]" and turns each section into one plot
 * point. SectionNumbers scans the raw lines for the result numbers. Each section is then read in
 * ascending number order through ReadIniValue, using the keys that GetPlotKeyNames derives from
 * gPlotSelection. Points are gathered in local vectors and, together with gbPlotEnglishUnits and
 * gbPlotNominalThickness, are handed out only when the whole read succeeds.
 */
#include "data/plot_data_file.h"

#include <QFileInfo>
#include <QStringList>
#include <set>

#include "core/data_services.h"
#include "core/system_file.h"
#include "data/data_file.h"
#include "data/plot_choice.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

bool gbPlotNominalThickness;

void ResetPlotDataGlobals() { gbPlotNominalThickness = false; }

[[maybe_unused]] const bool kPlotDataStartValues = RegisterGlobals(&ResetPlotDataGlobals);

namespace modFileUtils {

namespace {

// A value counts as metric when its text carries "kPa" or "cm"; anything else, including a bare
// number, counts as English.
bool HasMetricUnit(const QString& text) { return text.contains("kPa") || text.contains("cm"); }

// The result numbers of the file's "[Test #k]" headers in order; false after the message
// when one comes twice. A sample ID that reads "Test #3" is no header.
bool SectionNumbers(const QStringList& lines, std::set<int>& numbers) {
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith("[Test #") || !line.endsWith(']')) continue;
        // The slice drops the seven characters "[Test #" and the closing bracket, so "[Test #12]"
        // gives "12".
        const double value = Vb::Val(line.mid(7, line.size() - 8));
        // Values below 0.5, such as "0" or text that Val reads as 0, fail this test. So does NaN,
        // because every comparison with it is false.
        if (!(value >= 0.5 && value < 2147483647.0)) continue;  // no result number
        // Half-even rounding sends "2.5" to 2 and "3.5" to 4, so "[Test #3]" and "[Test #3.0]"
        // both become 3 and count as duplicates.
        const int k = int(Vb::RoundHalfEven(value));
        if (!numbers.insert(k).second) {
            MsgBox("Error: plotting data files contains two Test #" + Vb::Format(k, "#") + " data blocks");
            return false;
        }
    }
    return true;
}

}  // namespace

void GetPlotKeyNames(QString& xKey, QString& yKey) {
    static const char* const kX[] = {"Sample Temperature", "Contact Pressure", "Sample Thickness"};
    static const char* const kY[] = {"Apparent Thermal Cond.", "RA", "Sample Thickness"};
    xKey.clear();
    yKey.clear();
    // The bounds check stops an unselected group (3) from indexing past the arrays; that key stays
    // empty.
    if (gPlotSelection[0] >= 0 && gPlotSelection[0] <= 2) xKey = QLatin1String(kX[gPlotSelection[0]]);
    if (gPlotSelection[1] >= 0 && gPlotSelection[1] <= 2) yKey = QLatin1String(kY[gPlotSelection[1]]);
}

bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y, QVector<float>& z,
                      QString& errText) {
    errText.clear();
    QString xKey, yKey;
    GetPlotKeyNames(xKey, yKey);
    if (fileName.trimmed().isEmpty() || !QFileInfo(fileName).isFile()) {
        errText = "Invalid pathname: " + fileName;
        return false;
    }
    if (QFileInfo(fileName).size() > kMaxDataFileBytes) {
        errText = "Data file too large: " + fileName;
        return false;
    }
    QStringList lines;
    QString why;
    if (!TextFile::ReadLines(fileName, lines, &why)) {
        errText = why;
        return false;
    }
    // Filled aside: a refused file leaves the caller's arrays as they were.
    QVector<float> xs, ys, zs;
    bool english = true, nominal = true;
    // Any error ends the read with its description, as a number beyond a single's range,
    // in a section header too.
    try {
        std::set<int> numbers;
        // Returns false with errText empty, because SectionNumbers has already shown its message.
        if (!SectionNumbers(lines, numbers)) return false;
        for (const int i : numbers) {
            const QString section = "Test #" + QString::number(i);
            const QString xText = ReadIniValue(fileName, section, xKey);
            const QString yText = ReadIniValue(fileName, section, yKey);
            // A section lacking either value adds no point and has no effect on the unit or
            // nominal flags.
            if (xText.isEmpty() || yText.isEmpty()) continue;
            const bool pointEnglish = !HasMetricUnit(xText) && !HasMetricUnit(yText);
            // The first point fixes the units; any later point with different units aborts the
            // whole read and leaves the caller's arrays untouched.
            if (!xs.isEmpty() && pointEnglish != english) {
                errText =
                    "Error: data file has mixed English/Metric data!\r\nThis datafile cannot be plotted.";
                return false;
            }
            english = pointEnglish;
            // The nominal flag stays true only if every accepted x text contains "nominal" in any
            // case.
            if (!xText.toLower().contains("nominal")) nominal = false;
            QString accuracy = ReadIniValue(fileName, section, QStringLiteral("Accuracy Estimate"));
            // chop drops the last character whatever it is: "2.5%" becomes "2.5", stored as 0.025.
            // A missing estimate reads as 0.
            accuracy.chop(1);  // the percent sign
            xs << Vb::CSng(Vb::Val(xText));
            ys << Vb::CSng(Vb::Val(yText));
            zs << Vb::CSng(Vb::Val(accuracy)) / 100;
        }
    } catch (const OrvalisError& e) {
        errText = e.Description();
        return false;
    }
    if (xs.isEmpty()) {
        errText = QStringLiteral("No valid points found.");
        return false;
    }
    // Copied out only here, after at least one point, so a failure at any step leaves the caller's
    // arrays as they were.
    x = xs;
    y = ys;
    z = zs;
    gbPlotEnglishUnits = english;
    gbPlotNominalThickness = nominal;
    return true;
}

}  // namespace modFileUtils
