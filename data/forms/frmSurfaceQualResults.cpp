/*
 * Builds a modal dialog whose content comes from one modFileUtils::SurfaceDialogActivate call made
 * in the constructor: caption, title, message, OK caption, an optional coloured grade box and
 * whether Cancel shows. OK calls SurfaceDialogOk and then accepts. Cancel, Escape and the close
 * box all pass through reject, which calls SurfaceDialogCancel at most once and only when Cancel
 * was shown. Run builds a fresh dialog on the stack for each call.
 */
#include "data/forms/frmSurfaceQualResults.h"

#include <QColor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "data/surface_eval.h"
#include "platform/program_fonts.h"

frmSurfaceQualResults::frmSurfaceQualResults(bool forDataEval, QWidget* parent) : QDialog(parent) {
    setModal(true);
    lblTitle = new QLabel(this);
    lblTitle->setAlignment(Qt::AlignCenter);
    // The title and the grade share this font, scaled by 1.3 and bold.
    QFont bold = ProgramFonts::Scaled(lblTitle->font(), 1.3);
    bold.setBold(true);
    lblTitle->setFont(bold);
    ConditionMsg = new QLabel(this);
    ConditionMsg->setWordWrap(true);
    ConditionMsg->setMinimumWidth(420);
    gradeFrame = new QGroupBox(this);
    lblGrade = new QLabel(gradeFrame);
    lblGrade->setAlignment(Qt::AlignCenter);
    lblGrade->setFont(bold);
    (new QVBoxLayout(gradeFrame))->addWidget(lblGrade);

    // The caption stays empty until the view below supplies it.
    SonicClickOKBtn = new SonicButton(QString(), this);
    SonicClickCancel = new SonicButton(QStringLiteral("Cancel"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addWidget(SonicClickCancel);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(ConditionMsg);
    layout->addWidget(gradeFrame);
    layout->addLayout(buttons);

    // The widgets must exist first, because every field of the view is written straight into them.
    const modFileUtils::SurfaceDialogView v = modFileUtils::SurfaceDialogActivate(forDataEval);
    setWindowTitle(v.caption);
    lblTitle->setText(v.title);
    ConditionMsg->setText(v.message);
    SonicClickOKBtn->setText(v.okCaption);
    gradeFrame->setVisible(v.gradeVisible);
    lblGrade->setText(v.gradeText);
    // A negative colour keeps the label's default style.
    if (v.gradeColour >= 0) {
        // The value holds red in the low byte: 0x0000FF gives QColor(255, 0, 0), named "#ff0000".
        const QColor colour(v.gradeColour & 0xFF, (v.gradeColour >> 8) & 0xFF, (v.gradeColour >> 16) & 0xFF);
        lblGrade->setStyleSheet("color: " + colour.name());
    }
    SonicClickCancel->setVisible(v.cancelVisible);
    // Only a dialog that shows Cancel treats leaving it as a cancel; the results dialog just
    // closes.
    cancelable_ = v.cancelVisible;
    helpContext_ = v.helpContext;

    connect(SonicClickOKBtn, &QPushButton::clicked, this, [this] {
        modFileUtils::SurfaceDialogOk();
        // accept does not go through reject, so OK never also sends the cancel.
        accept();
    });
    connect(SonicClickCancel, &QPushButton::clicked, this, &frmSurfaceQualResults::reject);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this, [this] { modHelp::ShowHelp(helpContext_); });
}

void frmSurfaceQualResults::reject() {
    if (cancelable_) {
        cancelable_ = false;  // once, however the window is left
        modFileUtils::SurfaceDialogCancel();
    }
    QDialog::reject();
}

QVariant frmSurfaceQualResults::Run(QWidget* parent, const QVariantMap& args) {
    // A missing "ForDataEval" key converts to false.
    frmSurfaceQualResults dialog(args.value(QStringLiteral("ForDataEval")).toBool(), parent);
    dialog.exec();
    return QVariant();
}
