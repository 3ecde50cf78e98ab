#include "core/system_file.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <cmath>

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/password_hash.h"
#include "core/sysparam_backups.h"
#include "core/utils.h"
#include "platform/errors.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace modFileUtils {

namespace {

const QString kSysSection = QStringLiteral("SysParams");
const QString kScaleSection = QStringLiteral("ScaleData");
const QString kLdtSection = QStringLiteral("LDTdata");
const QString kProcName = QStringLiteral("modFileUtils.ReadWriteSysFile");

struct SysKey {
    const char* name;
    int index;
};

// [SysParams] in the order the keys are written.
constexpr SysKey kSysKeys[] = {
    {"TesterModel", kSp_TesterModel},
    {"TestSampleArea", kSp_TestSampleArea},
    {"CylinderArea", kSp_CylinderArea},
    {"SerialNumber", kSp_SerialNumber},
    {"CalibrationDate", kSp_CalibrationDate},
    {"Units", kSp_Units},
    {"ThicknessData", kSp_ThicknessData},
    {"BatchType", kSp_BatchType},
    {"SampleTemp", kSp_SampleTemp},
    {"ChillerMin", kSp_ChillerMin},
    {"ChillerMax", kSp_ChillerMax},
    {"ChillerDefaultTemp", kSp_ChillerDefaultTemp},
    {"ChillerFixedTemp", kSp_ChillerFixedTemp},
    {"ChillerControl", kSp_ChillerControl},
    {"Password", kSp_Password},
    {"PDFdataWrite", kSp_PDFdataWrite},
    {"AccuracyOption", kSp_AccuracyOption},
    {"GaugeNullTemp", kSp_GaugeNullTemp},
    {"SleeveExpiration", kSp_SleeveExpiration},
    {"PcomSlope", kSp_PcomSlope},
    {"PcomOffset", kSp_PcomOffset},
    {"PfbakSlope", kSp_PfbakSlope},
    {"PfbakOffset", kSp_PfbakOffset},
    {"Moisture Sensor", kSp_MoistureSensor},
    {"EnclosureSensor", kSp_EnclosureSensor},
    {"NoFlowSensorSwitch", kSp_NoFlowSensorSwitch},
    {"Batch", kSp_Batch},
};

const char* const kScaleLabels[kGs_Count + 1] = {
    "",
    "V Sense Scale",
    "I Sense Scale",
    "Slope T1",
    "Slope T2",
    "Slope T3",
    "",
    "",
    "",
    "Offset T1",
    "Offset T2",
    "Offset T3",
    "LVDT Slope",
    "LVDT Offset",
    "Head Compliance",
    "LVDT Serial No.",
};

QString TextForm(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return QString();
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Float:
            return Vb::StrSingle(v.toFloat());
        case QMetaType::Double:
            return Vb::Str(v.toDouble());
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return v.canConvert<qlonglong>() ? QString::number(v.toLongLong()) : v.toString();
    }
}

// The existing directory entry of that name in any letter case, else the name itself.
QString ResolveNoCase(const QString& path) {
    const QFileInfo fi(path);
    return TextFile::FindNoCase(fi.path(), fi.fileName());
}

// Steps between keys that apply to reading and writing alike.
void AfterKeyBothWays(int index) {
    switch (index) {
        case kSp_ChillerDefaultTemp:
        case kSp_ChillerFixedTemp:
            SettleChillerFixedTemp();
            break;
        case kSp_GaugeNullTemp:
            if (SysParamNum(kSp_GaugeNullTemp) < 10) SysParams[kSp_GaugeNullTemp] = 21.0;
            break;
        case kSp_PcomOffset:
        case kSp_PfbakOffset: {
            // A slope this far from 1 is no calibration: back to the identity.
            const int slope = index - 1;
            if (std::fabs(SysParamNum(slope)) < 0.5) {
                SysParams[slope] = 1.0;
                SysParams[index] = 0.0;
            }
            break;
        }
        default:
            break;
    }
}

void SetPressureKit() {
    const double area = SysParamNum(kSp_CylinderArea);
    gPressKit = 3;
    for (short kit = 0; kit < 3; ++kit) {
        const double kitArea = gPressKits[kit][0];
        if (100 * std::fabs(area - kitArea) / kitArea < 12) {
            gPressKit = kit;
            break;
        }
    }
    SysParams[kSp_CylinderArea] = QVariant(gPressKits[gPressKit][0]);
}

void AfterKeyRead(int index) {
    switch (index) {
        case kSp_TesterModel:
            ModGlobals::SetModelConstants();
            break;
        case kSp_SerialNumber:
            gSerialNumber = Vb::CLng(SysParamNum(kSp_SerialNumber));
            break;
        case kSp_NoFlowSensorSwitch:
            SetPressureKit();
            break;
        default:
            break;
    }
    AfterKeyBothWays(index);
}

// A current-sense scale more than 10 % off its nominal value (or zero) is no
// calibration: it goes back to nominal and the calibration date marks it due.
void CheckCurrentScale() {
    const float commandScale = gConst[0] * 50.0f;
    if (!(commandScale > 0)) return;  // no model constants yet: nothing to compare with
    const double nominal = 1.0 / commandScale;
    const double scale = gscale[kGs_ISense];
    if (scale == 0 || std::fabs(scale - nominal) / std::fabs(scale) > 0.1) {
        gscale[kGs_ISense] = static_cast<float>(nominal);
        SysParams[kSp_CalibrationDate] = QStringLiteral("01-01-2000");
    }
}

// The last point index of the gauge table for LDTpts (-1: none).
int LastLdtPoint() {
    const double last = Vb::RoundHalfEven(SysParamNum(kSp_LDTpts) - 1);
    if (last > kLdtMaxPoints - 1)
        throw OrvalisError(kErrSubscript,
                           "Subscript out of range (LDTpts above " + QString::number(kLdtMaxPoints) + ")");
    return last < 0 ? -1 : static_cast<int>(last);
}

QString LdtKey(int column, int point) { return "LDT" + QString::number(column) + QString::number(point); }
QString ScaleKey(int index) { return "Scale" + QString::number(index); }

// Scale factors are single precision: written from their short form, so a
// calibration of 5.433 is stored as 5.43300000000.
QString ScaleText(int index) {
    QString text = Vb::Format(gscale[index], "0.00000000000");
    ScaleDataLabel(static_cast<short>(index), text, true);
    return text;
}

// What a read found missing or unreadable. Each such value reads as 0 (or empty), as it
// always has; the keys are named to the operator once, and no backup is rolled from
// the tables they leave.
class ReadGaps {
  public:
    explicit ReadGaps(const QString& file) : file_(file) {}

    bool Holds(const QString& section, const QString& key) {
        QStringList& names = keyNames_[section];
        if (names.isEmpty()) names = Profile::KeyNames(file_, section);
        return names.contains(key, Qt::CaseInsensitive);
    }
    // The key's text; a required key is noted when the file does not hold it.
    QString Text(const QString& section, const QString& key, bool required = true) {
        if (required && !Holds(section, key)) keys_ << key;
        return ReadIniValue(file_, section, key);
    }
    static bool PlainNumber(const QString& text) { return Vb::IsNumeric(text) && !text.contains(','); }
    // The key's text as a number; a key that holds something else than a plain number is
    // noted. An empty value is what the program writes for a value it does not have.
    double NumberIn(const QString& key, const QString& text) {
        const bool number = text.trimmed().isEmpty() || PlainNumber(text);
        if (!number && !keys_.contains(key)) keys_ << key;
        return Vb::Val(text);
    }
    double Number(const QString& section, const QString& key) { return NumberIn(key, Text(section, key)); }
    // A chiller limit: a number, or what the file holds instead (nothing for a missing key,
    // the text of an empty or not numeric one), which reads as 0 and which the Start names.
    QVariant Limit(const QString& section, const QString& key) {
        const QString text = Text(section, key);
        const double number = NumberIn(key, text);
        if (!Holds(section, key)) return QVariant();
        if (!PlainNumber(text)) return text;
        return number;
    }

    void Report() const {
        gSysReadGaps = keys_;
        if (keys_.isEmpty()) return;
        modUtils::ReportError(modUtils::kReportWarn, kProcName,
                              "The system parameter file " + file_ +
                                  " has missing or unreadable values, read as 0: " + keys_.join(", ") +
                                  ". The parameter backup is not replaced from them.");
    }

  private:
    QString file_;
    QMap<QString, QStringList> keyNames_;
    QStringList keys_;
};

void ReadFile(const QString& file) {
    if (!QFileInfo(file).isReadable())
        throw OrvalisError(kErrPathFileAccess, "Path/File access error (" + file + ")");
    // Until the read completes the tables may hold part of this file and part of
    // nothing: no parameter file is written from them.
    gbSysTablesWhole = false;
    SysParams.fill(QVariant());
    ReadGaps gaps(file);
    for (const SysKey& key : kSysKeys) {
        const QString name = QString::fromLatin1(key.name);
        if (key.index == kSp_CalibrationDate) {
            SysParams[key.index] = gaps.Text(kSysSection, name);
        } else if (key.index == kSp_Password) {
            SysParams[key.index] = gaps.Text(kSysSection, name).trimmed();
        } else if (key.index == kSp_Batch) {
            const QStringList parts = ReadIniValue(file, kSysSection, name).split('/');
            if (parts.size() < kSp_BatchCount)
                throw OrvalisError(kErrSubscript, "Subscript out of range (Batch holds fewer than " +
                                                      QString::number(kSp_BatchCount) + " values)");
            for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = parts[i];
        } else if (key.index == kSp_ChillerMin || key.index == kSp_ChillerMax) {
            SysParams[key.index] = gaps.Limit(kSysSection, name);
        } else {
            SysParams[key.index] = gaps.Number(kSysSection, name);
        }
        AfterKeyRead(key.index);
    }
    for (int i = FirstScaleKey(); i <= LastScaleKey(); ++i) {
        // The older program's extra keys (0 and 16) are missing from a file of the newer one.
        QString text = gaps.Text(kScaleSection, ScaleKey(i), i >= 1 && i <= kGs_Count);
        ScaleDataLabel(static_cast<short>(i), text, false);
        // An empty label leaves " :", the reader having dropped the blank after it.
        if (text.endsWith(QLatin1String(" :"))) text.chop(2);
        gscale[i] = Vb::CSng(gaps.NumberIn(ScaleKey(i), text));
    }
    CheckCurrentScale();
    SysParams[kSp_LDTpts] = gaps.Number(kLdtSection, "LDTpts");
    const int last = LastLdtPoint();
    for (int p = 0; p <= last; ++p)
        for (int c = 1; c <= 2; ++c) gLdtTable[c][p] = Vb::CSng(gaps.Number(kLdtSection, LdtKey(c, p)));
    gbSysTablesWhole = true;
    gaps.Report();
}

// A password typed into memory in plain text is stored only as its hash.
void HashPlainPassword() {
    const QString password = SysParamText(kSp_Password);
    if (password.isEmpty() || PasswordHash::IsHash(password)) return;
    const QString hash = PasswordHash::Hash(password);
    if (hash.isEmpty())
        throw OrvalisError(kErrPathFileAccess, "The password could not be protected; nothing was saved");
    SysParams[kSp_Password] = hash;
}

// Every key in the order of the file, each updated in place where the file has it:
// keys, sections and comments the program does not know (an older program's extra
// scale keys, a service section) stay as they are.
void WriteFile(const QString& file) {
    HashPlainPassword();
    std::vector<Profile::Entry> keys;
    for (const SysKey& key : kSysKeys) {
        QString value;
        if (key.index == kSp_Batch) {
            QStringList parts;
            for (int i = 0; i < kSp_BatchCount; ++i) parts << TextForm(SysParams[kSp_Batch + i]);
            value = parts.join('/');
        } else {
            value = TextForm(SysParams[key.index]);
        }
        keys.push_back({kSysSection, QString::fromLatin1(key.name), value});
        AfterKeyBothWays(key.index);
    }
    for (int i = FirstScaleKey(); i <= LastScaleKey(); ++i)
        keys.push_back({kScaleSection, ScaleKey(i), ScaleText(i)});
    CheckCurrentScale();
    keys.push_back({kLdtSection, "LDTpts", TextForm(SysParams[kSp_LDTpts])});
    const int last = LastLdtPoint();
    for (int p = 0; p <= last; ++p)
        for (int c = 1; c <= 2; ++c)
            keys.push_back({kLdtSection, LdtKey(c, p), Vb::StrSingle(gLdtTable[c][p])});

    // One rename replaces the old file, so a failure leaves it as it was.
    QString why;
    if (!Profile::WriteStrings(file, keys, &why))
        throw OrvalisError(kErrPathFileAccess, "Could not save " + file + " (" + why + ")");
}

// Numbers are written without the regional settings, but a CylinderArea that
// holds a text with a comma means they were entered that way.
void CheckRegionalSettings() {
    if (!SysParamTextForm(kSp_CylinderArea).contains(',')) return;
    BeginFatalEnd(1, QStringLiteral("Regional settings"));
    prompt().ShowForm(QStringLiteral("frmSystemRegionalSettingsWarning"), {});
    EndProgram(1, QStringLiteral("Regional settings"));
}

}  // namespace

QString SysFilePath() { return ResolveNoCase(gsCommonDataPath + SysFileStem() + ".dat"); }

QString SysParamTextForm(int index) { return TextForm(SysParams.at(index)); }

bool ReadWriteSysFile(bool read, bool backup, SysFileFailure failure) {
    // A failure the caller cannot go on from is recorded before the operator is told of it.
    // Beside a failure of the end kept before it, it is named plainly (`named`).
    const auto failed = [failure](const QString& reason, const QString& named) {
        if (failure != SysFileFailure::kEndsProgram) return;
        KeepEndFailure(named);
        BeginFatalEnd(1, reason);
    };
    if (!read && !gbFullOperation) return true;  // limited operation changes no file
    // After a failed read the tables may be half-read; the read's report has told the
    // operator, and nothing of them is saved until a read succeeds.
    if (!read && !gbSysTablesWhole) return false;
    // Values a read found missing or unreadable are in use, but never replace the backup.
    if (!read && backup && !gSysReadGaps.isEmpty()) return false;
    CheckRegionalSettings();
    const QString file = backup ? ResolveNoCase(BackupFileName(false)) : SysFilePath();
    if (read && !QFileInfo(file).isFile()) {
        const QString missing = "Missing Application File:  " + file;
        failed(missing, missing);
        MsgBox(missing, Vb::vbOKOnly);
        return false;
    }
    try {
        if (read)
            ReadFile(file);
        else
            WriteFile(file);
        return true;
    } catch (const OrvalisError& e) {
        const QString description = e.Description() + (read ? " Reading file: " : " Writing file: ");
        failed("Error in " + kProcName + ": " + description, e.Description());
        modUtils::ReportError(modUtils::kReportShow, kProcName, description);
        return false;
    }
}

void ScaleDataLabel(short index, QString& value, bool add) {
    const QLatin1String separator(" : ");
    if (add) {
        // Only the older program stores key 0, and uses it for no scale.
        if (index == 0 && FirstScaleKey() == 0)
            value += separator + QLatin1String("-unused-");
        else
            value += separator + QLatin1String(index >= 1 && index <= kGs_Count ? kScaleLabels[index] : "");
    } else if (value.size() >= 3) {
        const qsizetype at = value.indexOf(separator);
        if (at >= 0) value.truncate(at);
    }
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key) {
    return Profile::GetString(file, section, key, QString(), 100);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value) {
    return Profile::WriteString(file, section, key, value);
}

bool PasswordMatches(const QString& entry) { return PasswordHash::Verify(entry, SysParamText(kSp_Password)); }

}  // namespace modFileUtils
