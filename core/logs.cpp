#include "core/logs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cfloat>
#include <cmath>

#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"

float gHobbsHours;

static void ResetLogGlobals() { gHobbsHours = 0; }
// The reset above is the one place that states the start value; it is given at load.
[[maybe_unused]] static const bool kStartValues = RegisterGlobals(&ResetLogGlobals);

namespace modFileUtils {

namespace {

constexpr qint64 kErrorLogLimit = 50000;
constexpr short kMaxPowerLogAttempts = 32767;

// The operating-hours file keeps its start date in this form.
const QString kHobbsDateFormat = QStringLiteral("mm/dd/yyyy");

QString DateText() { return Vb::FormatDate(AppClock().Now(), "mm-dd-yyyy"); }
QString TimeText() { return Vb::FormatDate(AppClock().Now(), "hh:nn:ss"); }

// A file of the log folder; without the folder paths nothing is written (not the working folder).
QString InLogFolder(const QString& name) {
    if (gsLogPath.isEmpty()) throw OrvalisError(kErrPathNotFound, "Path not found");
    return gsLogPath + name;
}

QString Rule() {
    const QString b7(7, ' '), b8(8, ' ');
    return "-------" + b7 + "-------" + b7 + "-------" + b7 + "------" + b8 + "------" + b8 + "------";
}

// A number as the old Print # wrote it: a blank in front unless negative, one after.
QString PrintNumber(float v) {
    const QString text = Vb::StrSingle(v).trimmed();
    return (v < 0 ? QString() : QStringLiteral(" ")) + text + " ";
}

// The stored hours: a number of a single's range, not negative; anything else is a
// damaged file, reported and not counted.
float StoredHours(const QString& text) {
    const auto bad = [&] {
        return OrvalisError(0, "Operating hours not valid in Hobbs File: " + text.trimmed());
    };
    if (!Vb::IsNumeric(text)) throw OrvalisError(kErrTypeMismatch, "Type mismatch");
    double hours = 0;
    try {
        hours = Vb::Val(text);
    } catch (const OrvalisError&) {
        throw bad();
    }
    if (!(hours >= 0 && hours <= FLT_MAX)) throw bad();
    return static_cast<float>(hours);
}

// Hours that a single holds; beyond it the count overflows.
float ToHours(double hours) {
    if (!(std::fabs(hours) <= FLT_MAX)) throw OrvalisError(kErrOverflow, "Overflow");
    return static_cast<float>(hours);
}

}  // namespace

namespace {
QString ErrorLogLine(const QString& text) {
    // A folder the line carries is set off from the text, never run into it.
    const QString folder = ErrorLogFolderText();
    return text + (folder.isEmpty() ? QString() : " " + folder) + " " + gsDataFileName + " " + DateText() +
           " " + TimeText();
}

// Appends the line; the failure's description, or "" when written.
QString WriteErrorLog(const QString& text) {
    try {
        const QString path = InLogFolder("ErrorLog.txt");
        // Checked first: a link or the like in its place is not removed either.
        QString why = TextFile::Refusal(path, TextFile::Use::Write);
        if (why.isEmpty() && FileSize(path) > kErrorLogLimit && !QFile::remove(path))
            throw OrvalisError(kErrPermissionDenied, "Permission denied: ErrorLog.txt");
        if (!why.isEmpty() || !TextFile::AppendLine(path, ErrorLogLine(text), &why))
            throw OrvalisError(kErrDeviceIO, "Could not write to ErrorLog.txt (" + why + ")");
        return QString();
    } catch (const OrvalisError& e) {
        return e.Description();
    }
}
}  // namespace

void ErrorLog(const QString& text) {
    const QString failure = WriteErrorLog(text);
    if (!failure.isEmpty()) modUtils::ReportErrorAfterTick("ErrorLog", failure);
}

void ErrorLogIfWritable(const QString& text) { WriteErrorLog(text); }

void SavePowerHistory(const PowerHistoryTable& table) {
    try {
        // A dump never replaces an earlier one.
        QString path;
        for (short n = 0; n < kMaxPowerLogAttempts && path.isEmpty(); ++n) {
            const QString candidate = InLogFolder("PowerLog" + (n ? QString::number(n) : QString()) + ".txt");
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) path = candidate;
        }
        if (path.isEmpty()) throw OrvalisError(kErrDeviceIO, "No free power log name");
        QStringList lines;
        for (size_t row = 1; row < table.size(); ++row) {
            QString line;
            for (int col = 1; col <= 4; ++col) line += PrintNumber(table[row][col]);
            lines << line;
        }
        QString why;
        if (!TextFile::AppendLines(path, lines, &why))
            throw OrvalisError(kErrDeviceIO,
                               "Could not write to " + QFileInfo(path).fileName() + " (" + why + ")");
    } catch (const OrvalisError& e) {
        modUtils::ReportErrorAfterTick("SavePowerHistory", e.Description());
    }
}

QString HobbsMeterUpdate(const QString& minutes) {
    try {
        const float added = ToHours(Vb::Val(minutes) / 60.0);
        const QString path = InLogFolder("HobbsMeter " + SerialText() + ".dat");
        QDir().mkpath(gsLogPath);
        QString dateLine;
        float hours = added;
        if (QFileInfo::exists(path)) {
            QStringList lines;
            QString why;
            if (!TextFile::ReadLines(path, lines, &why))
                throw OrvalisError(kErrPermissionDenied,
                                   "Could not read " + QFileInfo(path).fileName() + " (" + why + ")");
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
            if (lines.isEmpty()) throw OrvalisError(0, "No data found in Hobbs File");
            dateLine = lines[0];
            // The program's own forms, or the system's short form (a file from a day-first system).
            if (!modUtils::IsDate(dateLine)) throw OrvalisError(0, "Date Error in Hobbs File");
            if (lines.size() < 2) throw OrvalisError(kErrPastEnd, "Input past end of file");
            hours = ToHours(double(StoredHours(lines[1])) + added);
            gHobbsHours = hours;
            if (SysParamNum(kSp_SleeveExpiration) > hours + 80)
                SysParams[kSp_SleeveExpiration] = static_cast<double>(gHobbsHours + 79);
        } else {
            dateLine = Vb::FormatDate(AppClock().Now(), kHobbsDateFormat);
        }
        const QString result = Vb::Format(hours, "0.00");
        QString why;
        if (added > 0 && !TextFile::RewriteLines(path, {dateLine, result}, &why))
            throw OrvalisError(kErrDeviceIO,
                               "Could not write to " + QFileInfo(path).fileName() + " (" + why + ")");
        return result;
    } catch (const OrvalisError& e) {
        modUtils::ReportErrorAfterTick("HobbsMeterUpdate", e.Description());
        return QString();
    }
}

void WriteTcErrorFile(const TcErrorTable& table) {
    const QString b7(7, ' '), b8(8, ' ');
    QStringList lines{
        QString(40, '='), "Tc Error Log: " + DateText() + "  " + TimeText(), Rule(),
        "Tc1Samp" + b7 + "Tc2Samp" + b7 + "Tc3Samp" + b7 + "Tc1Ave" + b8 + "Tc2Ave" + b8 + "Tc3Ave", Rule()};
    for (size_t line = 1; line < table.size(); ++line) {
        QString text = "  ";
        for (int field = 1; field <= 6; ++field)
            text += Vb::Format(table[line][field], "#") + QString(12, ' ');
        lines << text;
    }
    QString why = QStringLiteral("no log folder");
    if (gsLogPath.isEmpty() || !TextFile::AppendLines(gsLogPath + "TcErrorLog.txt", lines, &why)) {
        MsgBoxAfterTick("Error in WriteTcErrorFile: Could not write to TcErrorLog.txt (" + why + ")",
                        Vb::vbOKOnly);
        return;
    }
    TestLog(kTl_StatusAlways, "Tc1 exceeds hi-limit-trip-temp");
}

}  // namespace modFileUtils
