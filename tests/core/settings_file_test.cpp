// The station's settings file: defaults, exact text written, each key read on
// its own, and a failed write that keeps the old file.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/globals.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "tests/support/test_env.h"

using namespace modIO;

namespace {

// Runs ReadWriteOrvalisIni against an Orvalis.ini in a temporary data root: true reads the file
// into the settings globals and false writes them back. A virtual clock fixes today's date, which
// the default BackupDate and UpdateDate take. Scripted prompts stand for the message boxes each
// failure must raise, named for the read or write step. WriteSettings lets a test plant its own
// text under [General], and TearDown turns forced rename failures off so a failing save cannot
// spill into the next test.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(gsLogPath);  // error reports go to the test log
    }
    void TearDown() override { TextFile::SetFailRenameForTests(false); }
    QString File() const { return root.file("Orvalis.ini"); }
    void WriteSettings(const QString& body) {
        WriteBytes(File(), ("[General]\r\n" + body).toLatin1());
        Profile::ClearCache();  // rewritten in place, perhaps within the same clock tick
    }

    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0))};
    ScopedClock useClock{&clock};
};

// The exact bytes of a defaults file: CR LF line ends, keys in this order, booleans as True or
// False, dates written month first, and empty values left empty.
const QByteArray kDefaultsText =
    "[General]\r\nTipsStatus=True\r\nLastTip=1\r\nBackupStatus=True\r\nBackupDate=01/05/2026\r\n"
    "ChillerCOMPort=1\r\nWarningsStatus=True\r\nBaseLineFile=\r\nUpdateStatus=True\r\nUpdateDate=01/05/"
    "2026\r\n"
    "RemoteStore1=\r\nRemoteStore2=\r\nRemoteStore3=\r\nRemoteStore4=\r\nTcCalType=\r\n";

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    gbTipsStatus = false;
    gLastTip = 9;
    gsBaseLineFile = "Old";
    gTcCalType = 3;
    // No file exists yet, so every global, including those set above, takes its default.
    ReadWriteOrvalisIni(true);
    EXPECT_TRUE(gbTipsStatus);
    EXPECT_EQ(gLastTip, 1);
    EXPECT_TRUE(gbBackupStatus);
    EXPECT_EQ(gBackupDate, QVariant(QDate(2026, 1, 5)));
    EXPECT_EQ(gChillerComPort, 1);
    EXPECT_TRUE(gbWarningsStatus);
    EXPECT_EQ(gsBaseLineFile, "");
    EXPECT_TRUE(gbUpdateStatus);
    EXPECT_EQ(gsUpdateDate, "01/05/2026");
    for (const QString& store : gsRemoteStore) EXPECT_EQ(store, "");
    EXPECT_EQ(gTcCalType, 0);

    // Writing creates the file.
    ReadWriteOrvalisIni(false);
    EXPECT_EQ(ReadBytes(File()), kDefaultsText);
}

TEST_F(SettingsFileTest, ValuesReadBackAsWritten) {
    gbTipsStatus = false;
    gLastTip = 12;
    gbBackupStatus = false;
    // The backup date is kept as a QVariant, so text that is not a date reads back as the same
    // text.
    gBackupDate = QString("backed up last week");
    gChillerComPort = 4;
    gbWarningsStatus = false;
    gsBaseLineFile = "Baseline_12052026";
    gbUpdateStatus = false;
    gsUpdateDate = "11/30/2026";
    gsRemoteStore = {"/mnt/share/a", "", "/mnt/share/c", ""};
    gTcCalType = 2;
    ReadWriteOrvalisIni(false);
    ResetSettingsGlobals();
    gsBaseLineFile.clear();
    gTcCalType = 0;
    ReadWriteOrvalisIni(true);
    EXPECT_FALSE(gbTipsStatus);
    EXPECT_EQ(gLastTip, 12);
    EXPECT_FALSE(gbBackupStatus);
    EXPECT_EQ(gBackupDate, QVariant(QString("backed up last week")));
    EXPECT_EQ(gChillerComPort, 4);
    EXPECT_FALSE(gbWarningsStatus);
    EXPECT_EQ(gsBaseLineFile, "Baseline_12052026");
    EXPECT_FALSE(gbUpdateStatus);
    EXPECT_EQ(gsUpdateDate, "11/30/2026");
    EXPECT_EQ(gsRemoteStore, (std::array<QString, 4>{"/mnt/share/a", "", "/mnt/share/c", ""}));
    EXPECT_EQ(gTcCalType, 2);
}

TEST_F(SettingsFileTest, OneBadKeyTakesItsDefaultAndTheOthersStillRead) {
    WriteSettings(
        "TipsStatus=yes\r\nLastTip=7\r\nBackupStatus=False\r\nChillerCOMPort=3\r\nWarningsStatus=False\r\n"
        "BaseLineFile=Base\r\nUpdateStatus=False\r\nRemoteStore4=/srv/d\r\nTcCalType=2\r\n");
    // TipsStatus=yes is not a boolean. One message box is raised, that key takes its default of
    // True, and the other keys still read.
    prompts.ExpectMsgBox("modIO.ReadOrvalisIni");
    ReadWriteOrvalisIni(true);
    EXPECT_TRUE(gbTipsStatus);
    EXPECT_EQ(gLastTip, 7);
    EXPECT_FALSE(gbBackupStatus);
    EXPECT_EQ(gChillerComPort, 3);
    EXPECT_FALSE(gbWarningsStatus);
    EXPECT_EQ(gsBaseLineFile, "Base");
    EXPECT_FALSE(gbUpdateStatus);
    EXPECT_EQ(gsRemoteStore[3], "/srv/d");
    EXPECT_EQ(gTcCalType, 2);
}

TEST_F(SettingsFileTest, TextsConvertAsTheyAlwaysHave) {
    // Booleans take 0 as false, any other number as true, and true or false in any letter case.
    // LastTip reads as a short with halves rounded to even, so 2.5 gives 2 and 3.5 gives 4. It
    // keeps the leading digits of 7abc and reads abc as 0. Only 99999, too big for a short, raises
    // a box and falls back to 1.
    const struct {
        const char* tips;
        bool tipsStatus;
        const char* lastTip;
        short lastTipValue;
        bool reported;
    } cases[] = {
        {"0", false, "2.5", 2, false},   {"5", true, "3.5", 4, false},     {"false", false, "7abc", 7, false},
        {"TRUE", true, "abc", 0, false}, {"True", true, "99999", 1, true}, {"False", false, "-4", -4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastTip);
        WriteSettings(QString("TipsStatus=%1\r\nLastTip=%2\r\n").arg(c.tips, c.lastTip));
        if (c.reported) prompts.ExpectMsgBox("modIO.ReadOrvalisIni");
        ReadWriteOrvalisIni(true);
        EXPECT_EQ(gbTipsStatus, c.tipsStatus);
        EXPECT_EQ(gLastTip, c.lastTipValue);
    }
}

// A 99-character value is kept whole; one of 100 characters is cut back to the same 99.
TEST_F(SettingsFileTest, ValuesAreCutTo99Characters) {
    const QString store99(99, 'a');
    WriteSettings("RemoteStore1=" + store99 + "\r\nRemoteStore2=" + store99 + "b\r\n");
    ReadWriteOrvalisIni(true);
    EXPECT_EQ(gsRemoteStore[0], store99);
    EXPECT_EQ(gsRemoteStore[1], store99);
}

TEST_F(SettingsFileTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    ReadWriteOrvalisIni(true);
    ReadWriteOrvalisIni(false);
    gbTipsStatus = false;
    // Every rename fails, so the new text never replaces the file and the failure is reported.
    TextFile::SetFailRenameForTests(true);
    prompts.ExpectMsgBox("modIO.WriteOrvalisIni");
    ReadWriteOrvalisIni(false);
    EXPECT_EQ(ReadBytes(File()), kDefaultsText);
}

TEST_F(SettingsFileTest, ASaveIsOneRewriteSoAFailureNeverLeavesAMixedFile) {
    ReadWriteOrvalisIni(true);
    ReadWriteOrvalisIni(false);
    gbTipsStatus = false;
    gChillerComPort = 4;
    gsRemoteStore[3] = "/srv/d";
    gTcCalType = 2;
    TextFile::SetFailRenameAfterForTests(1);  // the disk fills after one more rewrite
    ReadWriteOrvalisIni(false);
    QByteArray expected = kDefaultsText;
    expected.replace("TipsStatus=True", "TipsStatus=False")
        .replace("ChillerCOMPort=1", "ChillerCOMPort=4")
        .replace("RemoteStore4=", "RemoteStore4=/srv/d")
        .replace("TcCalType=", "TcCalType=2");
    // All four changes landed together, so the whole file is written in one rename rather than key
    // by key.
    EXPECT_EQ(ReadBytes(File()).toStdString(), expected.toStdString());

    gLastTip = 9;
    prompts.ExpectMsgBox("modIO.WriteOrvalisIni");  // no room left: nothing of this save is kept
    ReadWriteOrvalisIni(false);
    // The failed save leaves the previous save's text exactly.
    EXPECT_EQ(ReadBytes(File()).toStdString(), expected.toStdString());
}

}  // namespace
