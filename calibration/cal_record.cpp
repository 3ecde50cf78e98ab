/*
 * Writes the calibration record one line at a time. WriteCalFile is the single entry point. The
 * first line of a record takes the next free Cal_<n>.txt under CalFolder and writes CalFileHeader
 * before the indented text. FileVICalData feeds its blocks through it. When a call ends a block
 * and the calibration is finished, WriteCalFile shows frmTcCalSerialNum, keeps the answers for the
 * rest of the run, and appends ReferenceStandardsBlock through its own calls, guarded by
 * gbSerialFormShowing. Write failures go to gWriteFailure, which decides which are shown.
 */
#include "calibration/cal_record.h"

#include <QDir>
#include <QFileInfo>

#include "calibration/calibration_globals.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/told_once.h"
#include "platform/vb_format.h"

namespace {

// kIndent prefixes every body line and kHeaderIndent the header lines. kEntryKeys are the fields
// asked and remembered, the same keys ReferenceStandardsBlock reads.
const QString kIndent = QString(8, ' ');
const QString kHeaderIndent = QString(12, ' ');
const char* const kEntryKeys[] = {"txtTcSerial", "txtTcCert", "txtTIMserial", "txtTIMCert", "OperatorName"};

// The reference-standards window is showing: its own lines must not open it again.
bool gbSerialFormShowing = false;
// What the operator typed there last in this run.
QVariantMap gLastEntries;
// A record that cannot be written would tell it at every line.
FailureToldOnce gWriteFailure;

// Handed to RegisterGlobals at static initialisation, so the form flag, remembered entries and
// failure state are reset together with the other globals.
void ResetRecordState() {
    gbSerialFormShowing = false;
    gLastEntries.clear();
    gWriteFailure = FailureToldOnce();
}
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetRecordState);

QString SerialText() { return Vb::Format(SysParamNum(kSp_SerialNumber), QStringLiteral("#")); }

void Report(const QString& why) {
    modUtils::ReportError(modUtils::kReportShow, QStringLiteral("modFileUtils.WriteCalFile"), why);
}

}  // namespace

namespace modTcCal {

// For serial 2024 this gives the common data path followed by "Calib-2024".
QString CalFolder() { return gsCommonDataPath + "Calib-" + SerialText(); }

// Clears the path first, so false only forgets the record. With true, n runs from 1 to 32766. A
// name counts as taken if it exists or is a symbolic link, even a dangling one. With Cal_1 and
// Cal_2 present, Cal_3 is chosen. A folder that cannot be made, or no free number, throws, and
// WriteCalFile catches it.
void NewCalFileName(bool create) {
    gCalFilePath.clear();
    if (!create) return;
    const QString folder = CalFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("the folder " + folder.toStdString() + " cannot be made");
    for (short n = 1; n < 32767; ++n) {
        const QString path = folder + "/Cal_" + QString::number(n) + ".txt";
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            gCalFilePath = path;
            return;
        }
    }
    throw std::runtime_error("no free record number in " + folder.toStdString());
}

QString GetCalFileName() { return gCalFilePath; }

// The date and time come from AppClock, so a virtual clock sets them.
QStringList CalFileHeader() {
    const QString rule(55, '-');
    const QDateTime now = AppClock().Now();
    QStringList lines{rule,
                      QString(9, ' ') + "Conduvant (Model " +
                          Vb::Format(SysParamNum(kSp_TesterModel), QStringLiteral("#")) + ") Calibration",
                      rule,
                      kHeaderIndent + "Tester Serial #: " + SerialText(),
                      kHeaderIndent + "Manufacturer: Brenmark Inc.",
                      QString(),
                      kHeaderIndent + "Date/Time: " + now.toString(QStringLiteral("MM-dd-yyyy")) + "  " +
                          now.toString(QStringLiteral("HH:mm:ss")),
                      kHeaderIndent + "Calibration Interval: 6 months",
                      kHeaderIndent + "Orvalis " + gsVersion,
                      QString()};
    // The lab climate lines are added only when the ambient reading is valid; 0xB0 is the degree
    // sign.
    if (gbAmbientValid) {
        lines << kHeaderIndent + "Lab Temperature: " + Vb::Format(gAmbientTemp, QStringLiteral("###.0")) +
                     QChar(0xB0) + "C"
              << kHeaderIndent + "Lab Rel. Humid.: " + Vb::Format(gAmbientRH, QStringLiteral("#")) + " %"
              << kHeaderIndent + "Lab Dew Point:   " + Vb::Format(gAmbientDewPt, QStringLiteral("0")) +
                     QChar(0xB0) + "C"
              << QString();
    }
    return lines;
}

QStringList ReferenceStandardsBlock(const QVariantMap& entries) {
    // Blank or whitespace-only entries read " - not available - ", other entries are kept
    // untrimmed. OperatorName gets no substitute.
    auto entry = [&entries](const char* key) {
        const QString text = entries.value(QString::fromLatin1(key)).toString();
        return text.trimmed().isEmpty() ? QStringLiteral(" - not available - ") : text;
    };
    const QString rule(36, '-');
    const QString stars = "  " + QString(43, '*');
    return {rule,
            "Reference Calibration Standards Used",
            rule,
            "  Tc Calibrator Serial #: " + entry("txtTcSerial"),
            "  Tc Calibrator Cert. #: " + entry("txtTcCert"),
            "  Refcalor Serial #: " + entry("txtTIMserial"),
            "  Refcalor Cert. #: " + entry("txtTIMCert"),
            "  (All deviations reported after cal-adjustments)",
            " ",
            " ",
            stars,
            "  *** Calibration Complete and Successful ***",
            stars,
            "  Calibration Performed by: " + entries.value(QStringLiteral("OperatorName")).toString(),
            " ",
            " ",
            " ",
            " ",
            "  Operator's Signature: " + QString(40, '_')};
}

// Index 0 is skipped and the block stops at the first empty line. The closing " " with more false
// is the call that can bring up the standards form. kind is not used.
void FileVICalData(const std::array<QString, 21>& lines, short /*kind*/) {
    for (size_t i = 1; i < lines.size() && !lines[i].isEmpty(); ++i)
        modFileUtils::WriteCalFile(lines[i], true);
    modFileUtils::WriteCalFile(QStringLiteral(" "), true);
    modFileUtils::WriteCalFile(QStringLiteral(" "), false);
}

}  // namespace modTcCal

namespace modFileUtils {

void WriteCalFile(const QString& text, bool more) {
    try {
        QStringList lines;
        // An empty record name means no record has started. The new record clears the form flag,
        // so this record's own completion can ask for the standards.
        const bool starting = modTcCal::GetCalFileName().isEmpty();
        if (starting) {
            modTcCal::NewCalFileName(true);
            gbSerialFormShowing = false;
            lines = modTcCal::CalFileHeader();
        }
        // An empty text adds nothing: on a new record only the header is written.
        if (!text.isEmpty()) lines << kIndent + text;
        QString why;
        if (!TextFile::AppendLines(modTcCal::GetCalFileName(), lines, &why)) {
            // Forgetting the name makes the next call take a fresh number and write the header
            // again.
            if (starting) modTcCal::NewCalFileName(false);  // the next line starts it again
            throw std::runtime_error(why.toStdString());
        }
        // An empty append, a non-starting call with empty text, is not counted as a success.
        if (!lines.isEmpty()) gWriteFailure.Succeeded();
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what());
        // Any failure returns here, so the standards form is never shown after a failed write.
        if (gWriteFailure.Tell(why)) Report(why);
        return;
    }
    // The block's own lines are written with more false, but the flag set here stops them from
    // reopening the form.
    if (more || !CalibrationFinished() || gbSerialFormShowing) return;
    gbSerialFormShowing = true;
    QVariantMap asked;
    // The form opens pre-filled with this run's last entries; a key never typed yields an empty
    // QVariant.
    for (const char* key : kEntryKeys)
        asked[QString::fromLatin1(key)] = gLastEntries.value(QString::fromLatin1(key));
    const QVariant answer = prompt().ShowForm(QStringLiteral("frmTcCalSerialNum"), asked);
    // An answer that is not a map becomes an empty map, so every standard then reads " - not
    // available - ".
    gLastEntries = answer.toMap();
    for (const QString& line : modTcCal::ReferenceStandardsBlock(gLastEntries)) WriteCalFile(line, false);
    gbSerialFormShowing = false;
}

}  // namespace modFileUtils
