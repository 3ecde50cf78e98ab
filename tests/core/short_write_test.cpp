// A full disk cuts a write short without an error of its own. Every file the core
// rewrites whole must then keep its old content, leave no temporary file, and the
// operator (or, for the remote copies, the error log) must be told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "core/globals.h"
#include "core/live_update.h"
#include "core/logs.h"
#include "core/model_constants.h"
#include "core/remote_stores.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "core/update_install.h"
#include "platform/global_state.h"
#include "platform/profile.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"
#include "tests/support/update_archive.h"

namespace {

struct Writer {
    const char* name;
    QString file;                   // below the data root
    std::function<void()> prepare;  // the old file and the state to write
    rlim_t limit;                   // at least the old file, less than the new one
    std::function<void()> write;    // the write, under the limit
    QStringList told;               // the messages, in order
    QString logged = {};            // or the error log's line
    QStringList cleared = {};       // files beside it that the failure clears away
};

QByteArray Golden() { return ReadBytes(FIXTURES_DIR "/VEVUravized_known.dat"); }

// The parameter set of the golden file, with a gauge table of 21 points: a file
// larger than the golden one.
void ReadGoldenWithFullGaugeTable() {
    WriteBytes(gsCommonDataPath + "VEVUravized.dat", Golden());
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    SysParams[kSp_LDTpts] = 21.0;
    for (int p = 0; p < 21; ++p) gLdtTable[1][p] = gLdtTable[2][p] = 0.1234567f * float(p);
}

TEST(ShortWrite, EveryWholeFileWriterKeepsTheOldFileAndTells) {
    const Key key = NewKey();
    ASSERT_TRUE(key);
    const QByteArray bigLibrary(20000, 'L');
    const QByteArray archive = BuildZip({{"setup", kSetupScript}, {"libOrvalis.so", bigLibrary}});
    const QString tooLarge = QStringLiteral("File too large)");

    const Writer writers[] = {
        {"parameter file",
         "VEVUravized.dat",
         [] { ReadGoldenWithFullGaugeTable(); },
         rlim_t(Golden().size()),
         [] { EXPECT_FALSE(modFileUtils::ReadWriteSysFile(false)); },
         {"Error in modFileUtils.ReadWriteSysFile: \r"}},
        {"parameter backup",
         "VEVUravized1002.bak",
         [] {
             ReadGoldenWithFullGaugeTable();
             WriteBytes(gsCommonDataPath + "VEVUravized1002.bak", Golden());
         },
         rlim_t(Golden().size()),
         [] { EXPECT_FALSE(modFileUtils::ReadWriteSysFile(false, true)); },
         {"Error in modFileUtils.ReadWriteSysFile: \r"}},
        {"settings file",
         "Orvalis.ini",
         [] {
             modIO::ReadWriteOrvalisIni(true);
             for (QString& store : gsRemoteStore) store = "/mnt/" + QString(40, 's');
             modIO::ReadWriteOrvalisIni(false);
             for (QString& store : gsRemoteStore) store = "/mnt/" + QString(90, 's');
         },
         500,
         [] { modIO::ReadWriteOrvalisIni(false); },
         {"Error in modIO.WriteOrvalisIni: \r"}},
        {"update unpacking",
         "LiveUpdate/libOrvalis.so",
         [&] {
             WriteBytes(gsCommonDataPath + "LiveUpdate/libOrvalis.so", "the running version's library");
             WriteBytes(gsCommonDataPath + "LiveUpdate/Orvalis214.zip", archive);
             WriteBytes(gsCommonDataPath + "LiveUpdate/Orvalis214.zip.sig", Sign(key.get(), archive));
             WriteBytes(modLiveUpdate::PublicKeyPath(), PublicPem(key.get()));
         },
         1000,
         [] { EXPECT_FALSE(modLiveUpdate::InstallArchive()); },
         {"The new Orvalis version cannot be installed: the update file cannot be unpacked ("},
         {},
         {"Orvalis214.zip", "Orvalis214.zip.sig"}},
        // The file is too small for its own limit: the test log's line fails as well.
        {"operating hours",
         "LogFiles/HobbsMeter 1002.dat",
         [] {
             SysParams[kSp_SerialNumber] = 1002.0;
             WriteBytes(gsLogPath + "HobbsMeter 1002.dat", "01/05/2026\r\n9.50\r\n");
         },
         18,
         [] { EXPECT_EQ(modFileUtils::HobbsMeterUpdate("60"), ""); },
         {"Error in TestLog", "Error in HobbsMeterUpdate: \rCould not write to HobbsMeter 1002.dat"}},
        {"remote store copy",
         "Stores/One/Sample/run.txt",
         [] {
             gsRemoteStore[0] = gsCommonDataPath + "Stores/One";
             WriteBytes(gsRemoteStore[0] + "/Sample/run.txt", "the earlier copy");
             WriteBytes(gsCommonDataPath + "Data/Sample/run.txt", QByteArray(20000, 'r'));
         },
         1000,
         [] { modIO::WriteRemoteDataFile(gsCommonDataPath + "Data/Sample/run.txt"); },
         {},
         "Error: File too large j= in WriteRemoteDataFile."},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        ResetAllGlobals();
        TempDataRoot root;
        ScriptedPrompt prompts;
        gbFullOperation = true;
        w.prepare();
        Profile::ClearCache();
        const QString path = root.file(w.file);
        const QByteArray old = ReadBytes(path);
        ASSERT_FALSE(old.isEmpty());
        const auto files = [&] {
            QStringList names = QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString& log : QStringList{"ErrorLog.txt", "TestLog.txt"}) names.removeAll(log);
            return names;
        };
        QStringList expected = files();
        for (const QString& name : w.cleared) expected.removeAll(name);
        for (const QString& text : w.told) prompts.ExpectMsgBox(text);
        {
            const FileSizeLimit full(w.limit);
            w.write();
        }
        EXPECT_TRUE(prompts.AllAnswered());
        if (!w.told.isEmpty()) {
            const QString last = prompts.Seen().empty() ? QString() : prompts.Seen().back().text;
            EXPECT_TRUE(last.contains(tooLarge)) << last.toStdString();
        }
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(files(), expected) << "no temporary file is left";
        if (!w.logged.isEmpty()) {
            EXPECT_TRUE(ReadBytes(gsLogPath + "ErrorLog.txt").contains(w.logged.toLatin1()));
        }
    }
}

// A download cut short is no download: it fails with the reason and leaves no file. The
// transport hands the file on in pieces, each taken in full while the write buffer holds it.
TEST(ShortWrite, ADownloadCutShortFails) {
    TempDataRoot root;
    modLiveUpdate::SetTransport(
        [](const QString&, QIODevice& into, qint64, int, const modLiveUpdate::Progress&) {
            for (int piece = 0; piece < 3; ++piece) {
                if (into.write(QByteArray(4000, 'z')) != 4000)
                    return modLiveUpdate::DownloadResult{modLiveUpdate::Outcome::Failed, "short"};
            }
            return modLiveUpdate::DownloadResult{modLiveUpdate::Outcome::Done, QString()};
        });
    const QString path = root.file("Orvalis214.zip");
    modLiveUpdate::DownloadResult result;
    {
        const FileSizeLimit full(5000);
        result = modLiveUpdate::Download("https://updates.example.test/Orvalis214.zip", path, 1 << 20, 30);
    }
    modLiveUpdate::SetTransport({});
    EXPECT_EQ(result.outcome, modLiveUpdate::Outcome::Failed);
    EXPECT_EQ(result.detail, "File too large");
    EXPECT_EQ(QDir(root.root()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

}  // namespace
