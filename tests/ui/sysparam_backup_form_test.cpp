// The backup chooser window: which presses close it and what it hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "core/forms/frmSysparamBackup.h"
#include "core/globals.h"
#include "core/system_file.h"

namespace {

class BackupFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SysParams[kSp_SerialNumber] = 1002.0;
        form = std::make_unique<frmSysparamBackup>(QVariantMap{{"label", "Present Serial #: 1002"},
                                                               {"serials", QStringList{"", "1001", "1002"}},
                                                               {"selected", 2}});
        // Not shown: a window on the offscreen platform outlives the test program's
        // application object. finished() tells that it would have closed.
        QObject::connect(form.get(), &QDialog::finished, [this](int) { ++closes; });
    }
    void Choose(const QString& entry) {
        form->SerialNumList->setCurrentItem(form->SerialNumList->findItems(entry, Qt::MatchExactly).value(0));
        form->SonicClickChangeSerialNumBtn->click();
    }

    std::unique_ptr<frmSysparamBackup> form;
    int closes = 0;
};

TEST_F(BackupFormTest, ShowsTheBackupsWithThePresentOneSelected) {
    EXPECT_EQ(form->windowTitle(), "Multiple Sysparams");
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form->SerialNumList->count(), 3);
    EXPECT_EQ(form->SerialNumList->currentItem()->text(), "1002");
}

TEST_F(BackupFormTest, PresentOrEmptyEntryKeepsTheWindowOpen) {
    for (const QString& entry : {QString("1002"), QString("")}) {
        Choose(entry);
        EXPECT_EQ(closes, 0) << entry.toStdString();
    }
    static_cast<QDialog*>(form.get())->reject();  // what Esc and the close box ask for
    EXPECT_EQ(closes, 0);
}

TEST_F(BackupFormTest, AnotherSerialNumberIsHandedBack) {
    Choose("1001");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->Choice(), "1001");
}

TEST_F(BackupFormTest, NoChangeHandsBackNothing) {
    form->SonicClickNoChangeBtn->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(form->Choice().isNull());
}

}  // namespace
