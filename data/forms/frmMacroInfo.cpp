/*
 * Shows the stored macro text in a modal, read-only window with an OK button and a Lock button.
 * The constructor builds the widgets once. Activate asks modFileUtils::MacroInfoActivate for a
 * view and copies its label, text and lock caption only when the view was read; otherwise the
 * earlier contents stay. Run keeps one window across calls and shows it modally only when Activate
 * accepts.
 */
#include "data/forms/frmMacroInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "data/macro_file.h"

frmMacroInfo::frmMacroInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Macro File Information"));
    // Custom window hints with only the title hint ask for a title bar without the system buttons,
    // so the window is left through OK.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    lblVersion = new QLabel(QStringLiteral("Macro File Information"), this);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Label1 = new QLabel(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setMinimumSize(380, 200);
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickLockBtn = new SonicButton(QStringLiteral("Lock"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addWidget(SonicClickLockBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblVersion);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);

    connect(SonicClickOKBtn, &QPushButton::clicked, this, &QDialog::hide);
    // Lock passes its current caption to MacroInfoLockClick; a true result re-runs Activate, which
    // may change the caption, enablement and text.
    connect(SonicClickLockBtn, &QPushButton::clicked, this, [this] {
        if (modFileUtils::MacroInfoLockClick(SonicClickLockBtn->text())) Activate();
    });
}

bool frmMacroInfo::Activate() {
    const modFileUtils::MacroInfoView v = modFileUtils::MacroInfoActivate();
    // A refused view returns before any widget changes, so Run does not show the window.
    if (!v.shown) return false;
    SonicClickLockBtn->setEnabled(v.lockEnabled);
    if (v.read) {
        Label1->setText(v.label);
        Text1->setPlainText(v.text);
        SonicClickLockBtn->setText(v.lockCaption);
    }
    return true;
}

QVariant frmMacroInfo::Run(QWidget* parent, const QVariantMap&) {
    // One window for the run: OK hides it and it keeps what it showed for the next time.
    static QPointer<frmMacroInfo> window;
    // QPointer turns null if the window is destroyed, for instance with the parent of the first
    // call, and a new one is then built.
    if (!window) window = new frmMacroInfo(parent);
    if (window->Activate()) window->exec();
    return QVariant();
}
