// The program's own temporary files that a rewrite cut short leaves behind are removed at
// start; nothing else is, however alike its name.
#include "core/leftover_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/folders.h"
#include "core/globals.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

namespace {

enum class Kind { File, LinkToFile, DanglingLink, Folder, Fifo, InLinkedFolder };

struct Entry {
    const char* path;  // below the data root
    Kind kind;
    bool removed;
};

const Entry kEntries[] = {
    // The temporary files of the rewrites: QSaveFile's "<name>.XXXXXX" (letters) and
    // mkstemp's (letters and digits), nearly always of mixed case.
    {"Orvalis.ini.AbCdEf", Kind::File, true},
    {"Orvalis.ini.a1B2c3", Kind::File, true},
    {"VEVUravized.dat.Xy12Zq", Kind::File, true},
    {"vevuravized.DAT.qwErty", Kind::File, true},  // the parameter file is found without regard to case
    {"VEVUraVized.dat.QwErTy", Kind::File, true},  // the older program's spelling
    {"VEVUravized1001.bak.Zz9Yy8", Kind::File, true},
    {"VEVUravized.bak.aaaAaa", Kind::File, true},  // the backup of serial number 0
    {"Psykra/Psykra_Offsets.ini.k3J9x0", Kind::File, true},
    {"LogFiles/HobbsMeter 1001.dat.AbCdEf", Kind::File, true},
    {"Calib-1001/PressRegCal.txt.AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis_Version.htm.AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis214.zip.AbCdEf", Kind::File, true},
    {"LiveUpdate/Orvalis214.zip.sig.AbCdEf", Kind::File, true},
    {"RuderOz/RuderOz_12142026.zip.AbCdEf", Kind::File, true},
    // Names that are not those of the program's temporary files.
    {"Orvalis.ini", Kind::File, false},
    {"Orvalis.ini.bak", Kind::File, false},
    {"Orvalis.ini.backup1", Kind::File, false},
    // An operator's copy whose suffix has six letters or digits, but of one case or a
    // capitalised word: a rewrite's random suffix is mixed case.
    {"Orvalis.ini.backup", Kind::File, false},
    {"Orvalis.ini.BACKUP", Kind::File, false},
    {"Orvalis.ini.Backup", Kind::File, false},
    {"Orvalis.ini.before", Kind::File, false},
    {"VEVUravized.dat.201224", Kind::File, false},
    {"VEVUravized.dat.Old123", Kind::File, false},
    {"Psykra/Psykra_Offsets.ini.abc123", Kind::File, false},
    {"Orvalis.ini.abc12", Kind::File, false},
    {"Orvalis.ini.abc-12", Kind::File, false},
    {"Orvalis.ini.abc123.txt", Kind::File, false},
    {"ORVALIS.INI.abcdef", Kind::File, false},  // the settings file has one spelling
    {"xOrvalis.ini.abc123", Kind::File, false},
    {".Orvalis.ini.abc123", Kind::File, false},
    {"notes.txt.abc123", Kind::File, false},
    {"VEVUravized.dat.old.abc123", Kind::File, false},
    {"VEVUravized12a.bak.abc123", Kind::File, false},
    {"LogFiles/TestLog.txt.AbCdEf", Kind::File, false},  // appended to, never rewritten
    {"Data/Orvalis.ini.AbCdEf", Kind::File, false},      // another folder's
    {"Psykra/Orvalis.ini.AbCdEf", Kind::File, false},
    {"Data/Tests/VEVUravized.dat.AbCdEf", Kind::File, false},
    // Entries of a matching name that are no regular file of the root's own folders.
    {"Orvalis.ini.LinkTo", Kind::LinkToFile, false},
    {"Orvalis.ini.DangLe", Kind::DanglingLink, false},
    {"VEVUravized.dat.FoLder", Kind::Folder, false},
    {"Orvalis.ini.FiFo12", Kind::Fifo, false},
    {"Calib-2002/PressRegCal.txt.AbCdEf", Kind::InLinkedFolder, false},  // the folder is a link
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
    std::vector<Entry> made;
    QStringList expected;
    for (const Entry& e : kEntries) {
        if (!Make(e)) continue;
        made.push_back(e);
        if (e.removed) expected << e.path;
    }

    QStringList removed = modFileUtils::RemoveLeftoverTempFiles(gsCommonDataPath);

    for (const Entry& e : made) {
        SCOPED_TRACE(e.path);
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

}  // namespace
