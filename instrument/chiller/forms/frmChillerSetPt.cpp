/*
 * Builds the modal "Change Chiller Set Pt. Now To: n °C" prompt with OK and Help. Run shows it
 * with the SetPt argument and returns once the operator presses OK.
 */
#include "instrument/chiller/forms/frmChillerSetPt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "instrument/chiller/forms/chiller_prompt_style.h"
#include "platform/vb_format.h"

frmChillerSetPt::frmChillerSetPt(short setPoint, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manual Chiller Setting Required"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    ApplyChillerPromptStyle(this);

    labSetChiller = new QLabel(QStringLiteral("Change Chiller Set Pt. Now To: "), this);
    // Shown as a whole number; for example, 18 appears as 18.
    LabelTemp = new QLabel(Vb::Format(setPoint, QStringLiteral("#")), this);
    LabelTemp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickOKBtn->setDefault(true);
    SonicClickHelpBtn = SonicButton::Help(this);

    auto* line = new QHBoxLayout;
    line->addWidget(labSetChiller);
    line->addWidget(LabelTemp);
    line->addWidget(new QLabel(QString::fromUtf8("°C"), this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addWidget(SonicClickHelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addLayout(buttons);
    // OK clears gbUserAbort before accepting. Since reject is overridden, OK is the only way the
    // dialog ends.
    connect(SonicClickOKBtn, &QPushButton::clicked, this, [this] {
        gbUserAbort = false;
        accept();
    });
    connect(SonicClickHelpBtn, &QPushButton::clicked, this, [] { modHelp::ShowHelp(modHelp::kHelpChiller); });
}

QVariant frmChillerSetPt::Run(QWidget* parent, const QVariantMap& args) {
    // A missing SetPt reads as 0.
    frmChillerSetPt form(short(args.value(QStringLiteral("SetPt")).toInt()), parent);
    // The operator is to act now: the normal pointer while the question is up.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    form.exec();
    if (busy) QApplication::restoreOverrideCursor();
    return QVariant();
}
