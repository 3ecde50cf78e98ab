/*
 * Reads, writes and applies the macro file. It is a profile-style file, one per unit system, with
 * sections named after data files and keys taken from MacroKeys. After a test, the write path of
 * ReadWriteMacroFile captures settings and results into gMacroParams through SetMacroParams(true),
 * then rewrites the whole section at once. Before a macro test, the read path loads a section
 * aside, checks its pressures, stores it, and applies it to SysParams and the main window through
 * SetMacroParams(false). Batch results build up over the steps in gLists, which is cleared at a
 * first batch step and by the registered reset. The file is made writable only around an access
 * and set read-only again after success.
 */
#include "data/macro_file.h"

#include <QFileInfo>
#include <algorithm>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "data/data_file.h"
#include "data/macro_checks.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/results.h"
#include "sequencer/sequencer_globals.h"

namespace modFileUtils {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kBatchSteps = 6;
constexpr int kValueBuffer = 100;  // a value read back holds at most 99 characters

// The results of the pressure batch in progress, by batch position, so that each stays
// paired with its pressure even when a step was not stored.
struct BatchLists {
    std::array<QString, kBatchSteps> thickness, ra, k;
    // One assignment clears all three step arrays.
    void Clear() { thickness = ra = k = {}; }
};
// This state lives at file scope and persists between calls, so each batch step adds to the
// results of the steps before it.
BatchLists gLists;

// A list of the filled positions from the first to the last; a position without a
// result carries the empty result.
QString Joined(const std::array<QString, kBatchSteps>& items, const QString& empty) {
    // {"0.100","","0.120","","",""} with empty "0.000" gives "0.100,0.000,0.120": trailing gaps
    // are dropped, and an all-empty array gives "".
    int last = -1;
    for (int i = 0; i < kBatchSteps; ++i)
        if (!items[size_t(i)].isEmpty()) last = i;
    QStringList parts;
    for (int i = 0; i <= last; ++i) parts << (items[size_t(i)].isEmpty() ? empty : items[size_t(i)]);
    return parts.join(',');
}

// A slot as it is written: texts unchanged, numbers in their plain form.
QString SlotText(const QVariant& v) {
    // Float slots use the single-precision form and double slots the double form; any other valid
    // type is written as an integer and an invalid slot as "".
    switch (v.typeId()) {
        case QMetaType::Float:
            return Vb::StrSingle(v.toFloat());
        case QMetaType::Double:
            return Vb::Str(v.toDouble());
        case QMetaType::QString:
            return v.toString();
        default:
            return v.isValid() ? QString::number(v.toLongLong()) : QString();
    }
}

double Num(int slot) {
    const QVariant& v = gMacroParams[size_t(slot)];
    // Text slots are parsed with Vb::Val; an empty slot converts to 0.
    return v.typeId() == QMetaType::QString ? Vb::Val(v.toString()) : v.toDouble();
}
QString Text(int slot) { return gMacroParams[size_t(slot)].toString(); }

// Why the macro file cannot be read as one ("" when it can): not a regular file, or far
// larger than any macro file.
QString ReadRefusal(const QString& path) {
    const QString refusal = TextFile::Refusal(path, TextFile::Use::Read);
    if (!refusal.isEmpty()) return refusal;
    if (QFileInfo(path).size() > kMaxDataFileBytes) return QStringLiteral("File too large");
    return QString();
}

void Report(const QString& procedure, const QString& why, bool reading, const QString& path) {
    modUtils::ReportError(modUtils::kReportShow, "modFileUtils." + procedure,
                          why + (reading ? " Reading file: " : " Writing file: ") + path);
}

void NotFound(const QString& path) {
    MsgBox("Macro-file: " + path + " cannot be found.", Vb::vbOKOnly,
           QStringLiteral("Macro-File Name Error"));
}

// The names of MacroKeys, in their order.
const QStringList& KeyNames() {
    // The list is built once, on first use, from the MacroKeys table.
    static const QStringList names = [] {
        QStringList list;
        for (const MacroKey& k : MacroKeys()) list.append(QLatin1String(k.key));
        return list;
    }();
    return names;
}

bool HasSection(const QString& path, const QString& section) {
    // Section names match without regard to case.
    return Profile::SectionNames(path).contains(section, Qt::CaseInsensitive);
}

// The reason (1..6) the finished test is not stored as a macro; 0 when it is.
int Exclusion() {
    // Later checks overwrite earlier ones, so when several apply the highest-numbered reason is
    // returned; a macro test that is also a temperature batch gives 5.
    int reason = 0;
    if (gbMacroTest) reason = 1;
    if (!gbFullOperation) reason = 2;
    if (gTsampPegged != 0) reason = 3;
    if (gLoopCount > 0 || gContCount > 0) reason = 4;
    if (gbTempBatch) reason = 5;
    if (Num(kMacroFileLock) == 1) reason = 6;
    return reason;
}

bool FullSampleArea() { return float(SysParamNum(kSp_TestSampleArea)) == gConst[7]; }

bool Capture() {
    // Every slot is cleared first, so no value from a previously read macro survives into the new
    // one.
    gMacroParams.fill(QVariant());
    MainWindowServices& w = frmMainSvc();
    gMacroParams[kMacroComment] = w.Text(MainCtl::Comment);
    gMacroParams[kMacroSampleTemp] = SysParamNum(kSp_SampleTemp);
    if (gBatchIndex > 0 || gbPressBatch) {
        // The first batch pressure is always kept, and later ones only while they exceed 1. A
        // batch of 50,100,0 stores "50,100".
        QStringList pressures{Vb::Format(Vb::Val(SysParamText(kSp_Batch)), "#")};
        for (int i = 1; i < kBatchSteps; ++i) {
            const double value = Vb::Val(SysParamText(kSp_Batch + i));
            if (!(value > 1)) break;
            pressures << Vb::Format(value, "#");
        }
        gMacroParams[kMacroContactPressure] = pressures.join(',');
        gMacroParams[kMacroPressureBatch] = 1;
        // Clearing at the first step keeps results of an earlier batch out of this one.
        if (modUtils::FirstBatchStep()) gLists.Clear();
        // The batch index is clamped to 0..5 to stay inside the step arrays.
        const size_t at = size_t(std::clamp(int(gBatchIndex), 0, kBatchSteps - 1));
        gLists.thickness[at] = Vb::Format(gThickness, "0.000");
        gLists.ra[at] = Vb::Format(gFinalRA, "0.000");
        gLists.k[at] = Vb::Format(modUtils::ApparentK(), "0.00");
        // Every step rewrites the whole joined lists, so after step n the macro holds all steps so
        // far, with gaps shown as zero text.
        gMacroParams[kMacroSampleThickness] = Joined(gLists.thickness, QStringLiteral("0.000"));
        gMacroParams[kMacroRA] = Joined(gLists.ra, QStringLiteral("0.000"));
        gMacroParams[kMacroApparentThermalK] = Joined(gLists.k, QStringLiteral("0.00"));
    } else {
        gMacroParams[kMacroContactPressure] = w.Text(MainCtl::ContactPress);
        gMacroParams[kMacroPressureBatch] = 0;
        // A single test stores thickness with four decimals; batch lists use three.
        gMacroParams[kMacroSampleThickness] = Vb::Format(gThickness, "0.0000");
        gMacroParams[kMacroRA] = Vb::Format(gFinalRA, "0.000");
        gMacroParams[kMacroApparentThermalK] = Vb::Format(modUtils::ApparentK(), "0.00");
    }
    gMacroParams[kMacroThicknessMode] = SysParamNum(kSp_ThicknessData);
    gMacroParams[kMacroHeatingPower] = gPowerReadings[size_t(std::clamp(gTestState + 1, 0, 6))];
    gMacroParams[kMacroCoreTargetTemp] = gTc1Target;
    gMacroParams[kMacroChillerSetPt] = gChillerSetPt;
    gMacroParams[kMacroAccuracyTolerance] = SysParamNum(kSp_AccuracyOption);
    // PCM bake values are stored only for a PCM test that is not a pressure batch, and zero
    // otherwise.
    const bool pcm = gbPCMTest && !gbPressBatch;
    gMacroParams[kMacroPCMBakeTime] = pcm ? gPCMMeltMinutes : short(0);
    gMacroParams[kMacroPCMMeltTemperature] = pcm ? gPCMMeltTemp : short(0);
    // A newly captured macro is always unlocked.
    gMacroParams[kMacroFileLock] = 0;
    return true;
}

bool Apply() {
    MainWindowServices& w = frmMainSvc();
    // A missing section leaves these slots empty, and they read as 0, so this message also covers
    // a data file that has no macro.
    if (Num(kMacroSampleTemp) == 0 || Num(kMacroContactPressure) == 0 || Num(kMacroChillerSetPt) == 0) {
        MsgBox("There is no Macro-data associated with this file name." + kCrLf +
                   "This Macro-test cannot be started.",
               Vb::vbOKOnly, QStringLiteral("File Naming Error"));
        return false;
    }
    // This is worked out before SysParams is overwritten. The mode is still switched and the entry
    // field updated before returning, so the operator sees where to enter the thickness.
    const bool needsEntry = SysParamNum(kSp_ThicknessData) == 1 && Num(kMacroThicknessMode) == 0;
    SysParams[kSp_ThicknessData] = Num(kMacroThicknessMode);
    w.UpdateThicknessEntryAndUnits();
    if (needsEntry) {
        MsgBox("According to this Macro Test, the sample thickness must be measured" + kCrLf +
                   "externally and then entered before hitting the Start button.",
               Vb::vbOKOnly, QStringLiteral("Missing Thickness Entry"));
        return false;
    }
    SysParams[kSp_SampleTemp] = Num(kMacroSampleTemp);
    w.TestTempCommandDisplay(short(Vb::CInt(Num(kMacroSampleTemp))));
    w.SetText(MainCtl::TempCommTxt, Vb::Format(SysParamNum(kSp_SampleTemp), "#"));
    // A batch flag with a single pressure is applied as a single test, and the flag is cleared.
    if (Num(kMacroPressureBatch) == 1 && Text(kMacroContactPressure).contains(',')) {
        ParseMacroLists();
        SysParams[kSp_BatchType] = 0.0;
        gbPressBatch = true;
        w.SetValue(MainCtl::BatchCheck, 1);
        w.BatchTestSetup(false);
    } else {
        w.SetText(MainCtl::ContactPress, Vb::Format(Num(kMacroContactPressure), "#"));
        gbPressBatch = false;
        gMacroParams[kMacroPressureBatch] = 0.0;
        w.SetValue(MainCtl::BatchCheck, 0);
    }
    // The chiller result is the return value, but the PCM and temperature-batch state below is set
    // whatever it is.
    const bool result = modUtils::ChillerSetOk(short(Vb::CInt(Num(kMacroChillerSetPt))));
    if (Num(kMacroPCMBakeTime) > 0 && !gbPressBatch) {
        gbPCMTest = true;
        gPCMMeltTemp = short(Vb::CInt(Num(kMacroPCMMeltTemperature)));
        gPCMMeltMinutes = short(Vb::CInt(Num(kMacroPCMBakeTime)));
    } else {
        gbPCMTest = false;
        gPCMMeltTemp = gPCMMeltMinutes = 0;
    }
    gbTempBatch = false;
    return result;
}

}  // namespace

void ResetMacroFileGlobals() { gLists.Clear(); }

// Initialising this constant registers the reset with the global-state reset list at static
// initialisation.
[[maybe_unused]] const bool kMacroFileStartValues = RegisterGlobals(&ResetMacroFileGlobals);

QString GetMacroFileName() {
    // Metric and English macros live in separate files in the data folder.
    return gsDataFolder + (gbEnglishUnits ? "MacroTest_Eng.dat" : "MacroTest_Met.dat");
}

const std::array<MacroKey, 15>& MacroKeys() {
    // The table order sets the key order written to the file, the order of values read back, and
    // KeyNames; text entries are kept as strings and the others parsed as numbers.
    static const std::array<MacroKey, 15> keys{{
        {"Comment", kMacroComment, true},
        {"RA", kMacroRA, true},
        {"SampleTemp", kMacroSampleTemp, false},
        {"ContactPressure", kMacroContactPressure, true},
        {"PressureBatch", kMacroPressureBatch, false},
        {"SampleThickness", kMacroSampleThickness, true},
        {"ThicknessMode", kMacroThicknessMode, false},
        {"HeatingPower", kMacroHeatingPower, false},
        {"CoreTargetTemp", kMacroCoreTargetTemp, false},
        {"ChillerSetPt", kMacroChillerSetPt, false},
        {"ApparentThermalK", kMacroApparentThermalK, true},
        {"AccuracyTolerance", kMacroAccuracyTolerance, false},
        {"PCMBakeTime", kMacroPCMBakeTime, false},
        {"PCMMeltTemperature", kMacroPCMMeltTemperature, false},
        {"FileLock", kMacroFileLock, false},
    }};
    return keys;
}

bool ReadWriteMacroFileLock(bool bRead) {
    const QString path = GetMacroFileName();
    if (bRead && !QFileInfo::exists(path)) {
        NotFound(path);
        return false;
    }
    if (!bRead && !gbFullOperation) {
        MsgBox("Macro-file: " + path + " cannot be set to LOCKED in Operator Mode", Vb::vbOKOnly,
               QStringLiteral("Operator Mode Limit"));
        return false;
    }
    const QString procedure = QStringLiteral("ReadWriteMacroFileLock");
    // The first refusal wins, and a lock is written only into an existing file. The read-only flag
    // is cleared even for a read and restored at the end.
    QString why = bRead ? ReadRefusal(path) : TextFile::Refusal(path, TextFile::Use::Write);
    if (why.isEmpty() && !QFileInfo::exists(path)) why = QStringLiteral("File not found");
    if (why.isEmpty() && !TextFile::SetReadOnly(path, false)) why = QStringLiteral("Permission denied");
    if (!why.isEmpty()) {
        Report(procedure, why, bRead, path);
        return false;
    }
    if (bRead) {
        try {  // a number beyond any range ends the read
            // The lock is read from the section of the current data file.
            gMacroParams[kMacroFileLock] = Vb::Val(Profile::GetString(
                path, gsDataFileName, QStringLiteral("FileLock"), QString(), kValueBuffer));
        } catch (const OrvalisError& e) {
            Report(procedure, e.Description(), bRead, path);
            return false;
        }
    } else if (!Profile::WriteString(path, gsDataFileName, QStringLiteral("FileLock"),
                                     SlotText(gMacroParams[kMacroFileLock]), &why)) {
        Report(procedure, why, bRead, path);
        return false;
    }
    TextFile::SetReadOnly(path, true);
    return true;
}

bool ReadWriteMacroFile(bool bRead, bool bQuiet) {
    const QString path = GetMacroFileName();
    const QString procedure = QStringLiteral("ReadWriteMacroFile");
    if (bRead) {
        if (!QFileInfo::exists(path)) {
            // Quiet mode hides only the not-found message; other refusals are still reported.
            if (!bQuiet) NotFound(path);
            return false;
        }
        if (const QString why = ReadRefusal(path); !why.isEmpty()) {
            Report(procedure, why, true, path);
            return false;
        }
        // Read aside: a read that stops part-way changes nothing in use.
        std::array<QVariant, kMacroParamCount> read;
        try {  // a number beyond any range ends the read
            const QStringList values = Profile::GetStrings(path, gsDataFileName, KeyNames(), kValueBuffer);
            for (size_t i = 0; i < MacroKeys().size(); ++i) {
                const MacroKey& k = MacroKeys()[i];
                // Each value goes to its slot as a string or as a number, following the key's text
                // flag.
                read[size_t(k.slot)] =
                    k.text ? QVariant(values[qsizetype(i)]) : QVariant(Vb::Val(values[qsizetype(i)]));
            }
            // A missing section is refused by its own message when it is applied.
            if (HasSection(path, gsDataFileName) &&
                !modUtils::OkMacroPress(read[kMacroContactPressure].toString()) && !bQuiet)
                return false;
        } catch (const OrvalisError& e) {
            Report(procedure, e.Description(), true, path);
            return false;
        }
        // The macro in use is replaced only after every value was read.
        gMacroParams = read;
        TextFile::SetReadOnly(path, true);
        // A quiet read only loads the macro; a normal read also applies it to the next test.
        return bQuiet ? true : SetMacroParams(false);
    }

    // Nothing is written unless the sample area is full-size, and this still counts as success.
    if (!FullSampleArea()) return true;
    // The lock must be known before Exclusion runs, because Capture later resets it to 0. A
    // missing file or a failed read counts as unlocked.
    if (!QFileInfo::exists(path) || !ReadWriteMacroFileLock(true)) gMacroParams[kMacroFileLock] = 0;
    if (gbBaseLineTest || gbSurfaceTest) return true;
    if (const int reason = Exclusion(); reason > 0) {
        // Each exclusion reason is logged under its own code, offset from the created code.
        TestLog(short(kTl_MacroCreated + reason), QString());
        return true;
    }
    if (!SetMacroParams(true)) return false;
    TestLog(kTl_MacroCreated, path);
    QString why = TextFile::Refusal(path, TextFile::Use::Write);
    // Only an existing file has its read-only flag cleared; a new file is created by the write.
    if (why.isEmpty() && QFileInfo::exists(path) && !TextFile::SetReadOnly(path, false))
        why = QStringLiteral("Permission denied");
    std::vector<Profile::Entry> entries;
    for (size_t i = 0; i < MacroKeys().size(); ++i)
        entries.push_back(
            {gsDataFileName, KeyNames()[qsizetype(i)], SlotText(gMacroParams[size_t(MacroKeys()[i].slot)])});
    // All keys in one rewrite: a failed write leaves the file as it was.
    if (!why.isEmpty() || !Profile::WriteStrings(path, entries, &why)) {
        Report(procedure, why, false, path);
        return false;
    }
    modUtils::OkMacroPress(Text(kMacroContactPressure));  // tells the operator; the macro is kept
    TextFile::SetReadOnly(path, true);
    return true;
}

bool SetMacroParams(bool bSave) {
    // An error (a number beyond any range) ends the capture or the start, not the program.
    try {
        // Capture fills gMacroParams from the finished test; Apply sets up the next test from it.
        return bSave ? Capture() : Apply();
    } catch (const OrvalisError& e) {
        MsgBox(QString("Error in") + (bSave ? " saving " : " reading ") +
               "SetMacroParams: " + e.Description());
        return false;
    }
}

void ParseMacroLists() {
    // Worked out aside: a number beyond any range changes nothing.
    const QStringList pressures = Text(kMacroContactPressure).split(',');
    std::array<QString, kBatchSteps> steps;
    for (int i = 0; i < kBatchSteps; ++i)
        steps[size_t(i)] = i < pressures.size() ? Vb::Str(Vb::Val(pressures[i])) : QStringLiteral("0");
    // RA, thickness and k map to gBatchResults rows 1, 2 and 3 in this order, the same rows
    // FillCompareBoxes reads.
    const std::array<int, 3> lists{kMacroRA, kMacroSampleThickness, kMacroApparentThermalK};
    std::array<std::array<float, kBatchSteps>, 3> parents{};
    for (size_t q = 0; q < lists.size(); ++q) {
        const QStringList items = Text(lists[q]).split(',');
        for (int k = 0; k < kBatchSteps && k < items.size(); ++k)
            parents[q][size_t(k)] = float(Vb::Val(items[k]));
    }
    // SysParams and results change only after every list has parsed.
    for (int i = 0; i < kBatchSteps; ++i) SysParams[size_t(kSp_Batch + i)] = steps[size_t(i)];
    for (auto& quantity : gBatchResults)
        for (auto& step : quantity) step.fill(0);
    for (size_t q = 0; q < lists.size(); ++q)
        for (size_t k = 0; k < size_t(kBatchSteps); ++k) gBatchResults[q + 1][k + 1][0] = parents[q][k];
}

void MakeMacroListing() {
    // Clearing first means any failure below leaves the listing empty.
    gMacroListing.clear();
    const QString path = GetMacroFileName();
    if (!QFileInfo::exists(path)) return;
    QString why = ReadRefusal(path);
    QString text;
    if (!why.isEmpty() || !TextFile::ReadText(path, text, &why)) {
        // The list stays empty; the program goes on.
        MsgBox("Error in MakeMacroListing: " + why);
        return;
    }
    // Each section line gives its whole name, commas included.
    struct Named {
        QString upper, name;
    };
    std::vector<Named> names;
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (!trimmed.startsWith(u'[')) continue;
        const qsizetype end = trimmed.lastIndexOf(u']');
        // The name lies between '[' and the last ']'. "[abc" without a bracket gives "abc", and
        // "[]" gives an empty name that is skipped.
        const QString name = trimmed.mid(1, end > 0 ? end - 1 : -1).trimmed().toString();
        if (!name.isEmpty()) names.push_back({name.toUpper(), name});
    }
    // Sorting compares uppercase names; the stable sort keeps names that differ only in case in
    // file order.
    std::stable_sort(names.begin(), names.end(),
                     [](const Named& a, const Named& b) { return a.upper < b.upper; });
    for (Named& n : names) gMacroListing.append(std::move(n.name));
}

QStringList MacroInfoLines() {
    const QString unit = gbEnglishUnits ? QStringLiteral("psi") : QStringLiteral("kPa");
    const QString length = gbEnglishUnits ? QStringLiteral(" in") : QStringLiteral(" cm");
    const QString deg = QStringLiteral("°C");
    return {
        "  Notes: " + Text(kMacroComment),
        "  Sample Temp.: " + Vb::Format(Num(kMacroSampleTemp), "#") + deg,
        (Num(kMacroPressureBatch) == 1 ? "  Pressure Batch: " : "  Pressure: ") +
            Text(kMacroContactPressure) + " " + unit,
        "  Chiller Set Pt.: " + Vb::Format(Num(kMacroChillerSetPt), "#") + deg,
        "  Typical Thickness: " + Text(kMacroSampleThickness) + length,
        SysParamNum(kSp_ThicknessData) == 1 ? QStringLiteral("  Thickness Measurement: Actual, automatic")
                                            : QStringLiteral("  Thickness Measurement: Nominal, manual"),
        "  Typical Apparent k: " + Text(kMacroApparentThermalK) + " W/mK",
        Num(kMacroAccuracyTolerance) == 1 ? QStringLiteral("  Accuracy: Highest; longer test times")
                                          : QStringLiteral("  Accuracy: Medium; shorter test times"),
        Num(kMacroPCMBakeTime) > 0 ? "  PCM Test: " + Vb::Format(Num(kMacroPCMMeltTemperature), "#") + deg +
                                         ", " + Vb::Format(Num(kMacroPCMBakeTime), "#") + " min."
                                   : QStringLiteral("  PCM Test: No"),
        Num(kMacroFileLock) != 0 ? QStringLiteral("  File Lock: Yes") : QStringLiteral("  File Lock: No"),
    };
}

MacroInfoView MacroInfoActivate() {
    MacroInfoView v;
    // When the area is not full-size, the view is returned with shown false.
    if (!FullSampleArea()) {
        MsgBox(QStringLiteral(
                   "Error: Macro File functions are disabled when sample is area is less than full-size."),
               Vb::vbOKOnly, QStringLiteral("Invalid Sample Size for Macro Test Functions"));
        return v;
    }
    v.shown = true;
    v.lockEnabled = gbFullOperation;
    // On a failed read the view is shown, but read stays false and no text is filled.
    if (!ReadWriteMacroFile(true, true)) return v;
    v.read = true;
    v.label = "Macro-file: " + gsDataFileName;
    v.text = MacroInfoLines().join(kCrLf);
    // The button offers the opposite of the stored lock state.
    v.lockCaption = Num(kMacroFileLock) != 0 ? QStringLiteral("Unlock") : QStringLiteral("Lock");
    return v;
}

bool MacroInfoLockClick(const QString& caption) {
    // Any caption other than "Lock" is taken as an unlock.
    const bool locking = caption == "Lock";
    gMacroParams[kMacroFileLock] = locking ? 1 : 0;
    if (!locking &&
        MsgBox(QStringLiteral("Are you sure you want to Unlock this Macro File?"),
               Vb::vbOKCancel | Vb::vbExclamation, QStringLiteral("Unlock Verification")) == Vb::vbCancel) {
        // On cancel the lock is restored and nothing is written.
        gMacroParams[kMacroFileLock] = 1;
        return false;
    }
    return ReadWriteMacroFileLock(false);
}

}  // namespace modFileUtils
