// The start-up notices on real windows: each is registered, the password box refuses
// blanks and hands back the entry only on "Full Operation", the warnings' close box
// means no, and the help buttons open their page.
#include "core/forms/notice_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core/globals.h"
#include "core/help.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/sound.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "tests/support/test_env.h"
#include "ui/qt_prompt.h"

namespace {

// Runs the form, doing `act` on it once it shows.
QVariant RunWith(const QString& name, const std::function<void(QDialog*)>& act,
                 const QVariantMap& args = {}) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the form is not showing";
        act(dialog);
    });
    const FormRunner* run = FindForm(name);
    EXPECT_NE(run, nullptr) << name.toStdString();
    return run ? (*run)(nullptr, args) : QVariant();
}

QPushButton* Button(QDialog* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

class NoticeForms : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterNoticeForms();
        modSound::SetSoundPlayer([](const QString&) {});
    }
    void TearDown() override {
        modSound::SetSoundPlayer(nullptr);
        modHelp::SetUrlOpener(nullptr);
    }
    TempDataRoot root;
    ScriptedPrompt prompt;
};

TEST_F(NoticeForms, EveryNoticeTheCoreShowsIsRegistered) {
    for (const char* name :
         {"frmSystemRegionalSettingsWarning", "frmSystemVideoModeWarning", "frmSystemAcrobatInstallPrompt",
          "frmSystemExcelInstallPrompt", "frmSystemWarnings", "frmEnterPassword", "frmSystemMessage",
          "frmGeneralMessage", "frmAbout", "frmSensorOptions", "frmSystemDocumentation"})
        EXPECT_NE(FindForm(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(NoticeForms, ThePasswordBoxRefusesBlanksAndHandsBackTheEntryOnlyForFullOperation) {
    prompt.ExpectMsgBox("No spaces allowed in Password", Vb::vbOK, Vb::vbOKOnly, "0");
    const QVariant full = RunWith("frmEnterPassword", [](QDialog* d) {
        auto* box = d->findChild<QLineEdit*>();
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->maxLength(), 15);
        box->setText("ab c");
        EXPECT_EQ(box->text(), "") << "a blank empties the whole box";
        box->setText("Sesame42");
        Button(d, "Full Operation")->click();
    });
    EXPECT_EQ(full, QVariant(QString("Sesame42")));
    EXPECT_TRUE(prompt.busy);

    const struct {
        const char* what;
        std::function<void(QDialog*)> act;
    } others[] = {
        {"Limited Operation",
         [](QDialog* d) {
             d->findChild<QLineEdit*>()->setText("Sesame42");
             Button(d, "Limited Operation")->click();
         }},
        {"closed", [](QDialog* d) { d->reject(); }},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RunWith("frmEnterPassword", c.act).isValid());
    }
}

TEST_F(NoticeForms, TheWarningsContinueOnlyWithEveryTickAndTheirCloseBoxMeansNo) {
    gbWarningsStatus = true;
    EXPECT_EQ(RunWith("frmSystemWarnings", [](QDialog* d) { d->reject(); }), QVariant(false));

    prompt.ExpectMsgBox("You must acknowledge all warnings before continuing!");
    const QVariant ok = RunWith("frmSystemWarnings", [](QDialog* d) {
        const QList<QCheckBox*> boxes = d->findChildren<QCheckBox*>();
        ASSERT_EQ(boxes.size(), 9);
        for (QCheckBox* b : boxes) b->setChecked(b->text() != "Don't show this warning again!");
        boxes[2]->setChecked(false);
        Button(d, "Continue")->click();
        EXPECT_TRUE(d->isVisible()) << "it stays until every warning is ticked";
        boxes[2]->setChecked(true);
        Button(d, "Continue")->click();
    });
    EXPECT_EQ(ok, QVariant(true));
    EXPECT_TRUE(gbWarningsStatus);
}

TEST_F(NoticeForms, AHelpButtonOpensThePageAtItsContext) {
    WriteBytes(gsHelpFile = root.appDir() + "/help/Orvalis.html", "<html></html>");
    QList<QUrl> opened;
    modHelp::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    RunWith("frmSystemVideoModeWarning", [](QDialog* d) {
        Button(d, " ?")->click();
        Button(d, "OK")->click();
    });
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fragment(), "context-310");
    EXPECT_EQ(gHelpContext, 310);
}

TEST_F(NoticeForms, TheWarmUpNoticeShowsBesideTheStartUpAndClosesByName) {
    QtPrompt port;
    port.ShowModeless("frmSystemMessage",
                      {{"message", "Please allow the Conduvant to warm-up for 15 minutes prior to use!"},
                       {"caption", "Initial Warm-up Warning"},
                       {"timerMs", 20000}});
    QPointer<QWidget> notice;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Initial Warm-up Warning") notice = w;
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isModal());
    port.CloseForm("frmSystemMessage");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!notice || !notice->isVisible());
}

}  // namespace

namespace {

// The manual chiller prompts tell a cancelled step from a done one through gbUserAbort.
TEST(ManualChillerPrompts, AnsweringThemClearsTheAbortFlag) {
    RegisterChillerForms();
    for (const char* name : {"frmChillerSetPt", "frmChillerOnOff"}) {
        SCOPED_TRACE(name);
        gbUserAbort = true;
        RunWith(name, [](QDialog* d) { Button(d, "OK")->click(); }, {{"SetPt", 18}, {"OnOffStatus", true}});
        EXPECT_FALSE(gbUserAbort);
    }
}

}  // namespace
