/*
 * Builds the three update windows and registers their runners. The reminder returns the operator's
 * remind choice and, on Yes, opens the live update window once the reminder is gone. The live
 * update window only draws the state held in its modLiveUpdate::LiveUpdate logic: it redraws
 * through Refresh whenever logic.onChange fires and forwards the mode button to logic.ModeClicked.
 * The installation offer either installs the downloaded archive or discards it, and its result
 * tells the caller whether the installer is ready to start.
 */
#include "core/forms/update_forms.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/update_install.h"
#include "core/utils.h"
#include "platform/clock.h"
#include "platform/prompt.h"

namespace {

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ---- Reminder ---------------------------------------------------------------------------

frmSystemSoftwareUpdate::frmSystemSoftwareUpdate(bool updateReminder, QWidget* parent)
    : QDialog(parent), UpdateReminder(updateReminder) {
    setWindowTitle(QStringLiteral("Check for Software Update"));
    Label1 =
        WrappedLabel(QStringLiteral("It has been more than 90 days since Orvalis has been updated. Would you "
                                    "like to run LiveUpdate to check to see if a newer version of Orvalis is "
                                    "available? "),
                     this);
    Label1->setMinimumWidth(380);
    RemindCheck = new QCheckBox(QStringLiteral("Remind me again"), this);
    RemindCheck->setChecked(UpdateReminder);
    SonicClickYesBtn = new SonicButton(QStringLiteral("Yes"), this);
    SonicClickCloseBtn = new SonicButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RemindCheck);
    buttons->addStretch();
    buttons->addWidget(SonicClickYesBtn);
    buttons->addWidget(SonicClickCloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    // clicked has already toggled the box. The flag is flipped and written back so that
    // UpdateReminder and the box stay in step, and Run reads the flag after exec().
    connect(RemindCheck, &QCheckBox::clicked, this, [this] {
        UpdateReminder = !UpdateReminder;
        RemindCheck->setChecked(UpdateReminder);
    });
    connect(SonicClickYesBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(SonicClickCloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QVariant frmSystemSoftwareUpdate::Run(QWidget* parent, const QVariantMap& args) {
    bool reminder = true;
    bool yes = false;
    {
        // An absent UpdateReminder argument counts as true, so the box starts ticked.
        frmSystemSoftwareUpdate form(args.value(QStringLiteral("UpdateReminder"), true).toBool(), parent);
        yes = form.exec() == QDialog::Accepted;
        reminder = form.UpdateReminder;
    }
    // The reminder is gone before the live update shows.
    if (yes) prompt().ShowForm(QStringLiteral("frmSystemLiveUpdate"), {});
    return reminder;
}

// ---- Live update ------------------------------------------------------------------------

frmSystemLiveUpdate::frmSystemLiveUpdate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Brenmark  Live Update"));

    auto* panel = new QGroupBox(QStringLiteral("Live Update Control Panel"), this);
    TxtCurrentVersion = new QLineEdit(panel);
    TxtUpdateVersion = new QLineEdit(panel);
    for (QLineEdit* box : {TxtCurrentVersion, TxtUpdateVersion}) {
        box->setReadOnly(true);
        box->setMaximumWidth(110);
    }
    Text1 = new QPlainTextEdit(panel);
    Text1->setReadOnly(true);
    Text1->setMinimumSize(360, 80);
    DownloadProgress = new QProgressBar(panel);
    DownloadProgress->setTextVisible(false);
    SonicClickModeBtn = new SonicButton(panel);
    SonicClickCancelSmlBtn = new SonicButton(QStringLiteral("Cancel"), panel);

    auto* versions = new QGridLayout;
    versions->addWidget(new QLabel(QStringLiteral("Current Orvalis Version:"), panel), 0, 0);
    versions->addWidget(TxtCurrentVersion, 0, 1);
    versions->addWidget(new QLabel(QStringLiteral("Update Orvalis Version:"), panel), 1, 0);
    versions->addWidget(TxtUpdateVersion, 1, 1);
    versions->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickModeBtn);
    buttons->addWidget(SonicClickCancelSmlBtn);
    auto* inside = new QVBoxLayout(panel);
    inside->addLayout(versions);
    inside->addWidget(Text1);
    inside->addWidget(DownloadProgress);
    inside->addLayout(buttons);

    // Two panels of half the width each.
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(status);
    StatusPanel2 = new QLabel(status);
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(status);

    // Counts the seconds of a check or download; it ticks only while events are let in.
    secondTimer_ = new QTimer(this);
    secondTimer_->setInterval(1000);
    // Each second is forwarded to logic.Tick. Refresh starts this timer while logic.Timing is set
    // and stops it otherwise.
    connect(secondTimer_, &QTimer::timeout, this, [this] { logic.Tick(); });

    // The downloads run on this thread: each change is drawn at once, and events are
    // let in so that the window keeps answering.
    logic.onChange = [this] {
        Refresh();
        if (lettingEventsIn_) return;
        lettingEventsIn_ = true;
        AppClock().DoEvents();
        lettingEventsIn_ = false;
    };
    connect(SonicClickModeBtn, &QPushButton::clicked, this, [this] {
        // Accepts only when ModeClicked returns true; otherwise the window stays up and shows the
        // new state.
        if (logic.ModeClicked()) accept();
    });
    connect(SonicClickCancelSmlBtn, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

void frmSystemLiveUpdate::reject() {
    // While logic.Timing is set, Escape, the close box and Cancel, which calls reject, are all
    // ignored.
    if (!logic.Timing) QDialog::reject();
}

void frmSystemLiveUpdate::Refresh() {
    TxtCurrentVersion->setText(logic.TxtCurrentVersion);
    TxtUpdateVersion->setText(logic.TxtUpdateVersion);
    // The text is replaced only when it differs, which keeps the view's scroll position instead of
    // resetting it on every change.
    if (Text1->toPlainText() != logic.Text1) Text1->setPlainText(logic.Text1);
    SonicClickModeBtn->setText(logic.ModeCaption);
    SonicClickModeBtn->setEnabled(logic.ModeEnabled);
    SonicClickCancelSmlBtn->setEnabled(logic.CancelEnabled);
    StatusPanel1->setText("Status: " + logic.Status);
    // The download time shows while timing, and stays afterwards once at least one second has been
    // counted, e.g. "Download Time: 12 Secs".
    StatusPanel2->setText(logic.Timing || logic.Seconds > 0
                              ? "Download Time:" + QStringLiteral(" %1").arg(logic.Seconds) + " Secs"
                              : QString());
    // A bar that moves to and fro while the size is not known.
    DownloadProgress->setRange(0, logic.Total > 0 ? 1000 : (logic.Timing ? 0 : 1000));
    DownloadProgress->setValue(logic.Total > 0 ? int(logic.Received * 1000 / logic.Total) : 0);
    if (logic.Timing && !secondTimer_->isActive()) secondTimer_->start();
    if (!logic.Timing) secondTimer_->stop();
}

QVariant frmSystemLiveUpdate::Run(QWidget* parent, const QVariantMap&) {
    frmSystemLiveUpdate form(parent);
    form.exec();
    return QVariant();
}

// ---- Installation offer -----------------------------------------------------------------

frmSystemSoftwareInstall::frmSystemSoftwareInstall(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Software Update Confirmation"));
    Text1 =
        WrappedLabel(QStringLiteral("A new Orvalis version is ready for installation. If you would like to "
                                    "install it now, press 'Yes'. Otherwise press 'Close' to delete the new "
                                    "version and continue running the current version. "),
                     this);
    Text1->setMinimumWidth(380);
    SonicClickYesBtn = new SonicButton(QStringLiteral("Yes"), this);
    SonicClickCloseBtn = new SonicButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickYesBtn);
    buttons->addWidget(SonicClickCloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addLayout(buttons);

    connect(SonicClickYesBtn, &QPushButton::clicked, this, &frmSystemSoftwareInstall::Yes_Click);
    connect(SonicClickCloseBtn, &QPushButton::clicked, this, &frmSystemSoftwareInstall::Close_Click);
}

void frmSystemSoftwareInstall::Yes_Click() {
    Text1->setText(QStringLiteral(
        "Orvalis will now close, and the Installer for the new version will be launched! Please wait "
        "for the Installer to launch....!"));
    // Both buttons are disabled and installing_ is set, so no click, Escape or close box can reach
    // Close_Click and discard the update while InstallArchive runs. DoEvents draws the new text
    // and the disabled buttons before the install starts.
    SonicClickYesBtn->setEnabled(false);
    SonicClickCloseBtn->setEnabled(false);
    installing_ = true;
    AppClock().DoEvents();
    // A refused archive has been reported and cleared away; the form then closes and
    // the running version goes on.
    Updating = modLiveUpdate::InstallArchive();
    // A successful install pauses with modUtils::Delay(5) before the form closes; Updating becomes
    // Run's result.
    if (Updating) modUtils::Delay(5);
    installing_ = false;
    accept();
}

void frmSystemSoftwareInstall::Close_Click() {
    // Discarding comes before closing, so the downloaded version is already gone when Run returns
    // false.
    modLiveUpdate::DiscardUpdate();
    QDialog::reject();
}

void frmSystemSoftwareInstall::reject() {
    // Escape and the close box also go through Close_Click and so discard the update, except while
    // installing.
    if (!installing_) Close_Click();
}

QVariant frmSystemSoftwareInstall::Run(QWidget* parent, const QVariantMap&) {
    frmSystemSoftwareInstall form(parent);
    form.exec();
    return form.Updating;
}

// The reminder's Yes opens "frmSystemLiveUpdate" by name, so that form must be registered here as
// well.
void RegisterUpdateForms() {
    RegisterForm(QStringLiteral("frmSystemSoftwareUpdate"), &frmSystemSoftwareUpdate::Run);
    RegisterForm(QStringLiteral("frmSystemLiveUpdate"), &frmSystemLiveUpdate::Run);
    RegisterForm(QStringLiteral("frmSystemSoftwareInstall"), &frmSystemSoftwareInstall::Run);
}
