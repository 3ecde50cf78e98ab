#pragma once
// The windows of the live update and the update installation, each registered with
// the prompt port under its name:
//
//   name                        shown  args                     result
//   "frmSystemSoftwareUpdate"   modal  UpdateReminder (bool)    UpdateReminder as the operator left it
//   "frmSystemLiveUpdate"       modal  -                        none
//   "frmSystemSoftwareInstall"  modal  -                        Updating: the installer is ready to start
#include <QDialog>

#include "core/live_update.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// "Check for Software Update": the reminder every ninety days.
class frmSystemSoftwareUpdate : public QDialog {
    Q_OBJECT
  public:
    frmSystemSoftwareUpdate(bool updateReminder, QWidget* parent = nullptr);
    bool UpdateReminder;

    QLabel* Label1 = nullptr;
    QCheckBox* RemindCheck = nullptr;
    QPushButton* SonicClickYesBtn = nullptr;
    QPushButton* SonicClickCloseBtn = nullptr;

    static QVariant Run(QWidget* parent, const QVariantMap& args);
};

// "Brenmark  Live Update": draws modLiveUpdate::LiveUpdate and passes its clicks on.
class frmSystemLiveUpdate : public QDialog {
    Q_OBJECT
  public:
    explicit frmSystemLiveUpdate(QWidget* parent = nullptr);
    void reject() override;  // not while a check or download runs

    modLiveUpdate::LiveUpdate logic;
    QLineEdit* TxtCurrentVersion = nullptr;
    QLineEdit* TxtUpdateVersion = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QProgressBar* DownloadProgress = nullptr;
    QPushButton* SonicClickModeBtn = nullptr;
    QPushButton* SonicClickCancelSmlBtn = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;

    static QVariant Run(QWidget* parent, const QVariantMap& args);

  private:
    void Refresh();
    QTimer* secondTimer_ = nullptr;
    bool lettingEventsIn_ = false;
};

// "Software Update Confirmation": the offer of a downloaded archive.
class frmSystemSoftwareInstall : public QDialog {
    Q_OBJECT
  public:
    explicit frmSystemSoftwareInstall(QWidget* parent = nullptr);
    void reject() override;  // as "Close", but not while installing
    bool Updating = false;

    QLabel* Text1 = nullptr;
    QPushButton* SonicClickYesBtn = nullptr;
    QPushButton* SonicClickCloseBtn = nullptr;

    void Yes_Click();
    void Close_Click();

    static QVariant Run(QWidget* parent, const QVariantMap& args);

  private:
    bool installing_ = false;
};

void RegisterUpdateForms();
