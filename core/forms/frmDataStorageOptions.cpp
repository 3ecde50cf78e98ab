/*
 * Builds the modal dialog for four remote data stores, one row each with a label, a path box, a
 * browse button and a clear button. Activate loads the rows from modIO's store list when the
 * dialog is built. Browse and Clear then turn on the row they act on and switch the next row's
 * browse button on or off, so stores are normally filled in order. OK writes all four boxes back
 * to the store list and then calls the settings-file routine. BrowseForFolder uses the desktop
 * folder dialog unless a test has put its own picker in place.
 */
#include "core/forms/frmDataStorageOptions.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/main_window.h"
#include "core/remote_stores.h"
#include "core/settings_file.h"
#include "platform/prompt.h"

namespace modBrowseForFolder {

namespace {
// The picker lives in a function-local static, so it exists before any test sets it; it starts
// empty, and an empty std::function tests false.
FolderPicker& Picker() {
    static FolderPicker picker;
    return picker;
}
}  // namespace

QString BrowseForFolder(const QString& title, const QString& initialFolder) {
    // A picker that tests set is used instead of the desktop dialog; SetFolderPicker with an empty
    // function brings the desktop dialog back.
    if (Picker()) return Picker()(title, initialFolder);
    return QFileDialog::getExistingDirectory(nullptr, title, initialFolder);
}

void SetFolderPicker(FolderPicker picker) { Picker() = std::move(picker); }

}  // namespace modBrowseForFolder

frmDataStorageOptions::frmDataStorageOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Orvalis - Data File Storage Options"));
    setModal(true);

    auto* rows = new QGridLayout;
    for (int i = 0; i < kRows; ++i) {
        Label[i] = new QLabel(QStringLiteral("Remote Data Store #%1:").arg(i + 1), this);
        DataPathTxt[i] = new QLineEdit(this);
        DataPathTxt[i]->setToolTip(QStringLiteral("Enter the default data directory"));
        DataPathTxt[i]->setMinimumWidth(320);
        SonicClickBrowseBtn[i] = new SonicButton(QStringLiteral("..."), this);
        SonicClickBrowseBtn[i]->setToolTip(QStringLiteral("Click to choose data directory"));
        SonicClickBrowseBtn[i]->setFixedWidth(32);
        SonicClickClearBtn[i] = new SonicButton(QStringLiteral("Clear"), this);
        rows->addWidget(Label[i], i, 0);
        rows->addWidget(DataPathTxt[i], i, 1);
        rows->addWidget(SonicClickBrowseBtn[i], i, 2);
        rows->addWidget(SonicClickClearBtn[i], i, 3);
        connect(SonicClickBrowseBtn[i], &QPushButton::clicked, this, [this, i] { Browse_Click(i); });
        connect(SonicClickClearBtn[i], &QPushButton::clicked, this, [this, i] { Clear_Click(i); });
    }
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickCancelBtn = new SonicButton(QStringLiteral("Cancel"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(32);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addWidget(SonicClickCancelBtn);
    buttons->addWidget(SonicClickHelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);

    connect(SonicClickOKBtn, &QPushButton::clicked, this, &frmDataStorageOptions::OK_Click);
    connect(SonicClickCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpDataStorage); });
    // Called here so the dialog opens showing the stored paths and the browse buttons already
    // enabled or disabled.
    Activate();
}

// Leaves the browse button alone, so a row can be turned off while it can still be browsed into.
void frmDataStorageOptions::SetRowUsed(int row, bool used) {
    Label[row]->setEnabled(used);
    DataPathTxt[row]->setEnabled(used);
    SonicClickClearBtn[row]->setEnabled(used);
}

void frmDataStorageOptions::Activate() {
    int used = 0;
    for (int i = 0; i < kRows; ++i) {
        const QString store = modIO::GetRemoteStore(i);
        DataPathTxt[i]->setText(store);
        SetRowUsed(i, !store.isEmpty());
        SonicClickBrowseBtn[i]->setEnabled(!store.isEmpty());
        if (!store.isEmpty()) ++used;
    }
    // A new store can be chosen in the row after as many rows as are set.
    for (int i = 0; i < kRows && i <= used; ++i) SonicClickBrowseBtn[i]->setEnabled(true);
}

void frmDataStorageOptions::Browse_Click(int row) {
    // Every row's picker opens on row 1's folder.
    const QString folder = modBrowseForFolder::BrowseForFolder(
        QStringLiteral("Select Default Data Directory"), DataPathTxt[0]->text());
    // An empty result means the operator cancelled, so the row keeps its old text and state.
    if (folder.isEmpty()) return;
    DataPathTxt[row]->setText(folder);
    DataPathTxt[row]->setCursorPosition(int(folder.size()));
    SetRowUsed(row, true);
    DataPathTxt[row]->setFocus();
    // Opens the next slot; this has no effect on the last row.
    if (row + 1 < kRows) SonicClickBrowseBtn[row + 1]->setEnabled(true);
}

void frmDataStorageOptions::Clear_Click(int row) {
    DataPathTxt[row]->clear();
    SetRowUsed(row, false);
    // Only the next row's Browse is switched off; any text already in that row stays and is saved
    // by OK.
    if (row + 1 < kRows) SonicClickBrowseBtn[row + 1]->setEnabled(false);
}

// Every row is written, so a cleared row stores an empty path.
void frmDataStorageOptions::OK_Click() {
    accept();
    for (int i = 0; i < kRows; ++i) modIO::SetRemoteStore(i, DataPathTxt[i]->text());
    modIO::ReadWriteOrvalisIni(false);
}

// The dialog is shown modally and destroyed when this returns; the caller always gets a null
// QVariant.
QVariant frmDataStorageOptions::Run(QWidget* parent, const QVariantMap&) {
    frmDataStorageOptions form(parent);
    form.exec();
    return QVariant();
}

void RegisterDataStorageOptionsForm() {
    RegisterForm(QStringLiteral("frmDataStorageOptions"), &frmDataStorageOptions::Run);
}
