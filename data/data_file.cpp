/*
 * Writes each test result as a "Test #n" section of the data file and passes the same result on to
 * the test log, the remote stores, the PDF report and the spreadsheet. ResultKeys builds the
 * section's keys, report lines and spreadsheet cells in one pass. WriteDataToFile saves the keys
 * in a single write and then feeds the other outputs. A baseline test writes under its partial
 * name, and its first result rewrites that file from section 1. This uses the gFreshBaseline flag,
 * which ExpectFreshBaseline sets at the test start and which is cleared once that first save
 * succeeds.
 */
#include "data/data_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "core/folders.h"
#include "core/globals.h"
#include "core/logs.h"
#include "core/main_window.h"
#include "core/remote_stores.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "data/baseline_file.h"
#include "data/macro_file.h"
#include "data/spreadsheet_export.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"
#include "pdf/test_report.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"

float gLastTestPower;
QString gsBaselineChoice;

void ResetDataFileGlobals() {
    gLastTestPower = 0;
    gsBaselineChoice.clear();
    modFileUtils::ExpectFreshBaseline(false);
}

// Initialised before main runs, so ResetDataFileGlobals is handed to RegisterGlobals at start-up.
[[maybe_unused]] const bool kDataFileStartValues = RegisterGlobals(&ResetDataFileGlobals);

namespace modFileUtils {

namespace {

const QString kRule27 = QStringLiteral("===========================");
// Cleared only after a successful first save, so a failed first save is retried as section 1.
bool gFreshBaseline = false;

// The loop prefix wraps the cont prefix: with gContCount 2 and gLoopCount 3 the value starts "Loop
// #3: Cont #2: " followed by the space-led comment and batch text.
QString SampleIdValue() {
    QString value = " " + frmMainSvc().Text(MainCtl::Comment) + gBatchText;
    if (gContCount > 0) value = "Cont #" + Vb::Format(gContCount, "#") + ": " + value;
    if (gLoopCount > 0) value = "Loop #" + Vb::Format(gLoopCount, "#") + ": " + value;
    return value;
}

// Power comes first: WriteDataToFile takes gLastTestPower from it, and the baseline reader stores
// the text before its first comma.
QString DataString() {
    return " " + Vb::Format(gPowerReadings[6], "0.0") + "," + Vb::Format(gVIReadings[1][5], "0.00") + "," +
           Vb::Format(gVIReadings[2][5], "0.00") + "," + Vb::Format(gReadings[1][5], "0.0") + "," +
           Vb::Format(gReadings[2][5], "0.0") + "," + Vb::Format(gReadings[3][5], "0.0") +
           modControl::GetCalcRestimates();
}

QString DateTimeStamp() {
    const QDateTime now = AppClock().Now();
    return " " + Vb::FormatDate(now, "mm-dd-yyyy") + "/" + Vb::FormatDate(now, "hh:nn:ss") +
           "  S/N:" + SerialText() + " " + gsVersion + "  Kit:" + Vb::Format(gPressKit, "0");
}

struct Key {
    QString name, value;
};

// What one result leaves: the section's keys in file order, the report lines (after the
// report path) and the spreadsheet cells (after the spreadsheet path).
struct Result {
    std::vector<Key> keys;
    QStringList report, row;
    // Beside the spreadsheet's cells, which stay numbers.
    QString note;

    // A key with its report line and spreadsheet cell.
    void Add(const QString& name, const QString& value, const QString& cell) {
        keys.push_back({name, value});
        Listed(name + " = " + value.trimmed(), cell);
    }
    void Listed(const QString& reportLine, const QString& cell) {
        report << reportLine;
        // An empty cell becomes a single space so the row keeps one cell per report line.
        row << (cell.isEmpty() ? QStringLiteral(" ") : cell);
    }
};

// Keys, report lines and cells do not match one to one. A sample title adds a report line and cell
// with no key, the non-baseline temperature is listed by hand with its unit, and the last four
// keys reach only the file.
Result ResultKeys(int n) {
    const bool baseline = gbBaseLineTest;
    Result r;
    const QString sampleId = SampleIdValue();
    QString idPart, title, extra;
    SplitSampleId(frmMainSvc().Text(MainCtl::Comment), idPart, title, extra);
    if (title.isEmpty()) {
        // Without a title the cell leads with the section number: section 4 gives "4  " followed
        // by the sample ID.
        r.Add(QStringLiteral("Sample ID"), sampleId, Vb::Format(n, "#") + "  " + sampleId);
    } else {
        r.Add(QStringLiteral("Sample ID"), sampleId, idPart);
        r.Listed(title + " = " + extra, extra);
    }
    // OutputString's last argument picks the cell form when true and the file and report form when
    // false.
    const auto add = [&r](const QString& name, short mode, float value) {
        r.Add(name, modUtils::OutputString(mode, value, false), modUtils::OutputString(mode, value, true));
    };
    add(QStringLiteral("R"), 0, 0);
    add(QStringLiteral("RA"), 1, 0);
    add(QStringLiteral("Accuracy Estimate"), 5, 0);
    add(QStringLiteral("Sample Thickness"), 4, gThickness);
    // Thickness mode 2 has no measured pressure, so a fixed text stands in the key.
    if (SysParamNum(kSp_ThicknessData) == 2)
        r.Add(QStringLiteral("Contact Pressure"), QStringLiteral(" Fixed thickness mode"),
              QStringLiteral(" - "));
    else
        add(QStringLiteral("Contact Pressure"), 2, 0);
    // Whole degrees, without storing R again: the RA written above stays the one in use.
    const QString temp = modControl::GetSampleTempText(0, false, false);
    if (baseline) {
        // A baseline keeps no temperature in its file or report, only in its spreadsheet cell.
        r.Add(QStringLiteral("Sample Temperature"), QStringLiteral(" - "), temp);
    } else {
        // A limited temperature is marked wherever the result is kept.
        const QString mark = modControl::SampleTempLimited() ? QStringLiteral(" (limited)") : QString();
        r.keys.push_back({QStringLiteral("Sample Temperature"), " " + temp + " °C" + mark});
        r.report << "Sample Temperature = " + temp + ReportTemperatureUnit() + mark;
        r.row << (temp.isEmpty() ? QStringLiteral(" ") : temp);
        if (!mark.isEmpty())
            r.note = "Sample temperature limited (" + Vb::Format(TempComd, "0") + " °C commanded)";
    }
    add(QStringLiteral("Apparent Thermal Cond."), 6, gThickness);
    const QString minutes = frmMainSvc().Text(MainCtl::TimeKeeper);
    r.Add(QStringLiteral("Test Duration"), " " + minutes + " min.", minutes);
    add(QStringLiteral("Contact Area"), 3, 0);
    r.keys.push_back({QStringLiteral("Baseline Data File"),
                      gsBaselineChoice == "None" ? QStringLiteral("  None") : " " + gsBaselineChoice});
    r.keys.push_back({QStringLiteral("Data String"), DataString()});
    r.keys.push_back({DateTimeKey(), DateTimeStamp()});
    r.keys.push_back({QStringLiteral("======"), kRule27});
    return r;
}

QString Description(const std::exception& e) {
    if (const auto* error = dynamic_cast<const OrvalisError*>(&e)) return error->Description();
    return QString::fromLocal8Bit(e.what());
}

// Whether this result is the first of a baseline test, which starts its file under way afresh.
bool ReplacesOldBaseline() { return gFreshBaseline && gbBaseLineTest; }

}  // namespace

void ExpectFreshBaseline(bool fresh) {
    gFreshBaseline = fresh;
    if (fresh) NewBaselineMark();
}

QString SectionName(int n) { return "Test #" + QString::number(n); }

float GetLastTestPower() { return gLastTestPower; }

bool WriteDataToFile(bool bHobbs) {
    // Only test state 5 writes anything; any other state counts as success.
    if (gTestState != 5) return true;
    const bool acquiring = TheAcquisitionTimer().Enabled();
    // Reads are paused for the save and resumed afterwards only if the timer was running, even
    // after a failure.
    modDasCalls::StopADReads();
    QString progress = QStringLiteral("Beginning");
    bool result = false;
    try {
        // A baseline is written under its partial name until its last point is saved.
        const QString path = gbBaseLineTest ? BaselineUnderWay(gsDataFilePath) : gsDataFilePath;
        if (QFileInfo(path).size() > kMaxDataFileBytes)
            throw OrvalisError(kErrPathFileAccess, "Data file too large: " + path);
        const bool replacing = ReplacesOldBaseline();
        // The first baseline result always starts at section 1, whatever the partial file holds;
        // other results take the next free number.
        const int n = replacing ? 1 : NextSectionNumber(path);
        const QString reportPath = ReportFileName(n);
        progress = QStringLiteral("Starting txt write");
        // Replaces the batch text's first two characters with " (batch: #".
        if (!gBatchText.isEmpty()) gBatchText = " (batch: #" + gBatchText.mid(2);

        const Result r = ResultKeys(n);
        const std::vector<Key>& keys = r.keys;
        std::vector<Profile::Entry> entries;
        for (const Key& key : keys) entries.push_back({SectionName(n), key.name, key.value});
        QDir().mkpath(QFileInfo(path).absolutePath());
        // All keys in one rewrite: a failed save leaves the file as it was.
        QString why;
        // A fresh baseline rewrites the whole file from a document holding only these entries;
        // otherwise the entries are added to the existing file.
        const bool written =
            replacing ? TextFile::RewriteBytes(path, *Profile::Document().WithValues(entries), &why)
                      : Profile::WriteStrings(path, entries, &why);
        if (!written) throw OrvalisError(kErrPathFileAccess, why);
        if (replacing) gFreshBaseline = false;
        for (const Key& key : keys)
            if (key.name == "Data String") gLastTestPower = float(Vb::Val(key.value));  // its first value

        TestLog(kTl_Plain, kRule27);
        // The log leaves out the baseline file name and the rule key and brackets the rest with
        // its own rules; the Hobbs meter update follows the duration line.
        for (const Key& key : keys) {
            if (key.name == "Baseline Data File" || key.name == "======") continue;
            TestLog(kTl_Plain, key.name + " = " + key.value);
            if (bHobbs && key.name == "Test Duration")
                HobbsMeterUpdate(frmMainSvc().Text(MainCtl::TimeKeeper));
        }
        TestLog(kTl_Plain, kRule27);

        progress = QStringLiteral("Finished txt write, starting remote write");
        // A baseline reaches the remote stores whole, under its name (CompleteBaselineFiles).
        if (!gbBaseLineTest) modIO::WriteRemoteDataFile(gsDataFilePath);
        // A PDF is made only when the parameter asks for it and no batch is running, and never for
        // baselines or surface tests.
        if (SysParamNum(kSp_PDFdataWrite) == 1 && gBatchText.isEmpty() && !gbBaseLineTest &&
            !SurfaceTestResult()) {
            progress = QStringLiteral("Starting pdf write");
            modPDFWriter::WritePDF(QStringList{reportPath} + r.report, short(n));
        }
        progress = QStringLiteral("Starting excel write");
        if (!gbBaseLineTest && !SurfaceTestResult())
            WriteExcelFile(QStringList{gsDataFolder + gsDataFileName + ".xls"} + r.row, short(n), r.note);
        // Success is set before the macro is stored, so an error there is reported but leaves the
        // result true.
        result = true;
        progress = QStringLiteral("Starting macro write");
        // A macro that could not be stored never fails the saving of the test.
        ReadWriteMacroFile(false, false);
        progress = QStringLiteral("Ending data writing");
    } catch (const std::exception& e) {
        // The failed save ends the test (the heater safe) before this shows.
        modUtils::ReportErrorAfterTick("WriteDataToFile @," + progress, Description(e));
    }
    if (acquiring) modDasCalls::StartADReads();
    return result;
}

}  // namespace modFileUtils
