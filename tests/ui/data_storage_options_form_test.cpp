// The storage-options window: which rows can be used on activation, the folder picker,
// Clear, and what OK and Cancel keep; and the diagnostic package's progress window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/forms/frmDataStorageOptions.h"
#include "core/forms/frmSystemRuderOz.h"
#include "core/settings_file.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"

namespace {

// Which controls of each row can be used: label, box, "...", Clear.
using RowStates = std::array<std::array<bool, 4>, 4>;
// Reads the enabled state of each of the four rows, in row order, as label, path box, "..." browse
// button and Clear button, so a whole form can be checked against one expected table with a single
// EXPECT_EQ.
RowStates States(const frmDataStorageOptions& form) {
    RowStates states{};
    for (int i = 0; i < 4; ++i)
        states[i] = {form.Label[i]->isEnabled(), form.DataPathTxt[i]->isEnabled(),
                     form.SonicClickBrowseBtn[i]->isEnabled(), form.SonicClickClearBtn[i]->isEnabled()};
    return states;
}
// kUsed is a row with all four controls usable. In the activation cases, rows holding a store get
// it, and only the first empty row gets kNext. For example, "first two set" expects kUsed, kUsed,
// kNext, kNone.
constexpr std::array<bool, 4> kUsed{true, true, true, true};
constexpr std::array<bool, 4> kNext{false, false, true, false};  // only "..." can be used
constexpr std::array<bool, 4> kNone{false, false, false, false};

// Each test gets a fake folder picker that records its calls, a temporary data root, scripted
// prompts and a fixed virtual clock.
class StorageOptionsFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The picker records each call as "title|initial" and returns whatever pickerAnswer holds
        // at that moment. An empty answer is how a test stands for a cancelled picker.
        modBrowseForFolder::SetFolderPicker([this](const QString& title, const QString& initial) {
            pickerCalls << title + "|" + initial;
            return pickerAnswer;
        });
    }
    // The lambda captures this, so the picker is reset before the fixture it points into is
    // destroyed.
    void TearDown() override { modBrowseForFolder::SetFolderPicker({}); }

    ReferenceLook look;  // every window of the test program is built under it
    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock{QDateTime(QDate(2026, 12, 10), QTime(9, 0))};
    // Members are destroyed in reverse order, so useClock lets go of clock before clock itself
    // goes.
    ScopedClock useClock{&clock};
    QStringList pickerCalls;
    QString pickerAnswer;
};

// The row 1 case shows the rule is not "the row after the last set one". Row 0, the first empty
// row, gets "...", while row 3, empty after a set row, gets nothing.
TEST_F(StorageOptionsFormTest, ActivationOffersTheSetRowsAndOneMore) {
    struct Case {
        const char* name;
        std::array<QString, 4> stores;
        RowStates states;
    };
    const Case cases[] = {
        {"none set", {"", "", "", ""}, {kNext, kNone, kNone, kNone}},
        {"first two set", {"/mnt/a", "/mnt/b", "", ""}, {kUsed, kUsed, kNext, kNone}},
        {"row 1 cleared, row 3 set", {"", "/mnt/b", "/mnt/c", ""}, {kNext, kUsed, kUsed, kNone}},
        {"all four set", {"/mnt/a", "/mnt/b", "/mnt/c", "/mnt/d"}, {kUsed, kUsed, kUsed, kUsed}},
    };
    for (const Case& c : cases) {
        gsRemoteStore = c.stores;
        // A fresh form is built inside the loop after gsRemoteStore is assigned, so each case
        // starts from the stores as set.
        frmDataStorageOptions form;
        EXPECT_EQ(States(form), c.states) << c.name;
        // The boxes show the stored strings unchanged, empty ones included.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(form.DataPathTxt[i]->text(), c.stores[i]) << c.name;
    }
}

TEST_F(StorageOptionsFormTest, ShowsItsRowsAndButtons) {
    gsRemoteStore = {"/mnt/orvalis-share/Data", "/media/backup", "", ""};
    frmDataStorageOptions form;
    EXPECT_EQ(form.windowTitle(), "Orvalis - Data File Storage Options");
    EXPECT_EQ(form.Label[3]->text(), "Remote Data Store #4:");
    EXPECT_EQ(form.DataPathTxt[0]->toolTip(), "Enter the default data directory");
    EXPECT_EQ(form.SonicClickBrowseBtn[0]->toolTip(), "Click to choose data directory");
    EXPECT_TRUE(MatchesReference(form, QStringLiteral(FIXTURES_DIR "/windows/frmDataStorageOptions.png")));
}

// The row 2 button opens the picker on row 0's folder. Both calls, the cancelled one included, are
// recorded with the same title and initial path.
TEST_F(StorageOptionsFormTest, PickerOpensOnRowOnesFolderAndFillsItsRow) {
    gsRemoteStore = {"/mnt/a", "/mnt/b", "", ""};
    frmDataStorageOptions form;

    pickerAnswer = "";  // cancelled: nothing changes
    form.SonicClickBrowseBtn[2]->click();
    EXPECT_EQ(States(form), (RowStates{kUsed, kUsed, kNext, kNone}));

    pickerAnswer = "/mnt/new store";
    form.SonicClickBrowseBtn[2]->click();
    EXPECT_EQ(pickerCalls, QStringList(2, "Select Default Data Directory|/mnt/a"));
    EXPECT_EQ(form.DataPathTxt[2]->text(), "/mnt/new store");
    // 14 is the length of "/mnt/new store", so the cursor is left at the end of the picked path.
    EXPECT_EQ(form.DataPathTxt[2]->cursorPosition(), 14);
    EXPECT_EQ(States(form), (RowStates{kUsed, kUsed, kUsed, kNext}));

    // pickerAnswer still holds "/mnt/new store", so this click fills row 3 too.
    form.SonicClickBrowseBtn[3]->click();  // the last row has no row after it
    EXPECT_EQ(States(form), (RowStates{kUsed, kUsed, kUsed, kUsed}));
}

// After a Clear the table differs from what activation gives for the same stores. Here row 3 stays
// kNext and row 1 loses its "...", whereas activation of {"", b, c, ""} gives kNone for row 3.
TEST_F(StorageOptionsFormTest, ClearEmptiesTheRowWithoutMovingLaterRowsUp) {
    gsRemoteStore = {"/mnt/a", "/mnt/b", "/mnt/c", ""};
    frmDataStorageOptions form;
    form.SonicClickClearBtn[0]->click();
    EXPECT_EQ(form.DataPathTxt[0]->text(), "");
    EXPECT_EQ(form.DataPathTxt[1]->text(), "/mnt/b");
    // Row 2's "..." goes off with the cleared row; its box stays usable.
    EXPECT_EQ(States(form), (RowStates{kNext, {true, true, false, true}, kUsed, kNext}));
}

// The Cancel half runs in its own scope, so that form is gone before the globals and the settings
// file are checked. Cancel neither changes gsRemoteStore nor creates the file.
TEST_F(StorageOptionsFormTest, OkKeepsTheRowsAsTypedAndCancelKeepsNothing) {
    gsRemoteStore = {"/mnt/a", "/mnt/b", "", ""};
    {
        frmDataStorageOptions form;
        form.DataPathTxt[1]->setText("/mnt/typed, unchecked");
        form.SonicClickCancelBtn->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(gsRemoteStore, (std::array<QString, 4>{"/mnt/a", "/mnt/b", "", ""}));
    EXPECT_FALSE(QFile::exists(modIO::SettingsFilePath()));

    frmDataStorageOptions form;
    form.SonicClickClearBtn[0]->click();
    form.DataPathTxt[1]->setText("/mnt/typed, unchecked");
    // OK keeps the typed text exactly as given, comma included, and keeps the cleared row as an
    // empty string.
    form.SonicClickOKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(gsRemoteStore, (std::array<QString, 4>{"", "/mnt/typed, unchecked", "", ""}));
    Profile::ClearCache();
    // The keys are numbered from 1, so row index 1 is stored as RemoteStore2 and row 0 as
    // RemoteStore1.
    EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "RemoteStore2"),
              "/mnt/typed, unchecked");
    EXPECT_EQ(modIO::ReadIniValue(modIO::SettingsFilePath(), "General", "RemoteStore1"), "");
}

// Returns the first visible progress window among the top-level widgets, or nullptr when none is
// shown. A hidden window therefore counts as closed.
frmSystemRuderOz* OpenProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frmSystemRuderOz*>(w); form && form->isVisible()) return form;
    return nullptr;
}

TEST(RuderOzProgressWindow, ShowsTheStepsAndClosesOnceDone) {
    ReferenceLook look;
    const QString steps = ">>> Creating Diagnostic RuderOz Zip File <<<\r\n\r\nAdding Logfiles directory...";
    // Run takes its contents as named values: Text1 for the step text and CloseEnabled for the
    // Close button. Close stays off while the package is still being built.
    frmSystemRuderOz::Run(nullptr, {{"Text1", steps}, {"CloseEnabled", false}});
    frmSystemRuderOz* form = OpenProgressWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "RuderOz Diagnostics");
    EXPECT_FALSE(form->SonicClickCloseBtn->isEnabled());

    const QString done =
        steps +
        "\r\nAdding Baseline directory...\r\nAdding Calib directory...\r\nAdding VEVUravized.dat "
        "file...\r\nAdding Orvalis.ini file...\r\n\r\nCreating File: "
        "/var/lib/orvalis/RuderOz/RuderOz_12102026.zip\r\n\r\n>>> Email this RuderOz Zip file "
        "to: support@orvalis.com <<<";
    frmSystemRuderOz::Run(nullptr, {{"Text1", done}, {"CloseEnabled", true}});
    EXPECT_EQ(OpenProgressWindow(), form) << "a refresh reuses the window";
    // The box holds the text with each "\r\n" turned into "\n".
    EXPECT_EQ(form->Text1->toPlainText(), QString(done).replace("\r\n", "\n"));
    EXPECT_TRUE(form->SonicClickCloseBtn->isEnabled());
    EXPECT_TRUE(MatchesReference(*form, QStringLiteral(FIXTURES_DIR "/windows/frmSystemRuderOz.png")));

    form->SonicClickCloseBtn->click();
    // Deletions queued with deleteLater are carried out here, so a window scheduled for deletion
    // is really gone before the last check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

}  // namespace
