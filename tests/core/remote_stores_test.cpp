// Copies to the remote data stores: which stores get a copy, where it lands, and
// that a store that cannot take it costs only its own copy and one error-log line.
#include "core/remote_stores.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/settings_file.h"
#include "platform/text_file.h"
#include "tests/support/test_env.h"

using namespace modIO;

namespace {

// Drives WriteRemoteDataFile against four temporary store folders named in gsRemoteStore, with the
// source file placed below the data root's Data folder. The part of the path below Data is kept in
// each store, and an empty row is skipped. A store that fails gets one line in ErrorLog.txt while
// the others are still written. The fixture reads that log back through LoggedFailures and each
// copy through CopyIn. TearDown clears any forced rename failure so it cannot reach the next test.
const QByteArray kData = "Run 1 data\r\n";

class RemoteStoresTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int j = 0; j < 4; ++j) store[j] = stores.path() + "/store" + QString::number(j + 1);
        for (const QString& s : store) QDir().mkpath(s);
        source = root.file("Data/Sample A/run1_TIM.txt");
        WriteBytes(source, kData);
    }
    void TearDown() override { TextFile::SetFailRenameForTests(false); }
    // The error log's lines about remote copies, without the name, date and time after them.
    QStringList LoggedFailures() const {
        QStringList lines;
        for (const QString& line : QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt")).split("\r\n")) {
            const qsizetype end = line.indexOf(" in WriteRemoteDataFile.");
            // Each kept line becomes the digits after " j=", a bar, then the text before " j="; a
            // line with no " j=" yields nothing before the bar, as the first store's failures
            // show. For example, "Error: Path not found: X j=2 in WriteRemoteDataFile." gives
            // "2|Error: Path not found: X".
            if (end >= 0) lines << line.left(end).section(" j=", 1) + "|" + line.section(" j=", 0, 0);
        }
        return lines;
    }
    // A missing file reads as empty bytes, which the tests take to mean that no copy was made.
    QByteArray CopyIn(int j, const QString& below = "Sample A/run1_TIM.txt") const {
        return ReadBytes(store[j] + "/" + below);
    }

    TempDataRoot root;
    QTemporaryDir stores;
    std::array<QString, 4> store;
    QString source;
};

TEST_F(RemoteStoresTest, EachSetStoreGetsACopyAndEmptyRowsAreSkipped) {
    struct Case {
        const char* name;
        std::array<bool, 4> set;
    };
    const Case cases[] = {
        {"all four", {true, true, true, true}},
        {"row 1 cleared, the others kept", {false, true, true, true}},
        {"rows 1 and 3 cleared", {false, true, false, true}},
        {"only row 4", {false, false, false, true}},
        {"none", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (int j = 0; j < 4; ++j) {
            // Each case starts from empty stores, so a copy left by an earlier case cannot pass
            // for a new one.
            QDir(store[j]).removeRecursively();
            QDir().mkpath(store[j]);
            gsRemoteStore[j] = c.set[j] ? store[j] : QString();
        }
        WriteRemoteDataFile(source);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(CopyIn(j), c.set[j] ? kData : QByteArray()) << c.name << " store " << j + 1;
        EXPECT_EQ(LoggedFailures(), QStringList()) << c.name;
    }
    EXPECT_EQ(ReadBytes(source), kData);
}

TEST_F(RemoteStoresTest, AStoreThatCannotTakeTheCopyIsLoggedAndTheOthersAreStillWritten) {
    struct Case {
        const char* name;
        int failing;  // index of the store that cannot take the copy
        std::function<void(const QString& store)> breakStore;
        QString logged;  // "j digits|start of the log line"
    };
    const Case cases[] = {
        {"first store missing", 0, [](const QString& s) { QDir(s).removeRecursively(); },
         "|Error: Path not found: "},
        {"second store missing", 1, [](const QString& s) { QDir(s).removeRecursively(); },
         "1|Error: Path not found: "},
        {"third store is a file", 2,
         [](const QString& s) {
             QDir(s).removeRecursively();
             WriteBytes(s, "not a folder");
         },
         "2|Error: Path not found: "},
        {"fourth store's copy is a folder", 3,
         [](const QString& s) { QDir().mkpath(s + "/Sample A/run1_TIM.txt/kept.txt"); }, "3|Error: "},
    };
    for (const Case& c : cases) {
        QFile::remove(gsLogPath + "ErrorLog.txt");
        for (int j = 0; j < 4; ++j) {
            // The third case leaves a plain file where the store folder was; removeRecursively
            // does not delete a file, so it is removed first.
            QFile::remove(store[j]);
            QDir(store[j]).removeRecursively();
            QDir().mkpath(store[j]);
            gsRemoteStore[j] = store[j];
        }
        c.breakStore(store[c.failing]);
        WriteRemoteDataFile(source);
        for (int j = 0; j < 4; ++j) {
            if (j == c.failing) continue;
            EXPECT_EQ(CopyIn(j), kData) << c.name << " store " << j + 1;
        }
        const QStringList failures = LoggedFailures();
        // Exactly one log line per case: the failure is reported once and the healthy stores add
        // none.
        ASSERT_EQ(failures.size(), 1) << c.name;
        EXPECT_TRUE(failures[0].startsWith(c.logged)) << c.name << ": " << failures[0].toStdString();
        EXPECT_EQ(ReadBytes(source), kData) << c.name;
    }
    // What the failing store already held stays as it was.
    EXPECT_TRUE(QFile::exists(store[3] + "/Sample A/run1_TIM.txt/kept.txt"));
}

TEST_F(RemoteStoresTest, AStoreThatRefusesTheWriteKeepsItsEarlierCopy) {
    // What a read-only share does to the copy: the new file cannot take the old one's place.
    for (int j = 0; j < 4; ++j) gsRemoteStore[j] = store[j];
    WriteBytes(store[3] + "/Sample A/run1_TIM.txt", "earlier copy");
    // The first three renames succeed and the fourth, store 4's, fails, so the new copy never
    // takes the place of the one already there.
    TextFile::SetFailRenameAfterForTests(3);
    WriteRemoteDataFile(source);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(CopyIn(j), kData) << "store " << j + 1;
    EXPECT_EQ(CopyIn(3), "earlier copy");
    // Listing hidden files too shows that no partial or temporary file is left beside the kept
    // copy.
    EXPECT_EQ(QDir(store[3] + "/Sample A").entryList(QDir::Files | QDir::Hidden),
              QStringList{"run1_TIM.txt"});
    ASSERT_EQ(LoggedFailures().size(), 1);
    EXPECT_TRUE(LoggedFailures()[0].startsWith("3|Error: "));
    EXPECT_EQ(ReadBytes(source), kData);
}

TEST_F(RemoteStoresTest, OnlyTheFirstLevelFolderIsMadeInAStore) {
    gsRemoteStore = {store[0], store[1], "", ""};
    QDir().mkpath(store[1] + "/Sample A/Deep");
    const QString deep = root.file("Data/Sample A/Deep/chart.jpg");
    WriteBytes(deep, "jpeg");
    WriteRemoteDataFile(deep);
    // Store 1 lacks Sample A/Deep. Its Sample A level is created but not the deeper folder, so the
    // copy fails and is logged. Store 2 already has the folder and gets the file.
    EXPECT_EQ(CopyIn(0, "Sample A/Deep/chart.jpg"), QByteArray());
    EXPECT_TRUE(QDir(store[0] + "/Sample A").exists());
    EXPECT_EQ(CopyIn(1, "Sample A/Deep/chart.jpg"), "jpeg");
    ASSERT_EQ(LoggedFailures().size(), 1);
    EXPECT_TRUE(LoggedFailures()[0].startsWith("|Error: "));

    // A file straight in the data root goes straight into each store.
    const QString top = root.file("Data/summary.csv");
    WriteBytes(top, "row");
    WriteRemoteDataFile(top);
    EXPECT_EQ(CopyIn(0, "summary.csv"), "row");
    EXPECT_EQ(CopyIn(1, "summary.csv"), "row");
}

TEST_F(RemoteStoresTest, AStoreWithoutFinalSlashGetsOneInMemoryOnly) {
    gsRemoteStore = {store[0], store[1] + "/", "", ""};
    WriteRemoteDataFile(source);
    // The trailing slash is added on read; store 2 already had one and gets no second.
    EXPECT_EQ(GetRemoteStore(0), store[0] + "/");
    EXPECT_EQ(GetRemoteStore(1), store[1] + "/");
    EXPECT_EQ(CopyIn(0), kData);
    // Index 4 is past the four rows and reads empty. Setting index -1 passes without effect on the
    // test, while a valid index stores the text as given, with no slash added.
    EXPECT_EQ(GetRemoteStore(4), "");
    SetRemoteStore(-1, "x");
    SetRemoteStore(2, "/srv/c");
    EXPECT_EQ(gsRemoteStore[2], "/srv/c");
}

TEST_F(RemoteStoresTest, AFileOutsideTheDataRootIsNeverCopied) {
    gsRemoteStore = {store[0], "", "", ""};
    WriteBytes(root.file("outside.txt"), "secret");
    for (const QString& path :
         {root.file("outside.txt"), root.file("Data/../outside.txt"), root.file("Data")}) {
        WriteRemoteDataFile(path);
        EXPECT_EQ(QDir(store[0]).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
            << path.toStdString();
        EXPECT_FALSE(QFile::exists(stores.path() + "/outside.txt")) << path.toStdString();
    }
    // Each refused path still writes one log line.
    EXPECT_EQ(LoggedFailures().size(), 3);
}

}  // namespace
