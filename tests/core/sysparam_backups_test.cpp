// Parameter backups: their names, and the start-up choice between them.
#include "core/sysparam_backups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// Each test gets its own TempDataRoot and a ScriptedPrompt; the tests list on `prompts` the
// message boxes and forms they expect, with their answers, and `AllAnswered` checks that each one
// came.
class BackupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(gsLogPath);  // error reports go to the test log
        // With gbFullOperation false, ReadWriteSysFile(false) reports success but writes nothing
        // (see LimitedOperationWritesNothing in the system file tests), so no backup would ever be
        // made here.
        gbFullOperation = true;
    }

    // A complete parameter set of one instrument, told apart by its sample area.
    static void SetInstrument(double serial, double sampleArea) {
        ResetCoreGlobals();
        // Set again after the reset so that the backup write in MakeBackup is carried out,
        // whatever the reset left in the flag.
        gbFullOperation = true;
        // Every parameter starts at 0.0, so none is missing when written; only the ones that the
        // reader's fix-ups or the file format need get real values below.
        for (QVariant& value : SysParams) value = 0.0;
        SysParams[kSp_GaugeNullTemp] = 22.0;
        SysParams[kSp_PcomSlope] = SysParams[kSp_PfbakSlope] = 1.0;
        SysParams[kSp_CalibrationDate] = SysParams[kSp_Password] = QString();
        SysParams[kSp_TesterModel] = 9121.0;
        SysParams[kSp_SerialNumber] = serial;
        SysParams[kSp_TestSampleArea] = sampleArea;
        SysParams[kSp_CylinderArea] = QVariant(1.75f);
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString::number(i);
        ModGlobals::SetModelConstants();
        // The nominal current scale: any value that the reader's fix-up would replace would also
        // reset the calibration date, and the read-back would then differ from what was written.
        gscale[kGs_ISense] = 2;
        // The voltage scale copies the sample area, so the two instruments also differ in their
        // scale factors, which UnreadableBackupLeavesTheSetInUse compares.
        gscale[kGs_VSense] = static_cast<float>(sampleArea);
    }
    // Writes the backup of that instrument and returns its path.
    QString MakeBackup(double serial, double sampleArea) {
        SetInstrument(serial, sampleArea);
        EXPECT_TRUE(ReadWriteSysFile(false, true));
        // BackupFileName takes the serial from SysParams, so this is VEVUravized<serial>.bak for
        // the instrument just set.
        return BackupFileName(false);
    }
    // Backups of 1001 and 1002; the main file and memory hold 1002, as after start-up.
    void TwoInstruments() {
        MakeBackup(1001, 1.1);
        MakeBackup(1002, 2.2);
        // 1002 is still in memory from the last MakeBackup; writing it and reading it back leaves
        // memory holding exactly what a read gives.
        ASSERT_TRUE(ReadWriteSysFile(false));
        ASSERT_TRUE(ReadWriteSysFile(true));
    }
    QString MainFile() const { return root.file("VEVUravized.dat"); }

    TempDataRoot root;
    ScriptedPrompt prompts;
};

// A serial of 0 or a null value gives the name without a number; 1001.6 is rounded, giving 1002.
TEST_F(BackupsTest, NamesCarryTheSerialNumber) {
    const struct {
        QVariant serial;
        QString backup, gauge;
    } cases[] = {
        {1002.0, "VEVUravized1002.bak", "LVDTCal1002.dat"},
        {0.0, "VEVUravized.bak", "LVDTCal.dat"},
        {QVariant(), "VEVUravized.bak", "LVDTCal.dat"},
        {1001.6, "VEVUravized1002.bak", "LVDTCal1002.dat"},
    };
    for (const auto& c : cases) {
        SysParams[kSp_SerialNumber] = c.serial;
        EXPECT_EQ(BackupFileName(false), root.file(c.backup));
        EXPECT_EQ(BackupFileName(true), root.file(c.gauge));
    }
}

TEST_F(BackupsTest, ChooserOnlyFromTwoBackups) {
    // No form is expected until a second backup exists, so with none or with one the chooser must
    // stay closed.
    CheckSysparamBackups();  // none: no window
    MakeBackup(1001, 1.1);
    CheckSysparamBackups();  // one: no window
    MakeBackup(1002, 2.2);
    prompts.ExpectForm("frmSysparamBackup");
    CheckSysparamBackups();
    EXPECT_TRUE(prompts.AllAnswered());
}

TEST_F(BackupsTest, ChooserListsEveryBackupAndSelectsThePresentOne) {
    TwoInstruments();
    // Copied from the 1002 backup, yet it is listed as 1003: the list takes the serial from the
    // file name and matches the name in any letter case.
    WriteBytes(root.file("VEVUraVized1003.bak"), ReadBytes(BackupFileName(false)));  // another letter case
    WriteBytes(root.file("VEVUravized.bak"), ReadBytes(BackupFileName(false)));      // serial number 0
    const QVariantMap args = SysparamBackupFormArgs();
    EXPECT_EQ(args["label"].toString(), "Present Serial #: 1002");
    // The list is sorted with the unnumbered backup first. Index 2 is "1002", the present serial.
    EXPECT_EQ(args["serials"].toStringList(), (QStringList{"", "1001", "1002", "1003"}));
    EXPECT_EQ(args["selected"].toInt(), 2);

    SysParams[kSp_SerialNumber] = 4711.0;  // no backup: the first entry
    EXPECT_EQ(SysparamBackupFormArgs()["selected"].toInt(), 0);
}

TEST_F(BackupsTest, ChangeSerialNumberRestoresThatBackupIntoTheMainFile) {
    TwoInstruments();
    // The form's answer "1001" selects that backup. The backup is read into memory and written out
    // as the main file, byte for byte.
    prompts.ExpectForm("frmSysparamBackup", QString("1001"));
    CheckSysparamBackups();
    EXPECT_EQ(SysParamNum(kSp_SerialNumber), 1001);
    EXPECT_EQ(gSerialNumber, 1001);
    EXPECT_EQ(SysParamNum(kSp_TestSampleArea), 1.1);
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), ReadBytes(root.file("VEVUravized1001.bak")).toStdString());
}

TEST_F(BackupsTest, NoChangeReadsAndWritesNothing) {
    TwoInstruments();
    const QByteArray before = ReadBytes(MainFile());
    // A null answer stands for no choice: nothing is read or written, and the serial stays at
    // 1002.
    prompts.ExpectForm("frmSysparamBackup", QVariant());
    CheckSysparamBackups();
    EXPECT_EQ(SysParamNum(kSp_SerialNumber), 1002);
    EXPECT_EQ(ReadBytes(MainFile()), before);
}

TEST_F(BackupsTest, OnlyAnotherSerialNumberIsAChange) {
    SysParams[kSp_SerialNumber] = 1002.0;
    const struct {
        QString entry;
        bool changes;
    } cases[] = {{"", false}, {"1002", false}, {"1002.0", false}, {"1001", true}, {"01001", true}};
    for (const auto& c : cases) EXPECT_EQ(SerialChoiceChanges(c.entry), c.changes) << c.entry.toStdString();
    // An entry that changes nothing makes ChangeSerialNumber return false without touching the
    // parameters.
    EXPECT_FALSE(ChangeSerialNumber(""));
    EXPECT_FALSE(ChangeSerialNumber("1002"));
    EXPECT_EQ(SysParamNum(kSp_SerialNumber), 1002);
}

TEST_F(BackupsTest, UnreadableBackupLeavesTheSetInUse) {
    TwoInstruments();
    // The backup of 1001 is damaged half way: its batch list is short.
    const QString damaged = root.file("VEVUravized1001.bak");
    // A batch list shorter than six values fails the read (see BadContentFailsTheReadWithAReport);
    // the values 0 to 5 are the ones SetInstrument gave.
    WriteBytes(damaged, ReadBytes(damaged).replace("Batch=0/1/2/3/4/5", "Batch=0/1/2"));
    // The file was rewritten in place, so the profile cache is cleared to keep it from serving the
    // old content.
    Profile::ClearCache();
    const QByteArray mainBefore = ReadBytes(MainFile());
    const auto sysParamsBefore = SysParams;
    const auto scaleBefore = gscale;

    prompts.ExpectMsgBox("modFileUtils.ReadWriteSysFile");
    // The failed read must leave memory, gSerialNumber and the main file exactly as they were
    // before the change.
    EXPECT_FALSE(ChangeSerialNumber("1001"));
    EXPECT_EQ(SysParams, sysParamsBefore);
    EXPECT_EQ(gscale, scaleBefore);
    EXPECT_EQ(gSerialNumber, 1002);
    EXPECT_EQ(ReadBytes(MainFile()), mainBefore);

    // The set in use is whole again, so its changes are saved.
    SysParams[kSp_SampleTemp] = 70.0;
    EXPECT_TRUE(ReadWriteSysFile(false));
    // Whole numbers are written without decimals, so 70.0 is stored as "70".
    EXPECT_EQ(Profile::GetString(MainFile(), "SysParams", "SampleTemp"), "70");
}

}  // namespace
