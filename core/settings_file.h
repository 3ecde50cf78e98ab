#pragma once
// The station's settings file "Orvalis.ini" ([General]): reminder flags and dates,
// the chiller's COM port, the remembered baseline, the remote data stores and the
// thermocouple-calibrator type. gsBaseLineFile and gTcCalType live in core/globals.h.
#include <QDate>
#include <QString>
#include <QVariant>
#include <array>

extern bool gbTipsStatus;
extern short gLastTip;
extern bool gbBackupStatus;
extern QVariant gBackupDate;  // the text as read, or a QDate
extern short gChillerComPort;
extern bool gbWarningsStatus;  // show the operational warnings at start-up
extern bool gbUpdateStatus;    // remind of software updates
extern QString gsUpdateDate;   // date of the last update check, as text
extern std::array<QString, 4> gsRemoteStore;

namespace modIO {

inline const QString kSettingsFileName = QStringLiteral("Orvalis.ini");

QString SettingsFilePath();

// read True reads the 14 keys into the globals (a missing or bad key gets its
// default; a bad one is reported), False writes the globals into the file.
void ReadWriteOrvalisIni(bool read);

// The date as the settings file carries it ("mm/dd/yyyy").
QString ShortDateText(const QDate& date);

QString ReadIniValue(const QString& file, const QString& section, const QString& key);
bool WriteIniValue(const QString& file, const QString& section, const QString& key, const QString& value);

// Puts the settings globals back to their start values (tests).
void ResetSettingsGlobals();

}  // namespace modIO
