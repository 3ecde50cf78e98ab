#include "core/logs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

float gHobbsHours = 0;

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

bool IsHobbsDate(const QString& text) {
    const QString t = text.trimmed();
    for (const char* f : {"MM/dd/yyyy", "M/d/yyyy", "MM-dd-yyyy", "M-d-yyyy", "yyyy-MM-dd"})
        if (QDate::fromString(t, QLatin1String(f)).isValid()) return true;
    return false;
}

}  // namespace

void ErrorLog(const QString& text) {
    try {
        const QString path = InLogFolder("ErrorLog.txt");
        if (FileSize(path) > kErrorLogLimit && !QFile::remove(path))
            throw OrvalisError(kErrPermissionDenied, "Permission denied: ErrorLog.txt");
        if (!TextFile::AppendLine(path, text + " " + gsDataFileName + " " + DateText() + " " + TimeText()))
            throw OrvalisError(kErrDeviceIO, "Could not write to ErrorLog.txt");
    } catch (const OrvalisError& e) {
        modUtils::ReportError(0, "ErrorLog", e.Description());
    }
}

void SavePowerHistory(const PowerHistoryTable& table) {
    try {
        // A dump never replaces an earlier one.
        QString path;
        for (short n = 0; n < kMaxPowerLogAttempts && path.isEmpty(); ++n) {
            const QString candidate = InLogFolder("PowerLog" + (n ? QString::number(n) : QString()) + ".txt");
            if (!QFileInfo::exists(candidate)) path = candidate;
        }
        if (path.isEmpty()) throw OrvalisError(kErrDeviceIO, "No free power log name");
        QStringList lines;
        for (size_t row = 1; row < table.size(); ++row) {
            QString line;
            for (int col = 1; col <= 4; ++col) line += PrintNumber(table[row][col]);
            lines << line;
        }
        if (!TextFile::AppendLines(path, lines))
            throw OrvalisError(kErrDeviceIO, "Could not write to " + QFileInfo(path).fileName());
    } catch (const OrvalisError& e) {
        modUtils::ReportError(0, "SavePowerHistory", e.Description());
    }
}

QString HobbsMeterUpdate(const QString& minutes) {
    const float added = static_cast<float>(Vb::Val(minutes) / 60.0);
    try {
        const QString path = InLogFolder("HobbsMeter " + SerialText() + ".dat");
        QDir().mkpath(gsLogPath);
        QString dateLine;
        float hours = added;
        if (QFileInfo::exists(path)) {
            QStringList lines;
            if (!TextFile::ReadLines(path, lines))
                throw OrvalisError(kErrPermissionDenied, "Permission denied");
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
            if (lines.isEmpty()) throw OrvalisError(0, "No data found in Hobbs File");
            dateLine = lines[0];
            if (!IsHobbsDate(dateLine)) throw OrvalisError(0, "Date Error in Hobbs File");
            if (lines.size() < 2) throw OrvalisError(kErrPastEnd, "Input past end of file");
            if (!Vb::IsNumeric(lines[1])) throw OrvalisError(kErrTypeMismatch, "Type mismatch");
            hours = static_cast<float>(Vb::Val(lines[1])) + added;
            gHobbsHours = hours;
            if (SysParamNum(kSp_SleeveExpiration) > hours + 80)
                SysParams[kSp_SleeveExpiration] = static_cast<double>(gHobbsHours + 79);
        } else {
            dateLine = Vb::FormatDate(AppClock().Now(), kHobbsDateFormat);
        }
        const QString result = Vb::Format(hours, "0.00");
        if (added > 0 && !TextFile::RewriteLines(path, {dateLine, result}))
            throw OrvalisError(kErrDeviceIO, "Could not write to " + QFileInfo(path).fileName());
        return result;
    } catch (const OrvalisError& e) {
        modUtils::ReportError(0, "HobbsMeterUpdate", e.Description());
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
    if (gsLogPath.isEmpty() || !TextFile::AppendLines(gsLogPath + "TcErrorLog.txt", lines)) {
        MsgBox("Error in WriteTcErrorFile: Could not write to TcErrorLog.txt", Vb::vbOKOnly);
        return;
    }
    TestLog(kTl_StatusAlways, "Tc1 exceeds hi-limit-trip-temp");
}

}  // namespace modFileUtils
