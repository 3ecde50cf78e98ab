/*
 * Finds the per-serial backups of the system parameter file in the common data folder and, at
 * start-up, lets the operator pick one when there are two or more. CheckSysparamBackups shows the
 * chooser with the arguments SysparamBackupFormArgs builds from the backup names. A text result
 * goes to ChangeSerialNumber, which snapshots every global a read changes, reads that backup, and
 * puts the snapshot back if the read fails.
 */
#include "core/sysparam_backups.h"

#include <QFileInfo>

#include "core/folders.h"
#include "core/globals.h"
#include "core/system_file.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

namespace modFileUtils {

namespace {

// The older program spells it "VEVUraVized"; names are compared without regard to case.
QString BackupPrefix() { return SysFileStem(); }
const QString kBackupSuffix = QStringLiteral(".bak");

QStringList BackupFiles() {
    // The pattern is prefix, any text, then suffix, matched without regard to case, and the
    // chooser lists the serials in the order of this list.
    return TextFile::ListNoCase(gsCommonDataPath, BackupPrefix() + '*' + kBackupSuffix);
}

// Everything a read of a parameter file changes, so a failed read can be undone.
struct ParameterSet {
    // Each member copies its global when a set is constructed, so declaring one takes the snapshot
    // that Restore writes back.
    std::array<QVariant, kSysParamCount> sysParams = SysParams;
    decltype(gscale) scale = gscale;
    std::array<std::array<float, 21>, 3> ldtTable = gLdtTable;
    int serialNumber = gSerialNumber;
    short pressKit = gPressKit;
    std::array<float, 25> modelConst = gConst;
    bool secondModel = gbSecondModel;
    bool whole = gbSysTablesWhole;
    QStringList gaps = gSysReadGaps;

    void Restore() const {
        SysParams = sysParams;
        gscale = scale;
        gLdtTable = ldtTable;
        gSerialNumber = serialNumber;
        gPressKit = pressKit;
        gConst = modelConst;
        gbSecondModel = secondModel;
        gbSysTablesWhole = whole;
        gSysReadGaps = gaps;
    }
};

}  // namespace

QString BackupFileName(bool gaugeFile) {
    return gsCommonDataPath +
           (gaugeFile ? "LVDTCal" + SerialText() + ".dat" : BackupPrefix() + SerialText() + kBackupSuffix);
}

void CheckSysparamBackups() {
    if (BackupFiles().size() < 2) return;
    const QVariant choice = prompt().ShowForm(QStringLiteral("frmSysparamBackup"), SysparamBackupFormArgs());
    if (choice.typeId() == QMetaType::QString) ChangeSerialNumber(choice.toString());
}

QVariantMap SysparamBackupFormArgs() {
    const QString present = SysParamTextForm(kSp_SerialNumber);
    QStringList serials;
    int selected = 0;
    for (const QString& path : BackupFiles()) {
        const QString name = QFileInfo(path).fileName();
        // The serial is the text between prefix and suffix: a name of prefix + "1234" + ".bak"
        // gives "1234".
        const QString serial =
            name.mid(BackupPrefix().size(), name.size() - BackupPrefix().size() - kBackupSuffix.size());
        // With no match the first entry stays selected, and with duplicate serials the last one
        // wins.
        if (serial == present) selected = int(serials.size());
        serials << serial;
    }
    return {{"label", "Present Serial #: " + SerialText()}, {"serials", serials}, {"selected", selected}};
}

bool SerialChoiceChanges(const QString& entry) {
    return !entry.isEmpty() && Vb::Val(entry) != SysParamNum(kSp_SerialNumber);
}

bool ChangeSerialNumber(const QString& entry) {
    if (!SerialChoiceChanges(entry)) return false;
    const ParameterSet inUse;
    SysParams[kSp_SerialNumber] = Vb::Format(Vb::Val(entry), "#");
    // A failed read may leave the tables half-filled, so the snapshot is put back and no main file
    // is written.
    if (!ReadWriteSysFile(true, true)) {
        inUse.Restore();
        return false;
    }
    ReadWriteSysFile(false, false);
    return true;
}

}  // namespace modFileUtils
