/*
 * Builds the modal "Turn Chiller ON/OFF Now" prompt with a single OK button, so the operator can
 * switch the chiller by hand and confirm.
 */
#include "instrument/chiller/forms/frmChillerOnOff.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "instrument/chiller/forms/chiller_prompt_style.h"

frmChillerOnOff::frmChillerOnOff(bool onOffStatus, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manual Chiller On/Off Control"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    ApplyChillerPromptStyle(this);

    LabelOnOff = new QLabel(onOffStatus ? QStringLiteral("ON") : QStringLiteral("OFF"), this);
    // The wanted state is shown in red, so it stands out from the rest of the line.
    LabelOnOff->setStyleSheet(QStringLiteral("color: red;"));
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickOKBtn->setDefault(true);

    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Turn Chiller"), this));
    line->addWidget(LabelOnOff);
    line->addWidget(new QLabel(QStringLiteral("Now"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(SonicClickOKBtn, 0, Qt::AlignHCenter);
    connect(SonicClickOKBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QVariant frmChillerOnOff::Run(QWidget* parent, const QVariantMap& args) {
    frmChillerOnOff form(args.value(QStringLiteral("OnOffStatus")).toBool(), parent);
    // Cleared before the prompt opens, and the prompt offers no way to abort, so the flag is false
    // afterwards.
    gbUserAbort = false;
    // Blocks until OK is pressed; the reply is always an empty QVariant.
    form.exec();
    return QVariant();
}
