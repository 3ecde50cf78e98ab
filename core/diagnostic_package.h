#pragma once
// The diagnostic package: the logs, the instrument's baseline and calibration
// folders and both parameter files in one zip archive, "RuderOz_MMDDYYYY.zip" in the
// folder "RuderOz" below the common data root, for the operator to send to the maker.
#include <QDate>
#include <QString>

namespace modShellZipUnzip {

// Writes an archive without members (22 bytes) at zipPath. An existing file is left
// as it is and gives false, as does a failed write.
bool CreateEmptyZip(const QString& zipPath);

// Adds a file, or a folder with everything in it, to the archive at zipPath (made
// first when missing). A folder goes in under its own name; a source path ending in
// "/" puts the folder's contents at the top of the archive instead. Links are not
// followed. False, with the reason in why, when the source is missing or the archive
// could not be written; the archive is then as it was before.
bool AddToZipFile(const QString& sourcePath, const QString& zipPath, QString* why = nullptr);

}  // namespace modShellZipUnzip

namespace modRuderOz {

// gsCommonDataPath + "RuderOz" (no trailing "/").
QString PackageFolder();
// "RuderOz_" + month, day (two digits each) and year (four digits) + ".zip".
QString PackageName(const QDate& day);
// The maker's support address, from the settings file's [General] SupportEmail.
QString SupportEmail();

// The main window's RuderOz button. Refused, with a warning, while a calibration step
// runs. Otherwise deletes the older packages, builds today's one and shows the steps
// in the modeless window "frmSystemRuderOz" (args Text1, CloseEnabled). A package that
// could not be written is reported to the operator and not left behind. True when the
// package was written.
bool MakeDiagnosticPackage(bool calibrationStepRuns);

}  // namespace modRuderOz
