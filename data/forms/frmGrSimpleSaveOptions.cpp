/*
 * Asks for the file name, format and background of a saved chart picture. Run builds the dialog,
 * Open fills it, exec waits and Result reads the choice back. canceled_ stays true unless OK
 * passes its check, so any other way out counts as a cancel.
 */
#include "data/forms/frmGrSimpleSaveOptions.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "platform/prompt.h"

namespace {
// These format numbers index optImgType and are the ImgType handed back.
constexpr int kBmp = 0;
constexpr int kJpeg = 1;
constexpr int kPng = 2;
}  // namespace

frmGrSimpleSaveOptions::frmGrSimpleSaveOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGrSimpleSaveOptions"));
    setWindowTitle(QStringLiteral("Graph Save Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);

    auto* nameFrame = new QGroupBox(QStringLiteral("File Name"), this);
    auto* nameLayout = new QVBoxLayout(nameFrame);
    txtBoxFileName = new QLineEdit(nameFrame);
    txtBoxFileName->setMinimumWidth(260);
    nameLayout->addWidget(txtBoxFileName);
    layout->addWidget(nameFrame);

    auto* formatFrame = new QGroupBox(QStringLiteral("Image Format"), this);
    auto* formatLayout = new QHBoxLayout(formatFrame);
    optImgType[kJpeg] = new QRadioButton(QStringLiteral("JPEG"), formatFrame);
    optImgType[kBmp] = new QRadioButton(QStringLiteral("BMP"), formatFrame);
    optImgType[kPng] = new QRadioButton(QStringLiteral("PNG"), formatFrame);
    // The buttons are shown in the order JPEG, BMP, PNG; the index, not the position, is the
    // format number.
    for (int i : {kJpeg, kBmp, kPng}) formatLayout->addWidget(optImgType[i]);
    layout->addWidget(formatFrame);

    chkBoxNegativeImage = new QCheckBox(QStringLiteral("Use White Background"), this);
    chkBoxNegativeImage->setChecked(true);
    layout->addWidget(chkBoxNegativeImage);

    auto* buttons = new QHBoxLayout;
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    SonicClickCancelSmlBtn = new SonicButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(SonicClickOKBtn);
    buttons->addWidget(SonicClickCancelSmlBtn);
    layout->addLayout(buttons);
    connect(SonicClickOKBtn, &QPushButton::clicked, this, [this] { SonicClickOKBtn_Click(); });
    connect(SonicClickCancelSmlBtn, &QPushButton::clicked, this, [this] {
        canceled_ = true;
        reject();
    });
}

void frmGrSimpleSaveOptions::Open(const QString& fileName, bool useNegImage) {
    optImgType[kJpeg]->setChecked(true);
    chkBoxNegativeImage->setChecked(useNegImage);
    txtBoxFileName->setText(fileName);
    txtBoxFileName->selectAll();
    txtBoxFileName->setFocus();
    // Closing with the title bar skips both buttons and so leaves the result canceled.
    canceled_ = true;
}

void frmGrSimpleSaveOptions::SonicClickOKBtn_Click() {
    // A blank or space-only name is refused with a message, and the dialog stays open.
    if (txtBoxFileName->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Please enter a filename to save to!"), Vb::vbExclamation);
        return;
    }
    canceled_ = false;
    accept();
}

QVariantMap frmGrSimpleSaveOptions::Result() const {
    int type = kJpeg;
    // The first checked button wins; JPEG is used when none is checked.
    for (int i : {kBmp, kJpeg, kPng})
        if (optImgType[i]->isChecked()) {
            type = i;
            break;
        }
    return {{QStringLiteral("Canceled"), canceled_},
            {QStringLiteral("ImgType"), type},
            {QStringLiteral("UseNegImage"), chkBoxNegativeImage->isChecked()},
            {QStringLiteral("Filename"), txtBoxFileName->text()}};
}

// The dialog lives on the stack: exec blocks until it closes, and the result is read before the
// dialog is destroyed.
QVariant frmGrSimpleSaveOptions::Run(QWidget* parent, const QVariantMap& args) {
    frmGrSimpleSaveOptions dialog(parent);
    dialog.Open(args.value(QStringLiteral("Filename")).toString(),
                args.value(QStringLiteral("UseNegImage"), true).toBool());
    dialog.exec();
    return dialog.Result();
}
