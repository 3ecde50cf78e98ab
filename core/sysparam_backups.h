#pragma once
// Backups of the system parameter file, one per instrument serial number, and the
// start-up choice between them when this computer has served more than one instrument.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace modFileUtils {

// gsCommonDataPath + "VEVUravized" + serial + ".bak" (serial "" for 0); with
// gaugeFile the gauge calibration file "LVDTCal" + serial + ".dat" instead.
QString BackupFileName(bool gaugeFile);

// With two or more backups, lets the operator choose whose parameters are to be
// active (form "frmSysparamBackup"). Called once at start-up.
void CheckSysparamBackups();

// What the chooser shows. Keys: "label" (text), "serials" (list, one entry per
// backup, in listing order), "selected" (index of the present serial number).
QVariantMap SysparamBackupFormArgs();

// True when "Change Serial #" on this entry is to change anything: the entry is
// not empty and its number is not the present serial number.
bool SerialChoiceChanges(const QString& entry);

// Makes the backup of that serial number the active parameter set and saves it
// as the main file. When the backup cannot be read, the set in use stays as it
// was and nothing is written. False when nothing was changed.
bool ChangeSerialNumber(const QString& entry);

}  // namespace modFileUtils
