/*
 * The window of the chiller test utility. It lays out the controls, forwards each event to the
 * ChillerTestUtility held as logic_, and repaints every control from logic_.controls() whenever
 * onChanged fires. Button clicks go through Handle, which reports an OrvalisError instead of
 * letting it escape the Qt slot. The first show runs Form_Activate. Closing the window runs Exit
 * unless the utility has already closed or Exit is greyed. RegisterChillerForms maps each chiller
 * form's name to its Run, so prompts can be opened by name.
 */
#include "instrument/chiller/forms/frmChillerTest.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/utils.h"
#include "instrument/chiller/forms/frmChillerOnOff.h"
#include "instrument/chiller/forms/frmChillerSerialPortWait.h"
#include "instrument/chiller/forms/frmChillerSetPt.h"
#include "platform/errors.h"
#include "platform/prompt.h"

namespace {

// The enabled and the grey look of a button.
void ApplyLook(QPushButton* button, bool enabled) {
    const modUtils::ButtonLook look = modUtils::ButtonLookFor(enabled);
    button->setEnabled(look.enabled);
    const int bgr = look.captionColour;
    // The caption colour is packed blue-green-red, with red in the low byte. For example, 0x0000FF
    // unpacks to r 255, g 0, b 0, which is red.
    const QColor caption((bgr & 0xFF), (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    // The face's brightness falls by two per step of tintBrightness; for example, 0 gives the full
    // 255 and 20 gives 215.
    const QColor face = QColor::fromHsv(210, 200, 255 - 2 * look.tintBrightness);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: %2; padding: 4px 12px; }")
            .arg(caption.name(), face.name()));
}

}  // namespace

frmChillerTest::frmChillerTest(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Chiller Test Utility"));
    // Unlike the prompts, this window has a close box; closeEvent decides whether a close is
    // taken.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    LabelTempCommand = new QLabel(QStringLiteral("Chiller Setpoint:"), this);
    TextSetpointFld = new QLineEdit(this);
    // Read-only because the up-down is the only way to change the set point.
    TextSetpointFld->setReadOnly(true);
    UpDownSetpoint = new QSpinBox(this);
    UpDownSetpoint->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDownSetpoint->setSingleStep(1);
    SonicClickSendBtn = new SonicButton(QStringLiteral("Send"), this);
    LabelChillerTemp = new QLabel(QStringLiteral("Chiller Temperature:"), this);
    TextChillerTempFld = new QLineEdit(this);
    TextChillerTempFld->setReadOnly(true);
    LabelTempUnits = new QLabel(QString::fromUtf8("°C"), this);
    SonicClickReadBtn = new SonicButton(QStringLiteral("Read"), this);
    TextStatus = new QLineEdit(this);
    TextStatus->setReadOnly(true);
    TextStatus->setAlignment(Qt::AlignCenter);
    TextStatus->setMinimumWidth(520);
    SonicClickChillerActionBtn = new SonicButton(QStringLiteral("Find Chiller"), this);
    SonicClickExitBtn = new SonicButton(QStringLiteral("Exit"), this);
    SonicClickHelpBtn = SonicButton::Help(this);

    auto* rows = new QGridLayout;
    rows->addWidget(LabelTempCommand, 0, 0);
    rows->addWidget(TextSetpointFld, 0, 1);
    rows->addWidget(UpDownSetpoint, 0, 2);
    rows->addWidget(SonicClickSendBtn, 0, 3);
    rows->addWidget(LabelChillerTemp, 1, 0);
    rows->addWidget(TextChillerTempFld, 1, 1);
    rows->addWidget(LabelTempUnits, 1, 2);
    rows->addWidget(SonicClickReadBtn, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SonicClickChillerActionBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this, [] { modHelp::ShowHelp(modHelp::kHelpChiller); });
    buttons->addWidget(SonicClickExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(TextStatus);
    layout->addLayout(buttons);

    connect(SonicClickChillerActionBtn, &QPushButton::clicked, this,
            [this] { Handle(&ChillerTestUtility::SonicClickChillerActionBtn_Click); });
    connect(SonicClickReadBtn, &QPushButton::clicked, this,
            [this] { Handle(&ChillerTestUtility::SonicClickReadBtn_Click); });
    connect(SonicClickSendBtn, &QPushButton::clicked, this,
            [this] { Handle(&ChillerTestUtility::SonicClickSendBtn_Click); });
    connect(SonicClickExitBtn, &QPushButton::clicked, this,
            [this] { Handle(&ChillerTestUtility::SonicClickExitBtn_Click); });
    // Not routed through Handle, since the change only copies the value into the set-point text.
    connect(UpDownSetpoint, &QSpinBox::valueChanged, this,
            [this](int v) { logic_.UpDownSetpoint_Change(v); });
    // No help file on this platform yet: the button is shown as the window always had it.
    logic_.onChanged = [this] { Refresh(); };
    // Paints the defaults before the first show.
    Refresh();
}

void frmChillerTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show; activated_ limits Form_Activate to the first one.
    if (activated_) return;
    activated_ = true;
    logic_.Form_Activate();
    SonicClickExitBtn->setFocus();
}

void frmChillerTest::closeEvent(QCloseEvent* event) {
    if (!logic_.controls().closed) {
        // Exit is greyed while a step runs, and the port waits let window events in, so a close
        // arriving mid-exchange is refused.
        if (!logic_.controls().exitEnabled) {
            event->ignore();
            return;
        }
        // Runs the same steps as the Exit button, which sets closed; a close after Exit has
        // already run passes straight through.
        Handle(&ChillerTestUtility::SonicClickExitBtn_Click);
    }
    QDialog::closeEvent(event);
}

void frmChillerTest::Handle(void (ChillerTestUtility::*click)()) {
    try {
        (logic_.*click)();
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, QStringLiteral("frmChillerTest"), e.Description());
    }
}

// Every control is repainted from the state on each change, so the window never holds state of its
// own.
void frmChillerTest::Refresh() {
    const ChillerTestUtility::Controls& c = logic_.controls();
    SonicClickChillerActionBtn->setText(c.actionCaption);
    ApplyLook(SonicClickChillerActionBtn, c.actionEnabled);
    ApplyLook(SonicClickExitBtn, c.exitEnabled);
    ApplyLook(SonicClickReadBtn, c.readEnabled);
    ApplyLook(SonicClickSendBtn, c.sendEnabled);
    for (QWidget* w : {static_cast<QWidget*>(LabelTempCommand), static_cast<QWidget*>(LabelChillerTemp),
                       static_cast<QWidget*>(TextSetpointFld), static_cast<QWidget*>(TextChillerTempFld),
                       static_cast<QWidget*>(LabelTempUnits), static_cast<QWidget*>(UpDownSetpoint)})
        w->setEnabled(c.setPointControlsEnabled);
    {
        // Without the blocker, setRange and setValue would emit valueChanged and call back into
        // UpDownSetpoint_Change and Refresh. The range is set first so the value is clamped to the
        // found model's limits.
        const QSignalBlocker block(UpDownSetpoint);
        UpDownSetpoint->setRange(c.setPointMin, c.setPointMax);
        UpDownSetpoint->setValue(c.setPointText.toInt());
    }
    TextSetpointFld->setText(c.setPointText);
    TextChillerTempFld->setText(c.chillerTempText);
    TextStatus->setText(c.status);
    // Ends the exec in Run.
    if (c.closed) accept();
}

QVariant frmChillerTest::Run(QWidget* parent, const QVariantMap&) {
    // The window lives only for the exec. If Exit never ran, destroying logic_ here clears
    // gbChillerTestOpen.
    frmChillerTest form(parent);
    form.exec();
    return QVariant();
}

void RegisterChillerForms() {
    // These names must match those passed when a form is shown, such as "frmChillerOnOff" from
    // SwitchChiller.
    RegisterForm(QStringLiteral("frmChillerTest"), &frmChillerTest::Run);
    RegisterForm(QStringLiteral("frmChillerSetPt"), &frmChillerSetPt::Run);
    RegisterForm(QStringLiteral("frmChillerOnOff"), &frmChillerOnOff::Run);
    RegisterForm(QStringLiteral("frmChillerSerialPortWait"), &frmChillerSerialPortWait::Run);
}
