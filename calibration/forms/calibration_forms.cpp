/*
 * Builds two modal dialogs in code and registers them by form name with RegisterForm. The
 * clean-surfaces prompt returns OK as true and Cancel as false. The calibrator-numbers form
 * returns a map of its five entries, prefilled from the caller's arguments under the same keys.
 * Both dialogs lose their close box, and the numbers form also ignores Escape.
 */
#include "calibration/forms/calibration_forms.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "platform/prompt.h"

namespace {

// No close box: the window's own buttons are the only way out.
void NoCloseBox(QDialog& dialog, const QString& caption) {
    // CustomizeWindowHint with only the title hint keeps the title bar but drops the close,
    // minimise and maximise buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowTitle(caption);
}

// frmCalCleanTestFaces: true for OK, false for Cancel.
QVariant RunCleanTestFaces(QWidget* parent, const QVariantMap&) {
    QDialog dialog(parent);
    NoCloseBox(dialog, QStringLiteral("Clean Test Surfaces"));
    auto* body = new QVBoxLayout(&dialog);
    // The dialog takes its layout's size and cannot be resized.
    body->setSizeConstraint(QLayout::SetFixedSize);
    auto* text = new QLabel(
        QStringLiteral(
            "After cleaning the test surfaces, move the Test Head into contact with the Test Stage."),
        &dialog);
    text->setObjectName(QStringLiteral("lblVersion"));
    text->setWordWrap(true);
    text->setFixedWidth(340);
    body->addWidget(text);
    auto* buttons = new QHBoxLayout;
    auto* ok = new SonicButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("SonicClickOKBtn"));
    auto* cancel = new SonicButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("SonicClickCancelButton"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    body->addLayout(buttons);
    // Escape calls reject, so it returns false just as Cancel does.
    return dialog.exec() == QDialog::Accepted;
}

// Escape does not close it: OK is the only way out.
class OkOnlyDialog : public QDialog {
  public:
    using QDialog::QDialog;
    // The empty override swallows Escape and any other reject() call. Only accept, through OK,
    // ends the dialog.
    void reject() override {}
};

// frmTcCalSerialNum: the reference standards of a complete calibration, the last
// entries of this run filled in.
QVariant RunTcCalSerialNum(QWidget* parent, const QVariantMap& args) {
    OkOnlyDialog dialog(parent);
    NoCloseBox(dialog, QStringLiteral("System Calibration"));
    auto* body = new QVBoxLayout(&dialog);
    body->setSizeConstraint(QLayout::SetFixedSize);
    auto* heading = new QLabel(QStringLiteral("Specify Calibrator Numbers"), &dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body->addWidget(heading);
    auto* grid = new QGridLayout;
    // Each key serves as the box's object name, the argument key it is filled from and the key of
    // the result. The order of the entries gives the grid rows.
    const struct {
        const char* key;
        const char* caption;
    } fields[] = {{"txtTcSerial", "Tc Calibrator Serial #:"},
                  {"txtTcCert", "Tc Calibrator Cert #:"},
                  {"txtTIMserial", "Refcalor Serial #:"},
                  {"txtTIMCert", "Refcalor Cert #:"},
                  {"OperatorName", "Operator's Name:"}};
    QList<QLineEdit*> boxes;
    int row = 0;
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromLatin1(f.caption), &dialog);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A key missing from the arguments gives an empty box.
        auto* box = new QLineEdit(args.value(QString::fromLatin1(f.key)).toString(), &dialog);
        box->setObjectName(QString::fromLatin1(f.key));
        box->setFixedWidth(200);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        boxes << box;
        ++row;
    }
    body->addLayout(grid);
    auto* note =
        new QLabel(QStringLiteral("Make sure the latest Orvalis version from the Brenmark web site is "
                                  "installed before calibrating."),
                   &dialog);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #FF0000;"));
    body->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* ok = new SonicButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("SonicClickOKBtn"));
    SonicButton* help = SonicButton::Help(&dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Help shows the Calibration tab's help and leaves the dialog open.
    QObject::connect(help, &QPushButton::clicked, &dialog,
                     [] { modHelp::ShowHelp(modHelp::kHelpCalibrationTab); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(help);
    body->addLayout(buttons);
    // The exec result is not needed: OK is the only way to reach the next line.
    dialog.exec();
    QVariantMap entries;
    // The boxes were added in field order, so index i pairs each box with its key. All five keys
    // are returned, even when empty.
    for (int i = 0; i < boxes.size(); ++i) entries[QString::fromLatin1(fields[i].key)] = boxes[i]->text();
    return entries;
}

}  // namespace

void RegisterCalibrationForms() {
    RegisterForm(QStringLiteral("frmCalCleanTestFaces"), &RunCleanTestFaces);
    RegisterForm(QStringLiteral("frmTcCalSerialNum"), &RunTcCalSerialNum);
}
