/*
 * Moves the station's settings between the [General] section of the settings file and the globals
 * defined here. Reading goes key by key through ReadKey, so each global ends up either converted
 * from its text or set to its own default. Writing gathers all fourteen keys into one
 * Profile::WriteStrings call. Until a read has run, the globals hold the start values
 * ResetSettingsGlobals gives (false, 0 and empty), not the read defaults.
 */
#include "core/settings_file.h"

#include <functional>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "platform/program_end.h"
#include "platform/vb_format.h"

bool gbTipsStatus;
short gLastTip;
bool gbBackupStatus;
QVariant gBackupDate;
short gChillerComPort;
bool gbWarningsStatus;
bool gbUpdateStatus;
QString gsUpdateDate;
std::array<QString, 4> gsRemoteStore;

namespace modIO {

namespace {

const QString kSection = QStringLiteral("General");

QString TrueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// "True" or "False" in any letter case, or a number (0 is False).
bool ToBoolean(const QString& text) {
    // For example "TRUE" and "true" give true, "0" gives false, "-1" or "2" give true, and "Yes"
    // throws the type-mismatch error that ReadKey turns into the key's default.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    if (Vb::IsNumeric(text)) return Vb::Val(text) != 0;
    throw OrvalisError(kErrTypeMismatch, "Type mismatch");
}

short ToInteger(const QString& text) { return static_cast<short>(Vb::CInt(Vb::Val(text))); }

QDate Today() { return AppClock().Now().date(); }

// Each key on its own: a missing key or one that cannot be converted takes its
// default, and the keys after it are still read.
void ReadKey(const QString& file, const QString& key, const std::function<void(const QString&)>& take,
             const std::function<void()>& setDefault) {
    const QString text = ReadIniValue(file, kSection, key);
    // An empty value counts as missing, so a key written as "Key=" also takes its default and is
    // not reported.
    if (text.isEmpty()) {
        setDefault();
        return;
    }
    // Only OrvalisError is caught. The reported line carries the key and its text, e.g. "Type
    // mismatch (TipsStatus=Yes)".
    try {
        take(text);
    } catch (const OrvalisError& e) {
        setDefault();
        modUtils::ReportError(0, QStringLiteral("modIO.ReadOrvalisIni"),
                              e.Description() + " (" + key + "=" + text + ")");
    }
}

void ReadAll(const QString& file) {
    ReadKey(
        file, "TipsStatus", [](const QString& t) { gbTipsStatus = ToBoolean(t); },
        [] { gbTipsStatus = true; });
    ReadKey(
        file, "LastTip", [](const QString& t) { gLastTip = ToInteger(t); }, [] { gLastTip = 1; });
    ReadKey(
        file, "BackupStatus", [](const QString& t) { gbBackupStatus = ToBoolean(t); },
        [] { gbBackupStatus = true; });
    ReadKey(
        file, "BackupDate", [](const QString& t) { gBackupDate = t; }, [] { gBackupDate = Today(); });
    ReadKey(
        file, "ChillerCOMPort", [](const QString& t) { gChillerComPort = ToInteger(t); },
        [] { gChillerComPort = 1; });
    ReadKey(
        file, "WarningsStatus", [](const QString& t) { gbWarningsStatus = ToBoolean(t); },
        [] { gbWarningsStatus = true; });
    ReadKey(
        file, "BaseLineFile", [](const QString& t) { gsBaseLineFile = t; }, [] { gsBaseLineFile.clear(); });
    ReadKey(
        file, "UpdateStatus", [](const QString& t) { gbUpdateStatus = ToBoolean(t); },
        [] { gbUpdateStatus = true; });
    ReadKey(
        file, "UpdateDate", [](const QString& t) { gsUpdateDate = t; },
        [] { gsUpdateDate = ShortDateText(Today()); });
    // Keys RemoteStore1 to RemoteStore4 fill elements 0 to 3. Each lambda captures i by value, so
    // every key reaches its own element.
    for (int i = 0; i < int(gsRemoteStore.size()); ++i) {
        ReadKey(
            file, "RemoteStore" + QString::number(i + 1), [i](const QString& t) { gsRemoteStore[i] = t; },
            [i] { gsRemoteStore[i].clear(); });
    }
    ReadKey(
        file, "TcCalType", [](const QString& t) { gTcCalType = ToInteger(t); }, [] { gTcCalType = 0; });
}

void WriteAll(const QString& file) {
    // gBackupDate holds either the text read from the file or a QDate set in the session; text is
    // written back exactly as it was read.
    const QString backupDate = gBackupDate.typeId() == QMetaType::QDate ? ShortDateText(gBackupDate.toDate())
                                                                        : gBackupDate.toString();
    const std::vector<Profile::Entry> keys = {
        {kSection, "TipsStatus", TrueFalse(gbTipsStatus)},
        {kSection, "LastTip", QString::number(gLastTip)},
        {kSection, "BackupStatus", TrueFalse(gbBackupStatus)},
        {kSection, "BackupDate", backupDate},
        {kSection, "ChillerCOMPort", QString::number(gChillerComPort)},
        {kSection, "WarningsStatus", TrueFalse(gbWarningsStatus)},
        {kSection, "BaseLineFile", gsBaseLineFile},
        {kSection, "UpdateStatus", TrueFalse(gbUpdateStatus)},
        {kSection, "UpdateDate", gsUpdateDate},
        {kSection, "RemoteStore1", gsRemoteStore[0]},
        {kSection, "RemoteStore2", gsRemoteStore[1]},
        {kSection, "RemoteStore3", gsRemoteStore[2]},
        {kSection, "RemoteStore4", gsRemoteStore[3]},
        {kSection, "TcCalType", Vb::Format(gTcCalType, "#")},
    };
    // One rewrite for all keys: a save is kept whole or not at all.
    QString why;
    // On success nothing is reported. On failure, why carries the reason WriteStrings gave, and no
    // key has been changed in the file.
    if (Profile::WriteStrings(file, keys, &why)) return;
    const QString failure = "Could not save " + file + " (" + why + ")";
    // Failed in the program's end, what the session changed is lost: the end is this failure,
    // kept before it is told, whatever request comes while the message waits.
    if (EndBegun()) {
        KeepEndFailure(failure);
        KeepFatalEnd(1, failure);
    }
    // Reported in every failing case, whether or not the program's end has begun.
    modUtils::ReportError(0, QStringLiteral("modIO.WriteOrvalisIni"), failure);
}

}  // namespace

// A plain join: the file lands inside the common data folder only when gsCommonDataPath ends with
// a separator.
QString SettingsFilePath() { return gsCommonDataPath + kSettingsFileName; }

void ReadWriteOrvalisIni(bool read) {
    if (read)
        ReadAll(SettingsFilePath());
    else
        WriteAll(SettingsFilePath());
}

QString ShortDateText(const QDate& date) {
    // Midnight is attached only because FormatDate takes a QDateTime. Month 3, day 5 comes out as
    // "03/05/" followed by the four-digit year.
    return Vb::FormatDate(QDateTime(date, QTime(0, 0)), "mm/dd/yyyy");
}

QString ReadIniValue(const QString& file, const QString& section, const QString& key) {
    return modFileUtils::ReadIniValue(file, section, key);
}

bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value) {
    return modFileUtils::WriteIniValue(file, section, key, value);
}

void ResetSettingsGlobals() {
    // These start values differ from the read defaults: a flag whose key is missing reads as true,
    // while here it starts false.
    gbTipsStatus = gbBackupStatus = gbWarningsStatus = gbUpdateStatus = false;
    gLastTip = gChillerComPort = 0;
    gBackupDate = QVariant();
    gsUpdateDate.clear();
    for (QString& store : gsRemoteStore) store.clear();
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetSettingsGlobals);

}  // namespace modIO
