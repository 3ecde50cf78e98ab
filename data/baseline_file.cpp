/*
 * Loads the selected baseline file into gBaselineTable at a test start, checks the file's age
 * against the calibration date, appends a baseline test's internal-resistance check lines, and
 * finally gives a finished baseline its names. A baseline test writes under partial names that
 * BaselineUnderWay builds from one mark per test. NewBaselineMark draws that mark through
 * ExpectFreshBaseline when ReadBaseLineFile runs. SaveBLCheck and the data writer append under it,
 * and CompleteBaselineFiles syncs the partial files and renames them over the real ones. Errors
 * met while reading are caught, shown with the warning icon and logged instead of being passed on.
 */
#include "data/baseline_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/data_services.h"
#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/remote_stores.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "data/data_file.h"
#include "platform/errors.h"
#include "platform/folder_sync.h"
#include "platform/partial_file_name.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "platform/windows_after_tick.h"
#include "sequencer/baseline_checks.h"
#include "sequencer/sequencer_globals.h"

namespace modFileUtils {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
QString gBaselineMark;               // the partial names' mark of the baseline test under way
constexpr float kFullArea = 1.327f;  // in²: a larger first contact area means a metric file
constexpr float kCm2PerIn2 = 0.155f;
constexpr float kLastRA = 0.01f;  // an RA at or below it ends the file's usable sections

// An OrvalisError gives its own description; any other exception gives its what() text in the
// local encoding.
QString Description(const std::exception& e) {
    if (const auto* error = dynamic_cast<const OrvalisError*>(&e)) return error->Description();
    return QString::fromLocal8Bit(e.what());
}

// Shown with the warning icon and logged, as these readers report their errors.
void Warn(const QString& procedure, const QString& description) {
    const QString text = "Error in " + procedure + ": " + description;
    MsgBox(text, Vb::vbExclamation);
    TestLog(kTl_Elapsed, text);
}

QString Section(int n) { return "Test #" + QString::number(n); }

void InvalidContent(const QString& path) {
    MsgBox("Invalid Base-line Date File Content" + kCrLf + "File: " + path, Vb::vbExclamation);
    TestLog(kTl_Elapsed, QStringLiteral("Invalid Base-line Date File Content"));
}

}  // namespace

// The first form needs a two-digit month and day, while the second also takes one digit. A
// non-empty text that neither form reads throws.
QDate CalibrationDay() {
    const QString text = SysParamText(kSp_CalibrationDate).trimmed();
    if (text.isEmpty()) return QDate();
    for (const char* form : {"MM-dd-yyyy", "M-d-yyyy"}) {
        const QDate day = QDate::fromString(text, QLatin1String(form));
        if (day.isValid()) return day;
    }
    throw OrvalisError(kErrTypeMismatch, "Type mismatch: CalibrationDate \"" + text + "\"");
}

// A missing file or an unreadable calibration date is warned about and still gives true, and an
// unset date gives true silently, so the test may go on with the file.
bool okBaselineDate(const QString& path) {
    try {
        const QFileInfo info(path);
        if (!info.isFile()) throw OrvalisError(kErrFileNotFound, "File not found: " + path);
        const QDate fileDay = info.lastModified().date();
        const QDate calibrated = CalibrationDay();
        // daysTo is calibration day minus file day: a file changed one day before calibration, on
        // that day or later passes, while two or more days before asks the operator, and any
        // answer but No keeps the file.
        if (!calibrated.isValid() || fileDay.daysTo(calibrated) <= 1) return true;
        const QLocale locale = QLocale::system();
        const QString question = "The selected Baseline File (" +
                                 locale.toString(fileDay, QLocale::ShortFormat) +
                                 ") predates the last Instrument Calibration (" +
                                 locale.toString(calibrated, QLocale::ShortFormat) + ")." +
                                 "  A new Baseline Test is now needed for accurate testing." + kCrLf + kCrLf +
                                 "Do you want to accept reduced accuracy and continue to use this file?";
        return MsgBox(question, Vb::vbYesNo, QStringLiteral("Obsolete Baseline File")) != Vb::vbNo;
    } catch (const std::exception& e) {
        Warn(QStringLiteral("okBaselineDate"), Description(e));
        return true;
    }
}

bool ReadBaseLineFile() {
    // Every test start: a baseline test's first result will replace the old file of its name.
    ExpectFreshBaseline(gbBaseLineTest);
    MainWindowServices& w = frmMainSvc();
    if (gsDataFileName.isEmpty()) {
        MsgBox("Data file name missing" + kCrLf + kCrLf + "Test data cannot be saved" + kCrLf +
                   "without a data file name",
               Vb::vbExclamation, QStringLiteral("File Naming Error"));
        return false;
    }
    const QString choice = w.Text(MainCtl::BaseLineCombo);
    if (choice.isEmpty()) {
        MsgBox("Baseline selection missing" + kCrLf + kCrLf + "All tests require a baseline file selection",
               Vb::vbExclamation, QStringLiteral("File Naming Error"));
        return false;
    }
    // Filled aside and taken over only when the whole file was read.
    std::array<std::array<float, 3>, 31> table{};
    // "None" is valid without any file and installs the all-zero table.
    if (choice == "None") {
        gBaselineTable = table;
        gsBaselineChoice = choice;
        return true;
    }
    try {
        QString name = choice;
        const QString path = BaselineFilePath(name);
        if (!okBaselineDate(path)) return false;
        // A file far above any baseline's size is no baseline: it is not read at all.
        const bool readable = QFileInfo(path).size() <= kMaxDataFileBytes;
        bool metric = false;
        bool firstTaken = false;  // the first section had a data string and an RA above the floor
        // Sections "Test #1" to "Test #30" fill rows 1 to 30, and row 0 and column 0 are never set
        // here. An oversized file skips the loop, leaves firstTaken false and is reported as
        // invalid content.
        for (int n = 1; readable && n < int(table.size()); ++n) {
            const QString section = Section(n);
            if (n == 1)
                metric = Vb::Val(ReadIniValue(path, section, QStringLiteral("Contact Area"))) > kFullArea;
            QString line = ReadIniValue(path, section, QStringLiteral("Data String"));
            // A missing data string ends the file; if section 1 lacks one, firstTaken stays false.
            if (line.isEmpty()) break;
            const qsizetype comma = line.indexOf(',');
            if (comma < 0) throw OrvalisError(kErrTypeMismatch, "Type mismatch: Data String of " + section);
            // Column 1 takes the data string's first value, the power that the data writer puts
            // first.
            table[size_t(n)][1] = float(Vb::Val(line.left(comma)));
            // A false from the line parser abandons the read with gBaselineTable and the choice
            // left untouched.
            if (!modUtils::ParseBaselineLine(line, short(n))) return false;
            const float ra = float(Vb::Val(ReadIniValue(path, section, QStringLiteral("RA"))));
            // RA is converted only when file and display units differ: a metric file's RA of 2.0
            // shown in English units becomes 0.31, and an English file's 0.31 shown in metric
            // units becomes 2.0.
            float shown = ra;
            if (metric && gbEnglishUnits) shown = ra * kCm2PerIn2;
            if (!metric && !gbEnglishUnits) shown = ra / kCm2PerIn2;
            table[size_t(n)][2] = shown;
            if (n == 1) firstTaken = ra > kLastRA;
            // The section whose RA is at or below 0.01 is still stored, but no later section is
            // read.
            if (!(ra > kLastRA)) break;
        }
        // Section 1 must have been read with an RA above the floor; otherwise the content is
        // rejected and the old table stays in use.
        if (!firstTaken) {
            InvalidContent(path);
            return false;
        }
        gBaselineTable = table;
        gsBaselineChoice = choice;
        return true;
    } catch (const std::exception& e) {
        Warn(QStringLiteral("ReadBaseLineFile"), Description(e));
        return false;
    }
}

QString GetBLCheckFileName() {
    // A path ending "X_ZEVOD.txt" gives "X_CHK.txt"; a path without that text keeps all of it and
    // gains "_CHK.txt".
    const qsizetype at = gsDataFilePath.indexOf(QLatin1String("_ZEVOD.txt"));
    return (at < 0 ? gsDataFilePath : gsDataFilePath.left(at)) + "_CHK.txt";
}

// RR20 and RR30 are shown beside gConst[23] and gConst[24]. Ratio23 is compared with the limit
// plus 0.1, so a limit of 1.5 shows "vs Limit 1.6".
bool SaveBLCheck(float rr20, float rr30, float ratio20, float ratio30, float ratio23, float limit) {
    const QString indent = QStringLiteral("     ");
    const QStringList lines{
        "At Power = " + Vb::Format(gPowerCmd, "#") + " Watts:",
        indent + "RR20 = " + Vb::Format(rr20, "0.000") + " vs " + Vb::Format(gConst[23], "0.000") +
            " (ratio = " + Vb::Format(ratio20, "0.00") + ")",
        indent + "RR30 = " + Vb::Format(rr30, "0.000") + " vs " + Vb::Format(gConst[24], "0.000") +
            " (ratio = " + Vb::Format(ratio30, "0.00") + " vs limit " + Vb::Format(limit, "0.0") + ")",
        indent + "Ratio23 = " + Vb::Format(ratio23, "0.00") + " vs Limit " + Vb::Format(limit + 0.1f, "0.0")};
    QString why;
    // Lines go to this test's partial check file, never to the named check file.
    if (TextFile::AppendLines(BaselineUnderWay(GetBLCheckFileName()), lines, &why)) return true;
    // The baseline ends on it (its finish): one message says so.
    MsgBoxAfterTick("Error in SaveBLCheck: " + why + kCrLf + "The baseline test ended: its check file " +
                        QFileInfo(GetBLCheckFileName()).fileName() +
                        " could not be written, so the baseline was not completed and is not kept.",
                    Vb::vbExclamation);
    return false;
}

QString BaselineUnderWay(const QString& path) {
    // A mark is drawn on first use, so every later call until the next NewBaselineMark returns the
    // same partial name.
    if (gBaselineMark.isEmpty()) NewBaselineMark();
    return path + QLatin1String(kPartialFileInfix) + gBaselineMark;
}

// Each character is drawn uniformly from the 62 letters and digits, and the earlier mark is
// replaced, so a new baseline test never appends to an earlier test's partial files.
void NewBaselineMark() {
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    gBaselineMark.clear();
    for (int i = 0; i < kPartialFileSuffixLength; ++i)
        gBaselineMark += kLetters.at(int(QRandomGenerator::global()->bounded(kLetters.size())));
}

bool CompleteBaselineFiles(QString* told) {
    const QString file = gsDataFilePath;
    const QString checkFile = GetBLCheckFileName();
    const QString name = QFileInfo(file).fileName().section(QLatin1String("_ZEVOD.txt"), 0, 0);
    // Whether this test wrote any check lines is judged by its partial check file existing.
    const bool checked = IsFile(BaselineUnderWay(checkFile));
    told->clear();
    const auto notKept = [told, &name](const QString& why) {
        *told = "The new baseline " + name + " was not kept: " + why + "." + kCrLf +
                "The files of that name are as they were before this test.";
        return false;
    };
    const auto errnoText = [](int error, const QString& path) {
        return QString::fromLocal8Bit(std::strerror(error)) + ": " + path;
    };
    // 0, or the errno of what failed.
    const auto syncError = [](const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return errno;
        const int error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    };
    const auto renamed = [](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    // Both targets must be writable before anything is renamed, so a refusal leaves every file of
    // the name untouched.
    for (const QString& target : {file, checkFile}) {
        const QString refusal = TextFile::Refusal(target, TextFile::Use::Write);
        if (!refusal.isEmpty()) return notKept(refusal + ": " + target);
    }
    // Partial contents are flushed before renaming so that no name points at data a power cut
    // could lose; the check file is synced only when it was written.
    for (const QString& written : checked ? QStringList{file, checkFile} : QStringList{file})
        if (const int error = syncError(BaselineUnderWay(written)); error != 0)
            return notKept("not synced to disk (" + errnoText(error, written) + ")");
    // The baseline takes its name first: the operator's older check file of the name stays
    // until the new baseline is whole under it.
    if (!renamed(BaselineUnderWay(file), file)) return notKept(errnoText(errno, file));
    QStringList problems;
    QString checkFileNotNamed;
    // Once the baseline has its name it counts as kept, and later check-file failures are only
    // reported in told. Without check lines, an older check file of the name is removed so it is
    // not taken for this baseline's.
    if (checked && !renamed(BaselineUnderWay(checkFile), checkFile))
        checkFileNotNamed = errnoText(errno, checkFile);
    else if (!checked && IsFile(checkFile) && !QFile::remove(checkFile))
        checkFileNotNamed = "an older one is not removed: " + checkFile;
    if (!checkFileNotNamed.isEmpty()) {
        QString problem =
            "The baseline " + name + " is saved, but its check file is not: " + checkFileNotNamed + ".";
        // A check file still under the name belongs to an earlier baseline, and the message says
        // so.
        if (IsFile(checkFile))
            problem += kCrLf + QFileInfo(checkFile).fileName() + " is the check file of an older baseline.";
        problems << problem;
    }
    // Syncing the folder makes the renames themselves durable; a failure is reported but does not
    // undo the kept baseline.
    if (const int folderError = SyncFolderOf(QFile::encodeName(file).toStdString()); folderError != 0)
        problems << "The baseline " + name + " is saved, but its folder could not be synced to disk (" +
                        errnoText(folderError, QFileInfo(file).absolutePath()) +
                        "): the names of its files may not survive a power cut.";
    *told = problems.join(kCrLf);
    // The remote copy is sent only here, once the baseline is whole under its name.
    modIO::WriteRemoteDataFile(file);
    return true;
}

}  // namespace modFileUtils
