// The diagnostic package: what the archive holds, the password left out, the older
// packages replaced, and a package that could not be written told to the operator.
#include "core/diagnostic_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include "core/globals.h"
#include "core/system_file.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"

namespace {

// An archive's members by name, read back through libzip; empty when it does not open.
QMap<QString, QByteArray> Members(const QString& path) {
    // Keys come back sorted because they sit in a QMap, so every test compares them against an
    // alphabetical list, with folder entries ending in a slash.
    QMap<QString, QByteArray> members;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip) return members;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the recorded size first, so a member that cannot be opened
        // still appears, filled with zero bytes.
        QByteArray bytes(qsizetype(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        members.insert(QString::fromUtf8(st.name), bytes);
    }
    // zip_discard closes the archive without writing anything back, so reading it never changes
    // the package under test.
    zip_discard(zip);
    return members;
}

// Two password lines differ in case and leading space, and the packed copy below must lose both,
// so the filter is tested on more than one exact key spelling.
const QByteArray kSysFile =
    "[SysParams]\r\nModel=2\r\nSerialNumber=1002\r\nPassword=pbkdf2$1000$c2FsdA$aGFzaA\r\n"
    " password = plain secret\r\nCalibrationDate=12/01/2026\r\n";
// This is the expected archive copy: the same lines in the same order, without the two password
// lines.
const QByteArray kSysFilePacked =
    "[SysParams]\r\nModel=2\r\nSerialNumber=1002\r\nCalibrationDate=12/01/2026\r\n";
// SupportEmail is the address the finished progress text tells the operator to use, and this file
// is packed byte for byte.
const QByteArray kSettings = "[General]\r\nTipsStatus=True\r\nSupportEmail=help@example.com\r\n";

class DiagnosticPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Serial 1002 decides which folders are packed: CALIB-1002 and ZOV Baseline1002 go in,
        // while Calib-1001 and Data/Run 1 stay out, as the first test's member list shows.
        SysParams[kSp_SerialNumber] = 1002.0;
        WriteBytes(gsLogPath + "TestLog.txt", "log");
        WriteBytes(gsLogPath + "Old/ErrorLog.txt", "errors");
        WriteBytes(root.file("Data/ZOV Baseline1002/Base_ZEVOD.txt"), "baseline");
        WriteBytes(root.file("Data/Run 1/run_TIM.txt"), "not packed");
        // Found whatever its case; a parameter copy in it loses its password too.
        WriteBytes(root.file("CALIB-1002/TcCal.dat"), "Gain=1\r\npassword=secret\r\n");
        WriteBytes(root.file("Calib-1001/TcCal.dat"), "another instrument");
        WriteBytes(root.file("VEVUravized.dat"), kSysFile);
        WriteBytes(root.file("Orvalis.ini"), kSettings);
        // This lets the progress window open without a scripted answer, and LastProgress reads its
        // updates back from prompts.
        prompts.AllowModeless("frmSystemRuderOz");
    }
    // The name comes from the virtual clock's date in month-day-year order, with each part padded.
    QString Archive() const { return root.file("RuderOz/RuderOz_12102026.zip"); }
    // The progress window's last text and whether its Close could be pressed.
    QVariantMap LastProgress() const {
        QVariantMap last;
        // Each modeless update overwrites the previous one, so the last shown wins, and the map
        // stays empty if none appeared.
        for (const SeenPrompt& p : prompts.Seen())
            if (p.kind == ExpectedPrompt::Modeless) last = p.args;
        return last;
    }

    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock{QDateTime(QDate(2026, 12, 10), QTime(14, 30))};
    // Declared after clock, so it is built after clock and released before it while the fixture
    // lives.
    ScopedClock useClock{&clock};
};

TEST_F(DiagnosticPackageTest, PacksLogsBaselineCalibrationAndBothParameterFiles) {
    // false means no calibration step is running.
    ASSERT_TRUE(modRuderOz::MakeDiagnosticPackage(false));
    const QMap<QString, QByteArray> members = Members(Archive());
    EXPECT_EQ(members.keys(),
              (QStringList{"CALIB-1002/", "CALIB-1002/TcCal.dat", "LogFiles/", "LogFiles/Old/",
                           "LogFiles/Old/ErrorLog.txt", "LogFiles/TestLog.txt", "Orvalis.ini",
                           "VEVUravized.dat", "ZOV Baseline1002/", "ZOV Baseline1002/Base_ZEVOD.txt"}));
    EXPECT_EQ(members["LogFiles/TestLog.txt"], "log");
    EXPECT_EQ(members["ZOV Baseline1002/Base_ZEVOD.txt"], "baseline");
    // Only the password line is dropped from the calibration copy, while the Gain line stays.
    EXPECT_EQ(members["CALIB-1002/TcCal.dat"], "Gain=1\r\n");
    EXPECT_EQ(members["VEVUravized.dat"], kSysFilePacked);
    EXPECT_EQ(members["Orvalis.ini"], kSettings);
    // The filtering applies to the archive copy only, so the parameter file on disk keeps its
    // passwords.
    EXPECT_EQ(ReadBytes(root.file("VEVUravized.dat")), kSysFile);  // the file itself keeps it

    // The text lists each step in order, then the archive's full path, then the address read from
    // the settings file.
    EXPECT_EQ(
        LastProgress().value("Text1").toString(),
        ">>> Creating Diagnostic RuderOz Zip File <<<\r\n\r\nAdding Logfiles directory...\r\n"
        "Adding Baseline directory...\r\nAdding Calib directory...\r\nAdding VEVUravized.dat file...\r\n"
        "Adding Orvalis.ini file...\r\n\r\nCreating File: " +
            Archive() + "\r\n\r\n>>> Email this RuderOz Zip file to: help@example.com <<<");
    EXPECT_TRUE(LastProgress().value("CloseEnabled").toBool());
    ASSERT_FALSE(prompts.Seen().empty());
    // The first update has Close disabled and the last has it enabled, so the window can only be
    // closed once packing ends.
    EXPECT_FALSE(prompts.Seen().front().args.value("CloseEnabled").toBool());
}

TEST_F(DiagnosticPackageTest, OlderPackagesAreReplacedAndOtherFilesKept) {
    WriteBytes(root.file("RuderOz/RuderOz_12092026.zip"), "yesterday");
    // Older packages are matched whatever their name case or extension case, and both go, while
    // notes.txt is not a zip and survives.
    WriteBytes(root.file("RuderOz/ruderoz_old.ZIP"), "older");
    WriteBytes(root.file("RuderOz/notes.txt"), "kept");
    ASSERT_TRUE(modRuderOz::MakeDiagnosticPackage(false));
    ASSERT_TRUE(modRuderOz::MakeDiagnosticPackage(false));  // a second press the same day
    EXPECT_EQ(QDir(root.file("RuderOz")).entryList(QDir::Files),
              (QStringList{"notes.txt", "RuderOz_12102026.zip"}));
    // The same-day archive is replaced rather than appended to: a second run still gives the same
    // 10 members.
    EXPECT_EQ(Members(Archive()).size(), 10);
}

TEST_F(DiagnosticPackageTest, MissingFoldersAndFilesAreLeftOut) {
    QDir(root.file("CALIB-1002")).removeRecursively();
    QDir(root.file("Data")).removeRecursively();
    QFile::remove(root.file("Orvalis.ini"));
    ASSERT_TRUE(modRuderOz::MakeDiagnosticPackage(false));
    EXPECT_EQ(Members(Archive()).keys(),
              (QStringList{"LogFiles/", "LogFiles/Old/", "LogFiles/Old/ErrorLog.txt", "LogFiles/TestLog.txt",
                           "VEVUravized.dat"}));
    // With the settings file gone, the address falls back to a fixed default.
    EXPECT_TRUE(LastProgress().value("Text1").toString().endsWith(
        ">>> Email this RuderOz Zip file to: support@orvalis.com <<<"));
}

TEST_F(DiagnosticPackageTest, RefusedWhileACalibrationStepRuns) {
    prompts.ExpectMsgBox("RuderOz is only available when Calibration procedures are stopped!", Vb::vbOK,
                         Vb::vbExclamation, "");
    // true means a calibration step is running, and the refusal comes before the package folder is
    // created.
    EXPECT_FALSE(modRuderOz::MakeDiagnosticPackage(true));
    EXPECT_FALSE(QFileInfo::exists(root.file("RuderOz")));
    EXPECT_TRUE(prompts.AllAnswered());
}

TEST_F(DiagnosticPackageTest, APackageThatCannotBeWrittenIsReported) {
    struct Case {
        const char* name;
        std::function<void()> block;
        const char* message;
    };
    const Case cases[] = {
        {"package folder is a file", [this] { WriteBytes(root.file("RuderOz"), "x"); },
         "could not be created. No diagnostic package was made."},
        {"archive name taken by a folder", [this] { QDir().mkpath(Archive()); }, "could not be written"},
        {"settings file is a pipe",
         [this] {
             QFile::remove(root.file("Orvalis.ini"));
             // ASSERT inside the lambda returns only from the lambda, but still fails the test.
             ASSERT_EQ(mkfifo(QFile::encodeName(root.file("Orvalis.ini")).constData(), 0600), 0);
         },
         "could not be written"},
    };
    for (const Case& c : cases) {
        // Clearing both a file and a folder named RuderOz lets each case start free of what the
        // previous case left behind.
        QFile::remove(root.file("RuderOz"));
        QDir(root.file("RuderOz")).removeRecursively();
        c.block();
        prompts.ExpectMsgBox(c.message, Vb::vbOK, Vb::vbExclamation, "RuderOz Diagnostics");
        EXPECT_FALSE(modRuderOz::MakeDiagnosticPackage(false)) << c.name;
        EXPECT_TRUE(prompts.AllAnswered()) << c.name;
        // Whatever failed, no archive is left behind as a regular file.
        EXPECT_FALSE(QFileInfo(Archive()).isFile()) << c.name;
    }
}

TEST_F(DiagnosticPackageTest, PackageNameCarriesMonthDayYear) {
    EXPECT_EQ(modRuderOz::PackageName(QDate(2026, 12, 10)), "RuderOz_12102026.zip");
    // A single-digit month and day are padded to two digits.
    EXPECT_EQ(modRuderOz::PackageName(QDate(2027, 1, 5)), "RuderOz_01052027.zip");
}

TEST_F(DiagnosticPackageTest, EmptyArchiveIsWrittenOnceAndNeverOverAFile) {
    const QString zip = root.file("a.zip");
    EXPECT_TRUE(modShellZipUnzip::CreateEmptyZip(zip));
    // An empty archive is exactly these 22 bytes, and libzip opens it with no entries.
    EXPECT_EQ(ReadBytes(zip), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_TRUE(Members(zip).isEmpty());
    WriteBytes(zip, "partial");
    // An existing file is refused and left untouched.
    EXPECT_FALSE(modShellZipUnzip::CreateEmptyZip(zip));
    EXPECT_EQ(ReadBytes(zip), "partial");
}

TEST_F(DiagnosticPackageTest, AddsIntoAnExistingArchiveFoldersByNameOrByContents) {
    const QString zip = root.file("a.zip");
    // link.dat never appears among the members, so symbolic links are skipped.
    QFile::link(root.file("VEVUravized.dat"), root.file("CALIB-1002/link.dat"));  // never followed
    // A folder named without a trailing slash is added under its own name with a directory entry,
    // while a trailing slash adds only its contents at the archive root.
    ASSERT_TRUE(modShellZipUnzip::AddToZipFile(root.file("CALIB-1002"), zip));
    ASSERT_TRUE(modShellZipUnzip::AddToZipFile(root.file("Data/ZOV Baseline1002/"), zip));
    QString why;
    EXPECT_FALSE(modShellZipUnzip::AddToZipFile(root.file("missing.dat"), zip, &why));
    // On failure, why names the missing path.
    EXPECT_TRUE(why.contains("missing.dat"));
    EXPECT_EQ(Members(zip).keys(), (QStringList{"Base_ZEVOD.txt", "CALIB-1002/", "CALIB-1002/TcCal.dat"}));
}

}  // namespace
