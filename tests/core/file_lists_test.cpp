// The operator's file lists: what each list holds, which choice survives a refresh,
// and the data-file globals that follow the selection.
#include "core/file_lists.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "core/folders.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// The main window with a look at each item added to a list: the moment between the
// listing of a folder and the look at its next entry.
class ListWatchingWindow : public FakeMainWindow {
  public:
    // Empty by default, so nothing extra happens until a test sets it. Once set, it runs after
    // each item is added, with that item's text.
    std::function<void(const QString&)> onItemAdded;
    // Adds the item through the fake window first, so the item is already in the list when the
    // hook runs. It then returns the fake window's own index.
    int ListAddItem(MainCtl c, const QString& text, int itemData = 0) override {
        const int index = FakeMainWindow::ListAddItem(c, text, itemData);
        if (onItemAdded) onItemAdded(text);
        return index;
    }
};

class FileListsTest : public ::testing::Test {
  protected:
    // The serial number 1001 puts the baseline folder at "ZOV Baseline1001", the path that
    // kBaselines names.
    void SetUp() override {
        SetFolderPaths();
        SysParams[kSp_SerialNumber] = 1001.0;
    }
    // Writes the one byte "x" at the path below the temporary data root.
    void Touch(const QString& relative) { WriteBytes(root.file(relative), "x"); }
    // Makes the folder along with any missing parent folders.
    void Folder(const QString& relative) { QDir().mkpath(root.file(relative)); }
    // Reads every entry of the list in its shown order, so tests compare both content and order.
    QStringList Items(MainCtl c) const {
        QStringList items;
        for (int i = 0; i < window.ListCount(c); ++i) items << window.ListItem(c, i);
        return items;
    }
    static const QString kBaselines;

    TempDataRoot root;
    ListWatchingWindow window;
    FakeTestData testData;
};
// Relative to the data root and ending in "/", so file names can be appended directly.
const QString FileListsTest::kBaselines = QStringLiteral("Data/ZOV Baseline1001/");

// Expects a case-ignoring order ("alpha" before "Beta") and leaves out both baseline folders, the
// hidden folder and the loose file.
TEST_F(FileListsTest, DataFoldersLeaveOutTheBaselineFoldersAndKeepTheChoice) {
    Folder("Data/Beta");
    Folder("Data/alpha");
    Folder("Data/ZOV Baseline1001");
    Folder("Data/ZOV Baseline");
    Folder("Data/.hidden");
    Touch("Data/loose_TIM.txt");
    // Set before the refresh so the test can check that the chosen text survives it.
    window.SetText(MainCtl::DataFolderCombo, "Beta");
    RefreshDataFolderComboList(MainCtl::DataFolderCombo);
    EXPECT_EQ(Items(MainCtl::DataFolderCombo), (QStringList{"alpha", "Beta"}));
    EXPECT_EQ(window.Text(MainCtl::DataFolderCombo), "Beta");

    // A name not among the listed folders clears the combo's text instead of being kept.
    window.SetText(MainCtl::DataFolderCombo, "Gone");
    RefreshDataFolderComboList(MainCtl::DataFolderCombo);
    EXPECT_EQ(window.Text(MainCtl::DataFolderCombo), "");
}

// A folder whose attributes cannot be read (here: gone between the listing and its
// turn) is reported with its path and the number listed before it, and ends the list.
TEST_F(FileListsTest, AFolderWhoseAttributesCannotBeReadEndsTheFolderList) {
    Folder("Data/alpha");
    Folder("Data/beta");
    Folder("Data/gamma");
    // Removes "beta" just after "alpha" is added, so "beta" was listed but is gone by its turn.
    // The "i=1" in the report counts "alpha".
    window.onItemAdded = [this](const QString& item) {
        if (item == "alpha") QDir(root.file("Data/beta")).removeRecursively();
    };
    // gsCommonDataPath ends in "/", so the report shows the full path ending in "Data/beta".
    const QString report = "Error in RefreshDataFolderComboList: \rFFile=" + gsCommonDataPath +
                           "Data/beta    Check property-attributes of this folder.    i=1";
    ScriptedPrompt prompt;
    // The message box is answered with vbOK. It must carry the critical icon with only an OK
    // button and an empty title.
    prompt.ExpectMsgBox(report, Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, QString());
    RefreshDataFolderComboList(MainCtl::DataFolderCombo);
    ASSERT_TRUE(prompt.AllAnswered());
    ASSERT_FALSE(prompt.Seen().empty());
    EXPECT_EQ(prompt.Seen().back().text.toStdString(), report.toStdString());
    // "gamma" never appears because the error ends the list at "beta".
    EXPECT_EQ(Items(MainCtl::DataFolderCombo), QStringList{"alpha"});
}

// A file where the baseline folder belongs: the folder cannot be made, and the program
// ends after telling the operator.
TEST_F(FileListsTest, ABaselineFolderThatCannotBeMadeEndsTheProgram) {
    // chopped(1) drops the trailing "/", so a plain file takes the baseline folder's place.
    Touch(kBaselines.chopped(1));
    EndRecorder ended;
    ScriptedPrompt prompt;
    prompt.ExpectMsgBox("Could not create data directory: ");
    prompt.ExpectMsgBox("Error: Baseline folder cannot be found or created.\r\n", Vb::vbOK, Vb::vbExclamation,
                        "Baseline Folder");
    // The program's end shows up as a ProgramEnded throw, and EndRecorder counts the calls to it.
    EXPECT_THROW(RefreshBaselineComboList(false), ProgramEnded);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(ended.calls, 1);
    // "None" is already in the list when the failure ends the program.
    EXPECT_EQ(Items(MainCtl::BaseLineCombo), QStringList{"None"});
}

TEST_F(FileListsTest, BaselineListFollowsTheWantedNameAndChoosesNoneItself) {
    struct Case {
        const char* what;
        QStringList files;
        QString shown;  // the combo's text before
        QString remembered;
        bool useRemembered;
        QString text;  // the combo's text after
        QString baseLineFile;
    };
    // In "remembered over the choice" the combo shows "B" and the remembered name is "A". With
    // useRemembered true, both the text and gsBaseLineFile become "A". In "remembered name gone",
    // "C" is not listed, so the text falls to "None" while gsBaseLineFile keeps "C".
    const Case cases[] = {
        {"no baseline", {}, "", "C", false, "None", "C"},
        {"remembered name gone", {"A", "B"}, "", "C", false, "None", "C"},
        {"nothing remembered", {"A", "B"}, "", "", false, "None", ""},
        {"the operator's choice", {"A", "B"}, "A", "B", false, "A", "A"},
        {"remembered over the choice", {"A", "B"}, "B", "A", true, "A", "A"},
        {"None gives way to the remembered", {"A", "B"}, "None", "A", false, "A", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no baseline folder, so no case sees another case's files.
        QDir(root.file(kBaselines)).removeRecursively();
        // Only names ending in "_ZEVOD.txt" are listed, and without that ending. notes.txt checks
        // that other files are skipped.
        for (const QString& f : c.files) Touch(kBaselines + f + "_ZEVOD.txt");
        Touch(kBaselines + "notes.txt");
        window.ListClear(MainCtl::BaseLineCombo);
        // The old entries are loaded first, so the expected list shows they are replaced and not
        // doubled.
        for (const QString& f : c.files) window.ListAddItem(MainCtl::BaseLineCombo, f);
        window.SetText(MainCtl::BaseLineCombo, c.shown);
        gsBaseLineFile = c.remembered;

        RefreshBaselineComboList(c.useRemembered);
        EXPECT_EQ(Items(MainCtl::BaseLineCombo), QStringList{"None"} + c.files);
        EXPECT_EQ(window.Text(MainCtl::BaseLineCombo), c.text);
        EXPECT_EQ(gsBaseLineFile, c.baseLineFile);
    }
    EXPECT_TRUE(QFileInfo(root.file(kBaselines)).isDir());
}

// gbFullOperation decides whether the typed name "typed" is kept or replaced by the first listed
// file. other.txt is left out because it lacks "_TIM.txt".
TEST_F(FileListsTest, ATypedDataFileNameSurvivesOnlyInFullOperation) {
    Folder("Data/Run");
    Touch("Data/Run/first_TIM.txt");
    Touch("Data/Run/second_TIM.txt");
    Touch("Data/Run/other.txt");
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full operation" : "limited operation");
        gbFullOperation = full;
        window.SetText(MainCtl::DataFolderCombo, "Run");
        window.SetText(MainCtl::DataFileCombo, "typed");
        RefreshDataFileSelection();
        EXPECT_EQ(Items(MainCtl::DataFileCombo), (QStringList{"first", "second"}));
        const QString name = full ? "typed" : "first";
        // gsDataFolder ends in "/", and gsDataFilePath is that folder plus the name plus
        // "_TIM.txt".
        EXPECT_EQ(gsDataFolder, root.file("Data/Run/"));
        EXPECT_EQ(gsDataFileName, name);
        EXPECT_EQ(gsDataFilePath, root.file("Data/Run/" + name + "_TIM.txt"));
    }
}

// With gbBaseLineTest set, every file is listed under its full name, and the path takes the first
// name as it is.
TEST_F(FileListsTest, ABaselineTestListsEveryFileByItsFullName) {
    Folder("Data/Run");
    Touch("Data/Run/first_TIM.txt");
    Touch("Data/Run/other.txt");
    gbBaseLineTest = true;
    window.SetText(MainCtl::DataFolderCombo, "Run");
    RefreshDataFileSelection();
    EXPECT_EQ(Items(MainCtl::DataFileCombo), (QStringList{"first_TIM.txt", "other.txt"}));
    EXPECT_EQ(gsDataFilePath, root.file("Data/Run/first_TIM.txt"));
}

// The listing stops at the empty entry, so "M3" is left out. The text "M2" survives because it is
// still listed.
TEST_F(FileListsTest, MacroModeListsTheStoredMacroTestsUpToTheFirstGap) {
    gbMacroSelect = true;
    testData.macroListing = {"M1", "M2", "", "M3"};
    window.SetText(MainCtl::DataFileCombo, "M2");
    FillDataFileCombo(MainCtl::DataFileCombo, "_TIM.txt");
    EXPECT_EQ(Items(MainCtl::DataFileCombo), (QStringList{"M1", "M2"}));
    EXPECT_EQ(window.Text(MainCtl::DataFileCombo), "M2");
}

// Files are listed as "a", "b" whatever their creation order, and the first one is selected. Item
// data holds beta's position among the data folders, "alpha" then "beta". The transfer button is
// on only while files are listed.
TEST_F(FileListsTest, PlottingListsCarryTheFolderIndexAndSetTheTransferButton) {
    Folder("Data/alpha");
    Folder("Data/beta");
    Touch("Data/beta/b_TIM.txt");
    Touch("Data/beta/a_TIM.txt");
    // "beta" comes first, so the second pass checks that the button goes back off and the list
    // empties.
    for (const QString folder : {"beta", "alpha"}) {
        SCOPED_TRACE(folder.toStdString());
        window.ListClear(MainCtl::cbDataFolder);
        window.ListAddItem(MainCtl::cbDataFolder, folder);
        window.SetListIndex(MainCtl::cbDataFolder, 0);
        RefreshPlotFileList();
        const bool files = folder == "beta";
        EXPECT_EQ(Items(MainCtl::LstBoxDirFiles), (files ? QStringList{"a", "b"} : QStringList{}));
        if (files) {
            EXPECT_EQ(window.ListIndex(MainCtl::LstBoxDirFiles), 0);
            EXPECT_EQ(window.ListItemData(MainCtl::LstBoxDirFiles, 1), 1)
                << "beta's index in the folder list";
        }
        EXPECT_EQ(window.Enabled(MainCtl::SonicClickXferRightBtn), files);
    }
}

// Making the folder also refreshes the folder list, so "New" is listed and stays the combo's text.
TEST_F(FileListsTest, AFolderMadeForTheOperatorShowsInTheFolderList) {
    window.SetText(MainCtl::DataFolderCombo, "New");
    ASSERT_TRUE(okDataDirectory(root.file("Data/New")));
    EXPECT_EQ(Items(MainCtl::DataFolderCombo), QStringList{"New"});
    EXPECT_EQ(window.Text(MainCtl::DataFolderCombo), "New");
}

}  // namespace
