/*
 * Builds the modal calibrator test window over the shared CalibratorTestUtility returned by
 * TheCalibratorTestUtility(). Its buttons and both temperature inputs forward to that logic, and
 * the logic's onChanged callback redraws the status, the entry, the arrows and the Send button
 * from its Controls. The typed entry and the arrow box stay in step through the logic: each one's
 * change goes to the logic, and the other is then set from controls() with its signals blocked, so
 * no change loops back. The window accepts itself when the controls report closed.
 */
#include "calibration/forms/frmTcCalTest.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "calibration/calibrator_test.h"
#include "core/forms/sonic_button.h"
#include "core/help.h"

frmTcCalTest::frmTcCalTest(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("TC Calibrator Test Utility"));
    TextStatus = new QTextEdit(this);
    TextStatus->setReadOnly(true);
    TextStatus->setAlignment(Qt::AlignCenter);
    TextStatus->setFixedHeight(70);
    TextStatus->setMinimumWidth(440);
    TempComd = new QLineEdit(this);
    TempComd->setMaximumWidth(60);
    // Only the arrows: the entry box beside them shows their value.
    UpDnTemp = new QSpinBox(this);
    UpDnTemp->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDnTemp->setFixedWidth(20);
    // The arrows stay between kLowest and kHighest and move in steps of kStep, and they start at
    // the utility's current value.
    UpDnTemp->setRange(CalibratorTestUtility::kLowest, CalibratorTestUtility::kHighest);
    UpDnTemp->setSingleStep(CalibratorTestUtility::kStep);
    UpDnTemp->setValue(TheCalibratorTestUtility().controls().upDownValue);
    SonicClickFindTCCalibratorBtn = new SonicButton(QStringLiteral("Find TC Calibrator"), this);
    SonicClickSendTempBtn = new SonicButton(QStringLiteral("Send Temp"), this);
    SonicClickExitBtn = new SonicButton(QStringLiteral("Exit"), this);
    SonicClickHelpBtn = SonicButton::Help(this);

    auto* send = new QHBoxLayout;
    send->addWidget(new QLabel(QString::fromUtf8("Temperature (°C):"), this));
    auto* entry = new QHBoxLayout;
    entry->setSpacing(2);
    entry->addWidget(TempComd);
    entry->addWidget(UpDnTemp);
    send->addLayout(entry);
    send->addWidget(SonicClickSendTempBtn);
    send->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SonicClickFindTCCalibratorBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);
    buttons->addWidget(SonicClickExitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextStatus);
    layout->addLayout(send);
    layout->addLayout(buttons);

    CalibratorTestUtility& logic = TheCalibratorTestUtility();
    connect(SonicClickFindTCCalibratorBtn, &QPushButton::clicked, this,
            [&logic] { logic.SonicClickFindTCCalibratorBtn_Click(); });
    connect(SonicClickSendTempBtn, &QPushButton::clicked, this,
            [this, &logic] { logic.SonicClickSendTempBtn_Click(TempComd->text()); });
    connect(SonicClickExitBtn, &QPushButton::clicked, this, [&logic] { logic.SonicClickExitBtn_Click(); });
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpTcCalibration); });
    // An arrow click reports its new value. The logic then updates the entry text, which reaches
    // the window through the next Refresh.
    connect(UpDnTemp, &QSpinBox::valueChanged, this, [&logic](int v) { logic.UpDnTemp_Change(v); });
    connect(TempComd, &QLineEdit::textEdited, this, [this, &logic](const QString& text) {
        logic.TempComd_Change(text);
        // Blocked so that setting the arrows from the typed text does not fire valueChanged and
        // send a value back to UpDnTemp_Change over what was typed.
        const QSignalBlocker quiet(UpDnTemp);
        UpDnTemp->setValue(logic.controls().upDownValue);
    });
    // Assigned last, after every widget it redraws exists. The destructor clears it so no redraw
    // reaches a deleted window.
    logic.onChanged = [this] { Refresh(); };
}

frmTcCalTest::~frmTcCalTest() { TheCalibratorTestUtility().onChanged = nullptr; }

void frmTcCalTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Form_Activate runs only on the first showing, however many times the dialog is shown.
    if (activated_) return;
    activated_ = true;
    TheCalibratorTestUtility().Form_Activate();
}

void frmTcCalTest::Refresh() {
    const CalibratorTestUtility::Controls& c = TheCalibratorTestUtility().controls();
    TextStatus->setPlainText(c.status);
    // Set only when it differs, so typing keeps its caret.
    if (TempComd->text() != c.temperatureText) TempComd->setText(c.temperatureText);
    {
        // Blocked here as well, so a redraw never counts as the operator moving the arrows.
        const QSignalBlocker quiet(UpDnTemp);
        UpDnTemp->setValue(c.upDownValue);
    }
    // setPlainText replaces the document and with it the paragraph alignment, so the centring is
    // set again after each update.
    TextStatus->setAlignment(Qt::AlignCenter);
    SonicClickSendTempBtn->setEnabled(c.sendEnabled);
    if (c.closed) accept();
}

QVariant frmTcCalTest::Run(QWidget* parent, const QVariantMap&) {
    frmTcCalTest form(parent);
    form.exec();
    // Returns no value; everything the test produced stays in the shared utility.
    return QVariant();
}
