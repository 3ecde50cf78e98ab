/*
 * Shows a modal "Multiple Sysparams" dialog that lists serial numbers and asks which backup to
 * make active. The label, the serials and the first selected row all come from the args map. The
 * dialog has no close box and Escape does nothing, because reject is overridden, so only the two
 * buttons end it. "Change Serial #" closes the dialog only when SerialChoiceChanges agrees to the
 * chosen entry. Run returns that entry, or a null QVariant after "No Change".
 */
#include "core/forms/frmSysparamBackup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/sysparam_backups.h"

frmSysparamBackup::frmSysparamBackup(const QVariantMap& args, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Multiple Sysparams"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Label1 = new QLabel(args.value("label").toString(), this);
    SerialNumList = new QListWidget(this);
    SerialNumList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SerialNumList->addItems(args.value("serials").toStringList());
    // A missing "selected" key reads as 0, which selects the first serial.
    if (SerialNumList->count() > 0) SerialNumList->setCurrentRow(args.value("selected").toInt());
    SonicClickChangeSerialNumBtn = new SonicButton(QStringLiteral("Change Serial #"), this);
    SonicClickNoChangeBtn = new SonicButton(QStringLiteral("No Change"), this);
    // Pressing Enter means No Change, so a stray key press keeps the current serial.
    SonicClickNoChangeBtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SonicClickChangeSerialNumBtn);
    buttons->addWidget(SonicClickNoChangeBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(SerialNumList);
    layout->addLayout(buttons);

    connect(SonicClickChangeSerialNumBtn, &QPushButton::clicked, this,
            &frmSysparamBackup::SonicClickChangeSerialNumBtn_Click);
    connect(SonicClickNoChangeBtn, &QPushButton::clicked, this,
            &frmSysparamBackup::SonicClickNoChangeBtn_Click);
}

void frmSysparamBackup::SonicClickChangeSerialNumBtn_Click() {
    const QListWidgetItem* item = SerialNumList->currentItem();
    const QString entry = item ? item->text() : QString();
    // With nothing selected an empty text is checked; when the check fails, choice_ is left
    // unchanged.
    if (!modFileUtils::SerialChoiceChanges(entry)) return;  // stays open
    choice_ = entry;
    accept();
}

void frmSysparamBackup::SonicClickNoChangeBtn_Click() {
    choice_.clear();
    // done() is used because reject() is overridden to do nothing and would leave the dialog open.
    done(QDialog::Rejected);
}

QVariant frmSysparamBackup::Run(QWidget* parent, const QVariantMap& args) {
    frmSysparamBackup form(args, parent);
    if (form.exec() != QDialog::Accepted) return QVariant();
    return form.Choice();
}
