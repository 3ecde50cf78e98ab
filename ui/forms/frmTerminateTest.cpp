#include "ui/forms/frmTerminateTest.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"
#include "sequencer/termination.h"
#include "ui/termination_dialog.h"

frmTerminateTest::frmTerminateTest(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Termination Request"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    LabelQuery = new QLabel(QStringLiteral("Do you want to end this test?"), this);
    QFont large = LabelQuery->font();
    large.setBold(true);
    if (large.pixelSize() > 0)
        large.setPixelSize(large.pixelSize() * 3 / 2);
    else
        large.setPointSizeF(large.pointSizeF() * 1.5);
    LabelQuery->setFont(large);
    LabelQuery->setStyleSheet(QStringLiteral("color: #FF0000;"));
    LabelQuery->setAlignment(Qt::AlignCenter);
    for (QLabel*& label : lblSaveOrNot) {
        label = new QLabel(QStringLiteral("(Test results will be saved to file)"), this);
        label->setAlignment(Qt::AlignCenter);
        // Room for the longest text, so the dialog keeps its size whatever it says.
        label->setMinimumWidth(360);
    }
    SonicClickYesBtn = new SonicButton(QStringLiteral("Yes"), this);
    SonicClickNoBtn = new SonicButton(QStringLiteral("No"), this);
    for (SonicButton* button : {SonicClickYesBtn, SonicClickNoBtn}) button->setMinimumWidth(90);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickYesBtn);
    buttons->addSpacing(24);
    buttons->addWidget(SonicClickNoBtn);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(LabelQuery);
    layout->addSpacing(6);
    layout->addWidget(lblSaveOrNot[0]);
    layout->addWidget(lblSaveOrNot[1]);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SonicClickYesBtn, &QPushButton::clicked, this, &frmTerminateTest::SonicClickYesBtn_Click);
    connect(SonicClickNoBtn, &QPushButton::clicked, this, &frmTerminateTest::SonicClickNoBtn_Click);
}

namespace {
QPointer<frmTerminateTest> gDialog;  // the one dialog shown
}  // namespace

void frmTerminateTest::OfferChanged() {
    // A Yes given while the tick ran means what the dialog said then: the new texts follow it.
    ChangeShownWindow([] {
        if (!gDialog || gDialog->unloading_ || gbExitRequest) return;
        // The test it was asked about has ended: the dialog goes with it.
        if (modUtils::CurrentStopOffer().what == modUtils::StopOffer::kNothing) return gDialog->Unload();
        gDialog->ShowTexts();
    });
}

void frmTerminateTest::ShowTexts() {
    const TerminationTexts texts = TerminationDialog::Texts();
    setWindowTitle(texts.caption);
    LabelQuery->setText(texts.query);
    lblSaveOrNot[0]->setText(texts.saveOrNot[0]);
    lblSaveOrNot[1]->setText(texts.saveOrNot[1]);
}

void frmTerminateTest::Form_Activate() { SonicClickNoBtn->setFocus(); }

bool frmTerminateTest::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return QDialog::event(event);
}

void frmTerminateTest::closeEvent(QCloseEvent* event) {
    // Only Yes and No take the dialog away: closed otherwise, a stop request would be left
    // with no dialog to answer it.
    // (QDialog's own close would reject, which this dialog does not do.)
    if (unloading_)
        event->accept();
    else
        event->ignore();
}

void frmTerminateTest::Unload() {
    unloading_ = true;
    close();  // deleted once control is back in the event loop
}

void frmTerminateTest::SonicClickYesBtn_Click() {
    // Greyed first, so a second press cannot act twice.
    SonicClickYesBtn->setEnabled(false);
    SonicClickNoBtn->setEnabled(false);
    if (!gbExitRequest || !TerminationDialog::StaysUpWhileSessionEnds()) Unload();
    TerminationDialog::Yes();
}

void frmTerminateTest::SonicClickNoBtn_Click() {
    Unload();
    TerminationDialog::No();
}

QVariant frmTerminateTest::Run(QWidget* parent, const QVariantMap&) {
    // One answered already is on its way out: a new request gets a new dialog.
    if (!gDialog || gDialog->unloading_) gDialog = new frmTerminateTest(parent);
    // The tick tells each change of what Yes does; the texts follow at once.
    modUtils::SetStopOfferShown(&frmTerminateTest::OfferChanged);
    gDialog->ShowTexts();
    gDialog->Form_Activate();
    gDialog->show();
    gDialog->raise();
    gDialog->activateWindow();
    return QVariant::fromValue<QWidget*>(gDialog.data());
}

void RegisterTerminateTestForm() { RegisterForm(QStringLiteral("frmTerminateTest"), &frmTerminateTest::Run); }
