// The windows of the live update: the reminder's box, the live-update window drawing
// a check and a download, and the installation offer with its two buttons.
#include "core/forms/update_forms.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/update_install.h"
#include "platform/clock.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"

namespace {

// Each test gets a temporary data root with a LiveUpdate folder, a settings file naming an update
// server, a current version, scripted prompts and a virtual clock. Members are built in
// declaration order, so the clock exists before useClock installs it, and useClock is destroyed
// first, while the clock is still alive.
class UpdateFormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The download lands in this folder, and TheOffersButtons lists its files, so it must
        // exist before any form runs.
        QDir().mkpath(root.file("LiveUpdate"));
        modIO::WriteIniValue(modIO::SettingsFilePath(), "General", "UpdateServer",
                             "https://updates.example.test");
        // The leading "v" does not reach the window: the form shows "2.1.3" as the current
        // version.
        gsVersion = "v2.1.3";
    }
    // Clears the fake transport so a lambda that captures a test's locals by reference is not
    // called after that test ends.
    void TearDown() override { modLiveUpdate::SetTransport({}); }

    ReferenceLook look;
    TempDataRoot root;
    ScriptedPrompt prompts;
    VirtualClock clock;
    ScopedClock useClock{&clock};
};

// Built with true, the box starts ticked; each click flips both the box and UpdateReminder, so two
// clicks return to the start.
TEST_F(UpdateFormsTest, TheReminderBoxFlipsTheReminder) {
    frmSystemSoftwareUpdate form(true);
    EXPECT_EQ(form.windowTitle(), "Check for Software Update");
    EXPECT_TRUE(form.RemindCheck->isChecked());
    form.RemindCheck->click();
    EXPECT_FALSE(form.UpdateReminder);
    EXPECT_FALSE(form.RemindCheck->isChecked());
    form.RemindCheck->click();
    EXPECT_TRUE(form.UpdateReminder);
}

TEST_F(UpdateFormsTest, TheLiveUpdateWindowDrawsTheCheckAndTheDownload) {
    const QByteArray archive(2000, 'z');
    // Fakes the server by URL ending: the version page answers "Ver. 2.1.4", the .zip the
    // 2000-byte archive, the .sig 64 bytes. Each body is written in two halves with a progress
    // report after each, so the archive reports 1000 of 2000, then 2000 of 2000.
    modLiveUpdate::SetTransport(
        [&](const QString& url, QIODevice& into, qint64, int, const modLiveUpdate::Progress& progress) {
            QByteArray body = "Ver. 2.1.4";
            if (url.endsWith(".zip")) body = archive;
            if (url.endsWith(".sig")) body = QByteArray(64, 's');
            // Half of it, then the rest: the bar follows.
            into.write(body.left(body.size() / 2));
            if (progress) progress(body.size() / 2, body.size());
            into.write(body.mid(body.size() / 2));
            if (progress) progress(body.size(), body.size());
            return modLiveUpdate::DownloadResult{modLiveUpdate::Outcome::Done, {}};
        });
    frmSystemLiveUpdate form;
    EXPECT_EQ(form.windowTitle(), "Brenmark  Live Update");
    EXPECT_EQ(form.TxtCurrentVersion->text(), "2.1.3");
    EXPECT_EQ(form.TxtUpdateVersion->text(), "--");
    EXPECT_EQ(form.StatusPanel1->text(), "Status: Idle");
    EXPECT_EQ(form.SonicClickModeBtn->text(), "Check for Update!");

    form.SonicClickModeBtn->click();
    // The check strips "Ver. " from the fetched page, and the newer number turns the mode button
    // into Download.
    EXPECT_EQ(form.TxtUpdateVersion->text(), "2.1.4");
    EXPECT_EQ(
        form.Text1->toPlainText(),
        "There is a newer Orvalis version available. Press 'Download!' to get it, or 'Cancel' to quit.");
    EXPECT_EQ(form.SonicClickModeBtn->text(), "Download!");
    EXPECT_TRUE(form.SonicClickCancelSmlBtn->isEnabled());

    std::vector<int> bar;
    // Keeps the form's own redraw and calls it first, so each recorded percentage is read after
    // the bar has been updated; 1000 of 2000 bytes records 50.
    const auto draw = form.logic.onChange;
    form.logic.onChange = [&] {
        draw();
        bar.push_back(form.DownloadProgress->value() * 100 / form.DownloadProgress->maximum());
    };
    form.SonicClickModeBtn->click();
    // The halfway report must have reached the bar, not only the final one.
    EXPECT_NE(std::find(bar.begin(), bar.end(), 50), bar.end());
    EXPECT_EQ(form.DownloadProgress->value(), form.DownloadProgress->maximum());
    EXPECT_EQ(form.Text1->toPlainText(),
              "Update File Download Complete! Press 'OK' to exit Orvalis and continue the update process.");
    EXPECT_EQ(form.SonicClickModeBtn->text(), "OK");
    EXPECT_EQ(form.StatusPanel1->text(), "Status: Idle");
    // The archive is saved under a name built from the new version, and its bytes are unchanged.
    EXPECT_EQ(ReadBytes(root.file("LiveUpdate/Orvalis214.zip")), archive);
}

TEST_F(UpdateFormsTest, TheOfferShowsItsTextAndButtons) {
    frmSystemSoftwareInstall form;
    EXPECT_EQ(form.windowTitle(), "Software Update Confirmation");
    EXPECT_EQ(
        form.Text1->text(),
        "A new Orvalis version is ready for installation. If you would like to install it now, press 'Yes'. "
        "Otherwise press 'Close' to delete the new version and continue running the current version. ");
    EXPECT_TRUE(MatchesReference(form, QStringLiteral(FIXTURES_DIR "/windows/frmSystemSoftwareInstall.png")));
}

TEST_F(UpdateFormsTest, TheOffersButtons) {
    // Installs the real public key so verification actually runs; the one-byte "x" signature then
    // fails as malformed.
    WriteBytes(modLiveUpdate::PublicKeyPath(),
               ReadBytes(ORVALIS_SOURCE_RESOURCES "/update/Orvalis_Update.pem"));
    for (const char* name : {"Orvalis214.zip", "Orvalis214.zip.sig", "Orvalis_Version.htm", "notes.txt"})
        WriteBytes(root.file("LiveUpdate/") + name, "x");
    {
        // An archive that does not verify is reported, cleared away and not installed.
        frmSystemSoftwareInstall form;
        prompts.ExpectMsgBox("The new Orvalis version cannot be installed: its signature is malformed");
        form.SonicClickYesBtn->click();
        EXPECT_FALSE(form.Updating);
        EXPECT_FALSE(form.SonicClickYesBtn->isEnabled());
        EXPECT_TRUE(
            form.Text1->text().startsWith("Orvalis will now close, and the Installer for the new version "
                                          "will be launched! Please wait for the Installer to launch"));
        // Every update file is removed after the failed check, while the unrelated notes.txt
        // stays.
        EXPECT_EQ(QDir(root.file("LiveUpdate")).entryList(QDir::Files), QStringList{"notes.txt"});
    }
    // Puts back only the archive, so Close is seen deleting it again and leaving notes.txt alone.
    WriteBytes(root.file("LiveUpdate/Orvalis214.zip"), "x");
    {
        frmSystemSoftwareInstall form;
        form.SonicClickCloseBtn->click();
        EXPECT_FALSE(form.Updating);
        EXPECT_EQ(QDir(root.file("LiveUpdate")).entryList(QDir::Files), QStringList{"notes.txt"});
    }
}

}  // namespace
