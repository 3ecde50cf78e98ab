// The program's own temporary files that a rewrite cut short leaves behind are removed at
// start; nothing else is, however alike its name.
#include "core/leftover_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/folders.h"
#include "core/globals.h"
#include "platform/replacing_file.h"
#include "tests/support/operator_copies.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

enum class Kind { File, LinkToFile, DanglingLink, Folder, Fifo, InLinkedFolder };

struct Entry {
    QString path;  // below the data root
    Kind kind;
    bool removed;
};

const Entry kEntries[] = {
    // The temporary files of the program's rewrites, beside each file it rewrites whole.
    {"Orvalis.ini.orvalis-partial-AbCdEf", Kind::File, true},
    {"Orvalis.ini.orvalis-partial-abcdef", Kind::File, true},
    {"VEVUravized.dat.orvalis-partial-Xy12Zq", Kind::File, true},
    {"vevuravized.DAT.orvalis-partial-qwErty", Kind::File, true},  // found without regard to case
    {"VEVUraVized.dat.orvalis-partial-QWERTY", Kind::File, true},  // the older program's spelling
    {"VEVUravized1001.bak.orvalis-partial-Zz9Yy8", Kind::File, true},
    {"VEVUravized.bak.orvalis-partial-123456", Kind::File, true},  // the backup of serial number 0
    {"Psykra/Psykra_Offsets.ini.orvalis-partial-k3J9x0", Kind::File, true},
    {"LogFiles/HobbsMeter 1001.dat.orvalis-partial-AbCdEf", Kind::File, true},
    {"Calib-1001/PressRegCal.txt.orvalis-partial-AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis_Version.htm.orvalis-partial-AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis214.zip.orvalis-partial-AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis214.zip.sig.orvalis-partial-AbCdEf", Kind::File, true},
    {"RuderOz/RuderOz_12142026.zip.orvalis-partial-AbCdEf", Kind::File, true},
    // A baseline and its check file under their partial name, a rewrite of it under way too.
    {"Data/ZOV Baseline1001/Base1_ZEVOD.txt.orvalis-partial-AbCdEf", Kind::File, true},
    {"Data/ZOV Baseline1001/Base1_CHK.txt.orvalis-partial-AbCdEf", Kind::File, true},
    {"Data/ZOV Baseline1001/Base1_ZEVOD.txt.orvalis-partial-AbCdEf.orvalis-partial-Xy12Zq", Kind::File, true},
    {"Data/ZOV Baseline/Base1_ZEVOD.txt.orvalis-partial-AbCdEf", Kind::File, true},  // serial number 0
    // Names that are not those of the program's temporary files.
    {"Orvalis.ini", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-AbCdE", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-AbCdEfG", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-AbC-Ef", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-AbCdEf.txt", Kind::File, false},
    {"Orvalis.ini.Orvalis-Partial-AbCdEf", Kind::File, false},
    {"Orvalis.ini.orvalis-partial-AbCdEf.orvalis-partial-AbCdEf", Kind::File, false},
    {"ORVALIS.INI.orvalis-partial-AbCdEf", Kind::File, false},  // the settings file has one spelling
    {"xOrvalis.ini.orvalis-partial-AbCdEf", Kind::File, false},
    {".Orvalis.ini.orvalis-partial-AbCdEf", Kind::File, false},
    {"notes.txt.orvalis-partial-AbCdEf", Kind::File, false},
    {"VEVUravized.dat.old.orvalis-partial-AbCdEf", Kind::File, false},
    {"VEVUravized12a.bak.orvalis-partial-AbCdEf", Kind::File, false},
    {"LogFiles/TestLog.txt.orvalis-partial-AbCdEf", Kind::File, false},  // appended to, never rewritten
    {"Data/Orvalis.ini.orvalis-partial-AbCdEf", Kind::File, false},      // another folder's
    {"Psykra/Orvalis.ini.orvalis-partial-AbCdEf", Kind::File, false},
    {"Data/Tests/VEVUravized.dat.orvalis-partial-AbCdEf", Kind::File, false},
    {"Data/ZOV Baseline1001/Base1_ZEVOD.txt", Kind::File, false},  // a whole baseline
    {"Data/ZOV Baseline1001/Base1_CHK.txt", Kind::File, false},
    {"Data/ZOV Baseline1001/Base1_ZEVOD.txt.MyCopy", Kind::File, false},
    {"Data/ZOV Baseline1001/SurfaceEvalTests.dat.orvalis-partial-AbCdEf", Kind::File, false},
    {"Data/ZOV Baseline1001/Base1_TIM.txt.orvalis-partial-AbCdEf", Kind::File, false},
    {"Data/Tests/Base1_ZEVOD.txt.orvalis-partial-AbCdEf", Kind::File, false},  // a data folder
    {"Data/ZOV Baseline1001/Old/Base1_ZEVOD.txt.orvalis-partial-AbCdEf", Kind::File, false},
    // Entries of a matching name that are no regular file of the root's own folders.
    {"Orvalis.ini.orvalis-partial-LinkTo", Kind::LinkToFile, false},
    {"Orvalis.ini.orvalis-partial-DangLe", Kind::DanglingLink, false},
    {"VEVUravized.dat.orvalis-partial-FoLder", Kind::Folder, false},
    {"Orvalis.ini.orvalis-partial-FiFo12", Kind::Fifo, false},
    {"Calib-2002/PressRegCal.txt.orvalis-partial-AbCdEf", Kind::InLinkedFolder, false},  // a link
};

class LeftoverFiles : public ::testing::Test {
  protected:
    void SetUp() override { modFileUtils::SetFolderPaths(); }

    // The entry as the case names it; false when it cannot be made here.
    bool Make(const Entry& e) {
        const QString path = root_.file(e.path);
        switch (e.kind) {
            case Kind::File:
                WriteBytes(path, "[General]\r\n");
                return true;
            case Kind::LinkToFile:
                return MakeSpecial(path, Special::LinkToFile);
            case Kind::DanglingLink:
                return MakeSpecial(path, Special::DanglingLink);
            case Kind::Folder:
                return MakeSpecial(path, Special::Folder);
            case Kind::Fifo:
                return MakeSpecial(path, Special::Fifo);
            case Kind::InLinkedFolder: {
                const QFileInfo info(path);
                WriteBytes(elsewhere_.filePath(info.fileName()), "[General]\r\n");
                return QFile::link(elsewhere_.path(), info.path());
            }
        }
        return false;
    }
    // The entry is still there as it was made.
    bool Stays(const Entry& e) const {
        const QFileInfo info(root_.file(e.path));
        switch (e.kind) {
            case Kind::File:
                return info.isFile() && !info.isSymLink();
            case Kind::LinkToFile:
                return info.isSymLink() && QFileInfo::exists(LinkTarget(info.filePath()));
            case Kind::DanglingLink:
                return info.isSymLink();
            case Kind::Folder:
                return info.isDir() && !info.isSymLink();
            case Kind::Fifo:
                return info.exists() && !info.isFile() && !info.isDir();
            case Kind::InLinkedFolder:
                return QFileInfo::exists(elsewhere_.filePath(info.fileName()));
        }
        return false;
    }

    TempDataRoot root_;
    QTemporaryDir elsewhere_;
};

TEST_F(LeftoverFiles, OnlyTheProgramsOwnTemporaryFilesAreRemoved) {
    std::vector<Entry> entries(std::begin(kEntries), std::end(kEntries));
    for (const QString& copy : OperatorCopies::kCopies) entries.push_back({copy, Kind::File, false});
    std::vector<Entry> made;
    QStringList expected;
    for (const Entry& e : entries) {
        if (!Make(e)) continue;
        made.push_back(e);
        if (e.removed) expected << e.path;
    }

    QStringList removed = modFileUtils::RemoveLeftoverTempFiles(gsCommonDataPath);

    for (const Entry& e : made) {
        SCOPED_TRACE(e.path.toStdString());
        if (e.removed)
            EXPECT_FALSE(QFileInfo(root_.file(e.path)).exists() || QFileInfo(root_.file(e.path)).isSymLink());
        else
            EXPECT_TRUE(Stays(e));
    }
    removed.sort();
    expected.sort();
    EXPECT_EQ(removed, expected);
    // Each removal is noted in the error log.
    const QString log = QString::fromLatin1(ReadBytes(gsLogPath + "ErrorLog.txt"));
    for (const QString& path : expected) EXPECT_TRUE(log.contains(path)) << path.toStdString();
}

// What a rewrite cut short by the program's end leaves is found by the next start.
TEST_F(LeftoverFiles, TheTemporaryFileOfARewriteUnderWayIsALeftover) {
    const QString path = root_.file("Orvalis.ini");
    WriteBytes(path, "[General]\r\n");
    ReplacingFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("[Gen"), 4);
    ASSERT_TRUE(file.flush());

    const QStringList removed = modFileUtils::RemoveLeftoverTempFiles(gsCommonDataPath);

    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed.at(0).startsWith("Orvalis.ini.")) << removed.at(0).toStdString();
    EXPECT_EQ(ReadBytes(path), "[General]\r\n");
}

}  // namespace
