// Folder globals, data-file and folder name checks (paths never leave the data
// root), the file helpers and the start-up moves of the stock files.
#include "core/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "platform/errors.h"
#include "tests/support/fakes.h"
#include "tests/support/special_files.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// The warning shown whenever a name is refused for its characters or its length.
const QString kIllegalNameMsg = "ERROR: File or folder name contains all illegal characters.";

class FoldersTest : public ::testing::Test {
  protected:
    // gsBaseLineInUse is a global, so it is cleared so that BaselineNameFromTheListIsAPlainName
    // starts from an empty value.
    void SetUp() override {
        gsBaseLineInUse.clear();
        SetFolderPaths();
    }
    // Has no trailing "/", unlike gsDataFolder.
    QString DataRoot() const { return root.file("Data"); }
    void Touch(const QString& relative, const QByteArray& bytes = "x") {
        WriteBytes(root.file(relative), bytes);
    }

    TempDataRoot root;
    FakeMainWindow window;
};

// Every folder global ends in "/". SetFolderPaths only computes the paths and creates no folder.
TEST_F(FoldersTest, FolderGlobalsLieBelowTheDataRootAndProgramFolder) {
    EXPECT_EQ(gsCommonDataPath, root.root() + "/");
    EXPECT_EQ(gsDataFolder, root.root() + "/Data/");
    EXPECT_EQ(gsLogPath, root.root() + "/LogFiles/");
    EXPECT_EQ(gsAppPath, root.appDir() + "/");
    EXPECT_EQ(gsHelpFile, root.appDir() + "/help/Orvalis.html");
    EXPECT_FALSE(QFileInfo::exists(gsDataFolder));  // nothing is created here
}

// FAIL is reached only if SetFolderPaths returns instead of throwing for a data root that does not
// exist.
TEST_F(FoldersTest, MissingDataRootRaises513) {
    qputenv("ORVALIS_DATA_ROOT", (root.root() + "/absent").toUtf8());
    try {
        SetFolderPaths();
        FAIL() << "no error";
    } catch (const OrvalisError& e) {
        EXPECT_EQ(e.Number(), 513);
        EXPECT_EQ(e.Description(), "The folder path could not be detected");
    }
}

struct NameCase {
    QString entered;
    QString name;     // the name kept; empty when refused
    QString message;  // the warning shown; empty for none
};

// The ending from the first "." on is cut and the "_TIM" and "_ZEVOD" markers are dropped. So
// "x/../y" keeps "x/", which becomes "x". Length counts UTF-8 bytes plus the 8 of "_TIM.txt": 247
// "a" give 255 and pass, 248 fail. For "é" (2 bytes each), 123×2+1 = 247 passes, while 124×2 = 248
// fails.
TEST_F(FoldersTest, DataFileNames) {
    const NameCase cases[] = {
        {"abc.txt", "abc", ""},
        {"abc_TIM.txt", "abc", ""},
        {"run_ZEVOD", "run", ""},
        {"run_tim", "run_tim", ""},  // the markers are matched in exact case
        {"my run 1", "my run 1", ""},
        {"  padded  ", "padded", ""},
        {"a?b", "ab", ""},
        {"a/b", "ab", ""},
        {"a\\b", "ab", ""},
        {"x/../y", "x", ""},
        {QString("a\tb\nc") + QChar(0x7F), "abc", ""},
        {QString("ok") + QChar(0x1B) + "[2J", "ok2J", ""},
        {".x", "", "Bad file name: .x"},
        {"../x", "", "Bad file name: ../x"},
        {"_TIMx", "", "Bad file name: _TIMx"},
        {"_TIM", "", "Bad file name: _TIM"},
        {"_ZEVOD1", "", "Bad file name: _ZEVOD1"},
        {" .x", "", "Bad file name:  .x"},
        {"  ", "", "Empty data file"},
        {"#!", "", kIllegalNameMsg},
        {QString(QChar(0x01)), "", kIllegalNameMsg},
        // The file system takes names of 255 bytes (UTF-8), the ending included.
        {QString(247, 'a'), QString(247, 'a'), ""},
        {QString(248, 'a'), "", kIllegalNameMsg},
        {QString(123, QChar(0xE9)) + "a", QString(123, QChar(0xE9)) + "a", ""},
        {QString(124, QChar(0xE9)), "", kIllegalNameMsg},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        ScriptedPrompt prompt;
        // A message box is scripted only for cases that expect a warning, answered with vbOK.
        if (!c.message.isEmpty()) prompt.ExpectMsgBox(c.message, Vb::vbOK);
        gsDataFileName = c.entered;
        // Cleared first, so a refused name visibly leaves the path empty.
        gsDataFilePath.clear();
        const bool ok = okDataFileName();
        EXPECT_EQ(ok, !c.name.isEmpty());
        if (ok) {
            EXPECT_EQ(gsDataFileName, c.name);
            EXPECT_EQ(gsDataFilePath, gsDataFolder + c.name + "_TIM.txt");
            EXPECT_TRUE(PathInside(gsDataFilePath, DataRootFolder()));
        } else {
            EXPECT_TRUE(gsDataFilePath.isEmpty());
            ASSERT_EQ(prompt.Seen().size(), 1u);
            EXPECT_EQ(prompt.Seen()[0].text, c.message);
            // Masking with kIconMask compares only the icon and ignores the button bits.
            EXPECT_EQ(prompt.Seen()[0].style & Vb::kIconMask, Vb::vbExclamation);
        }
    }
}

// Each of the 29 characters appears twice and is removed. The space, "-" and "_" are kept.
TEST_F(FoldersTest, EveryIllegalCharacterIsRemoved) {
    const QString illegal = QStringLiteral("!@#$%^&*()+|~;:<>,.{}[]?/='\"\\");
    ASSERT_EQ(illegal.size(), 29);
    for (QChar c : illegal) {
        SCOPED_TRACE(QString(c).toStdString());
        QString name = QString("a ") + c + c + "-b_";
        EXPECT_TRUE(StripIllegalChars(name));
        EXPECT_EQ(name, "a -b_");
    }
}

// When every character is illegal, the last one, "!", is kept and the call returns false with the
// warning. A name of blanks trims to empty and passes with no warning.
TEST_F(FoldersTest, AllIllegalNameKeepsItsLastCharacterAndWarns) {
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox(kIllegalNameMsg, Vb::vbOK, Vb::vbExclamation, "Illegal Name");
    QString name = " #! ";
    EXPECT_FALSE(StripIllegalChars(name));
    EXPECT_EQ(name, "!");
    QString blank = "   ";
    EXPECT_TRUE(StripIllegalChars(blank));  // an all-blank name passes as empty
    EXPECT_EQ(blank, "");
}

// A data folder with ".." reaching outside the data root refuses even a good name, and the path
// stays empty.
TEST_F(FoldersTest, DataFilePathMustStayInsideTheDataRoot) {
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox(kIllegalNameMsg, Vb::vbOK, Vb::vbExclamation, "Illegal Name");
    gsDataFolder = gsCommonDataPath + "Data/../../elsewhere/";
    gsDataFileName = "abc";
    EXPECT_FALSE(okDataFileName());
    EXPECT_TRUE(gsDataFilePath.isEmpty());
}

// A baseline test swaps the ending for "_ZEVOD.txt" and still cuts ".txt" from "base.txt". A
// surface test ignores the name and uses the fixed SurfaceEvalTests file, with ".dat" when
// SurfaceEvalFilePath is passed true.
TEST_F(FoldersTest, BaselineAndSurfaceTestsUseTheBaselineFolder) {
    SysParams[kSp_SerialNumber] = 1234.0;
    const QString folder = DataRoot() + "/ZOV Baseline1234";
    gbBaseLineTest = true;
    gsDataFileName = "base.txt";
    EXPECT_EQ(DataFileSuffix(), "_ZEVOD.txt");
    EXPECT_TRUE(okDataFileName());
    EXPECT_EQ(gsDataFilePath, folder + "/base_ZEVOD.txt");
    gbBaseLineTest = false;
    gbSurfaceTest = true;
    gsDataFileName = "surf";
    EXPECT_TRUE(okDataFileName());
    EXPECT_EQ(gsDataFilePath, folder + "/SurfaceEvalTests.txt");
    EXPECT_EQ(SurfaceEvalFilePath(true), folder + "/SurfaceEvalTests.dat");
}

// "_ZEVOD.txt" is 10 characters, so 245 + 10 = 255 passes while 246 gives 256 and is refused. A
// refused name leaves an empty path, whose file name has size 0.
TEST_F(FoldersTest, BaselineNamesLeaveRoomForTheirLongerEnding) {
    gbBaseLineTest = true;
    for (const int length : {245, 246}) {
        SCOPED_TRACE(length);
        ScriptedPrompt prompt;
        if (length > 245) prompt.ExpectMsgBox(kIllegalNameMsg, Vb::vbOK, Vb::vbExclamation, "Illegal Name");
        gsDataFileName = QString(length, 'b');
        gsDataFilePath.clear();
        EXPECT_EQ(okDataFileName(), length == 245);
        EXPECT_EQ(QFileInfo(gsDataFilePath).fileName().size(), length == 245 ? 255 : 0);
    }
}

// Checking the name of an existing baseline deletes neither its "_ZEVOD" nor its "_CHK" file.
TEST_F(FoldersTest, ANewBaselineTestKeepsTheOldBaselineUntilItSaves) {
    SysParams[kSp_SerialNumber] = 7.0;
    Touch("Data/ZOV Baseline7/old_ZEVOD.txt");
    Touch("Data/ZOV Baseline7/old_CHK.txt");
    gbBaseLineTest = true;
    gsDataFileName = "old";
    EXPECT_TRUE(okDataFileName());
    EXPECT_TRUE(QFileInfo::exists(root.file("Data/ZOV Baseline7/old_ZEVOD.txt")));
    EXPECT_TRUE(QFileInfo::exists(root.file("Data/ZOV Baseline7/old_CHK.txt")));
}

// With serial number 0 the baseline folder has no number and the calibration folder is named
// "Calib-".
TEST_F(FoldersTest, SerialZeroNamesFoldersWithoutANumber) {
    SysParams[kSp_SerialNumber] = 0.0;
    EXPECT_EQ(BaselineFolder(), DataRoot() + "/ZOV Baseline");
    CopyCalibrationFiles();
    EXPECT_TRUE(QFileInfo(root.file("Calib-")).isDir());
}

TEST_F(FoldersTest, BaselineNameFromTheListIsAPlainName) {
    struct Case {
        QString listed;
        QString name;
    };
    // Slashes are stripped, so "../../evil" becomes ".evil" and ".." becomes empty. Each result is
    // also stored in gsBaseLineInUse, and the path stays inside BaselineFolder.
    const Case cases[] = {{"Std 1", "Std 1"}, {"../../evil", ".evil"}, {"a/b", "ab"}, {"..", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed.toStdString());
        window.controls.ListClear(MainCtl::BaseLineCombo);
        window.controls.SetListIndex(MainCtl::BaseLineCombo,
                                     window.controls.ListAddItem(MainCtl::BaseLineCombo, c.listed));
        QString name;
        const QString path = BaselineFilePath(name);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(gsBaseLineInUse, c.name);
        EXPECT_EQ(path, BaselineFolder() + "/" + c.name + "_ZEVOD.txt");
        EXPECT_TRUE(PathInside(path, BaselineFolder()));
    }
    // A non-empty name passed in is used in place of the list entry, so "*" gives a pattern for
    // every baseline file.
    QString all = "*";
    EXPECT_EQ(BaselineFilePath(all), BaselineFolder() + "/*_ZEVOD.txt");
}

struct FolderCase {
    QString listed;  // the main window's data-folder text
    QString path;    // the folder asked for, relative to the data root
    bool ok;
    QString message;
};

TEST_F(FoldersTest, DataFolders) {
    // A plain file named "blocked" stands where the last case asks for a folder.
    Touch("Data/blocked");  // a file where a folder is asked for
    // The repeated "Run 1" passes again now that the folder exists. An empty entry gives the data
    // root itself. "../x" is refused for its entry even though its path stays inside the root.
    const FolderCase cases[] = {
        {"Run 1", "Data/Run 1/", true, ""},
        {"Run 1", "Data/Run 1/", true, ""},  // exists now
        {"", "Data/", true, ""},
        {"../x", "Data/x/", false, kIllegalNameMsg},  // the entry itself is refused
        {"x", "Data/../x/", false, kIllegalNameMsg},  // the path leaves the data root
        {"??", "Data/q/", false, kIllegalNameMsg},
        {"blocked", "Data/blocked/", false, "Could not create data directory: "},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.listed.toStdString() + " -> " + c.path.toStdString());
        ScriptedPrompt prompt;
        if (!c.message.isEmpty()) prompt.ExpectMsgBox(c.message, Vb::vbOK);
        window.controls.SetText(MainCtl::DataFolderCombo, c.listed);
        const QString path = root.file(c.path);
        EXPECT_EQ(okDataDirectory(path), c.ok);
        EXPECT_EQ(QFileInfo(path).isDir(), c.ok);
        // okDataDirectory never rewrites the combo's text, even on refusal.
        EXPECT_EQ(window.Text(MainCtl::DataFolderCombo), c.listed);  // the entry is not changed here
    }
    // The refused path outside the data root created nothing there.
    EXPECT_FALSE(QFileInfo::exists(root.file("x")));
}

// The full message includes the path asked for and carries the title "Folder Creation Error".
TEST_F(FoldersTest, FolderCreationFailureNamesThePath) {
    Touch("Data/blocked");
    ScriptedPrompt prompt;
    const QString path = root.file("Data/blocked/");
    prompt.ExpectMsgBox("Could not create data directory: " + path, Vb::vbOK, Vb::vbExclamation,
                        "Folder Creation Error");
    window.controls.SetText(MainCtl::DataFolderCombo, "blocked");
    EXPECT_FALSE(okDataDirectory(path));
}

// Only the path text is compared: ".." inside the path is resolved first. A sibling such as
// "Data2" does not count as inside, though it shares the prefix.
TEST_F(FoldersTest, PathInsideIsLexicalAndStrict) {
    const QString r = DataRootFolder();
    EXPECT_TRUE(PathInside(r, r));
    EXPECT_TRUE(PathInside(r + "/a/b.txt", r));
    EXPECT_TRUE(PathInside(r + "/a/../b", r));
    EXPECT_FALSE(PathInside(r + "/../b", r));
    EXPECT_FALSE(PathInside(r + "2/b", r));  // a sibling sharing the prefix
    EXPECT_FALSE(PathInside("", r));
}

TEST_F(FoldersTest, IsFileAndFileSize) {
    Touch("LogFiles/five.txt", "12345");
    Touch("LogFiles/.hidden");
    Touch("Cal_3.txt");
    struct Case {
        QString path;
        bool isFile;
        qint64 size;
    };
    // A hidden file is not reported as a file but still has its size of 1. "cal_*.TXT" matches
    // Cal_3.txt with case ignored, so IsFile is true, yet FileSize of the pattern is 0. A folder,
    // an absent file and an empty path give false and 0.
    const Case cases[] = {
        {"", false, 0},
        {root.file("LogFiles/five.txt"), true, 5},
        {root.file("LogFiles"), false, 0},
        {root.file("LogFiles/.hidden"), false, 1},
        {root.file("LogFiles/absent.txt"), false, 0},
        {root.file("cal_*.TXT"), true, 0},
        {root.file("Press*.txt"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(IsFile(c.path), c.isFile);
        EXPECT_EQ(FileSize(c.path), c.size);
    }
}

// The stock files are moved into the serial's baseline folder and "Calib-42", with their contents
// kept. The new baseline replaces the older copy, and Other.txt is not touched.
TEST_F(FoldersTest, StockFilesMoveOnceAndReplaceOlderCopies) {
    SysParams[kSp_SerialNumber] = 42.0;
    Touch("StockBaseline_ZEVOD.txt", "new baseline");
    Touch("StockBaseline_CHK.txt", "check");
    Touch("SurfaceEvalTests.txt", "surf");
    Touch("SurfaceEvalTests.dat", "surf data");
    Touch("Cal_1.txt", "cal 1");
    Touch("cal_2.txt", "cal 2");
    Touch("PressRegCal.txt", "press");
    Touch("Other.txt", "stays");
    Touch("Data/ZOV Baseline42/StockBaseline_ZEVOD.txt", "old baseline");

    CopyBaseLineFile();
    CopySurfaceEvalFiles();
    CopyCalibrationFiles();

    const QString base = "Data/ZOV Baseline42/";
    const struct {
        QString target;
        QByteArray bytes;
    } moved[] = {{base + "StockBaseline_ZEVOD.txt", "new baseline"},
                 {base + "StockBaseline_CHK.txt", "check"},
                 {base + "SurfaceEvalTests.txt", "surf"},
                 {base + "SurfaceEvalTests.dat", "surf data"},
                 {"Calib-42/Cal_1.txt", "cal 1"},
                 {"Calib-42/cal_2.txt", "cal 2"},
                 {"Calib-42/PressRegCal.txt", "press"}};
    // Each source must be gone from the data root after the move.
    for (const auto& m : moved) {
        SCOPED_TRACE(m.target.toStdString());
        EXPECT_EQ(ReadBytes(root.file(m.target)), m.bytes);
        EXPECT_FALSE(QFileInfo::exists(root.file(QFileInfo(m.target).fileName())));
    }
    EXPECT_TRUE(QFileInfo::exists(root.file("Other.txt")));

    // A second start finds nothing to move; only a deleted calibration folder comes back.
    QDir(root.file("Calib-42")).removeRecursively();
    // After everything has been moved, a second run only recreates the deleted calibration folder,
    // empty, and leaves the moved baseline as it is.
    CopyBaseLineFile();
    CopySurfaceEvalFiles();
    CopyCalibrationFiles();
    EXPECT_TRUE(QDir(root.file("Calib-42")).isEmpty());
    EXPECT_EQ(ReadBytes(root.file(base + "StockBaseline_ZEVOD.txt")), "new baseline");
}

TEST_F(FoldersTest, AStockFileThatCannotBeMovedEndsTheProgramAndStays) {
    Touch("StockBaseline_ZEVOD.txt", "stock");
    // A file named "Data" blocks the baseline folder, so the move fails.
    Touch("Data", "a file where the data root should be");
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("Error in CopyBaseLineFile: ", Vb::vbOK, Vb::vbOKOnly, "");
    EndRecorder end;
    EXPECT_THROW(CopyBaseLineFile(), ProgramEnded);
    EXPECT_EQ(end.calls, 1);
    // The failed move leaves the stock file where it was, with its content.
    EXPECT_EQ(ReadBytes(root.file("StockBaseline_ZEVOD.txt")), "stock");
}

// The test puts each special kind of entry where the baseline goes, skipping any kind that cannot
// be made here. Each time the move ends the program, leaves that entry unchanged and keeps the
// stock file.
TEST_F(FoldersTest, AStockFileNeverReplacesWhatIsNoRegularFile) {
    SysParams[kSp_SerialNumber] = 42.0;
    for (const SpecialCase& c : kSpecials) {
        SCOPED_TRACE(c.name);
        const QString target = root.file("Data/ZOV Baseline42/StockBaseline_ZEVOD.txt");
        // Clears the previous kind's entry so each kind is made on a fresh path.
        QDir(root.file("Data")).removeRecursively();
        if (!MakeSpecial(target, c.kind)) continue;
        const std::string before = EntryType(target);
        Touch("StockBaseline_ZEVOD.txt", "stock");
        ScriptedPrompt prompt;
        prompt.ExpectMsgBox("Error in CopyBaseLineFile: ", Vb::vbOK, Vb::vbOKOnly, "");
        EndRecorder end;
        EXPECT_THROW(CopyBaseLineFile(), ProgramEnded);
        ExpectUntouched(target, c, before);
        EXPECT_EQ(ReadBytes(root.file("StockBaseline_ZEVOD.txt")), "stock");
    }
}

}  // namespace
