/*
 * Builds the modal compression-ratio wizard as a thin view over the shared gCompressionWizard
 * state. Each operator action (the arrows, the main button, Cancel) and each one-second timer tick
 * first calls into CompressionWizard and then calls Render, which copies the state's texts into
 * the widgets. Every show resets the state through CompressionWizard::Open before the first draw.
 * The state also decides whether the timer runs and when the dialog closes, because Render accepts
 * the dialog once the state marks it not visible.
 */
#include "sequencer/forms/frmCompressionWizard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "sequencer/compression_wizard.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/summary_windows.h"

namespace {

// Read-only, right-aligned box of fixed width; its text is only ever written by Render.
QLineEdit* LockedBox(QWidget* parent, int width) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(width);
    return box;
}

}  // namespace

frmCompressionWizard::frmCompressionWizard(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Thickness Compression-Ratio Wizard"));
    // CustomizeWindowHint with only WindowTitleHint leaves out the close box, so together with the
    // empty reject override the operator can leave only through the wizard's own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    CompressionRatio = LockedBox(this, 60);
    UpDownCompRatioUp = new QToolButton(this);
    UpDownCompRatioUp->setArrowType(Qt::UpArrow);
    UpDownCompRatioDown = new QToolButton(this);
    UpDownCompRatioDown->setArrowType(Qt::DownArrow);
    // The two arrows are stacked with no spacing at 22 by 13 pixels, so together they sit beside
    // the ratio box like one spin control.
    for (QToolButton* b : {UpDownCompRatioUp, UpDownCompRatioDown}) b->setFixedSize(22, 13);
    auto* upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    upDown->addWidget(UpDownCompRatioUp);
    upDown->addWidget(UpDownCompRatioDown);
    GentleGaugedThickness = LockedBox(this, 80);
    Label3 = new QLabel(this);
    Label3->setMinimumWidth(40);

    auto* ratioLabel = new QLabel(QStringLiteral("Desired thickness-compression ratio"), this);
    auto* gaugedLabel = new QLabel(
        QStringLiteral("Gauged sample starting-thickness  (after gentle contact w/ hand wheel)"), this);
    gaugedLabel->setWordWrap(true);
    gaugedLabel->setFixedWidth(250);

    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
    // A minimum of three text lines lets a wrapped instruction fit without the fixed-size window
    // growing.
    Label1->setMinimumHeight(3 * fontMetrics().height());
    Label1->setAlignment(Qt::AlignCenter);
    // Hidden until the thickness is computed, without the window changing its size.
    QSizePolicy keep = Label1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Label1->setSizePolicy(keep);

    SonicClickComputeThicknessBtn = new SonicButton(QStringLiteral("Compute Required Thickness"), this);
    SonicClickComputeThicknessBtn->setDefault(true);
    SonicClickComputeThicknessBtn->setMinimumWidth(200);
    SonicClickCancelSmlBtn = new SonicButton(QStringLiteral("Cancel"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(40);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(ratioLabel, 0, 0);
    auto* ratioRow = new QHBoxLayout;
    ratioRow->setSpacing(2);
    ratioRow->addWidget(CompressionRatio);
    ratioRow->addLayout(upDown);
    grid->addLayout(ratioRow, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    grid->addWidget(gaugedLabel, 1, 0);
    grid->addWidget(GentleGaugedThickness, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label3, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SonicClickComputeThicknessBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickCancelSmlBtn);
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    Timer1Sec = new QTimer(this);
    Timer1Sec->setInterval(1000);
    connect(Timer1Sec, &QTimer::timeout, this, &frmCompressionWizard::Timer1Sec_Timer);
    // Each arrow steps the ratio by one in the wizard state and redraws; the ratio box is
    // read-only, so this is the only way the ratio changes here.
    connect(UpDownCompRatioUp, &QToolButton::clicked, this, [this] {
        CompressionWizard::StepRatio(1);
        Render();
    });
    connect(UpDownCompRatioDown, &QToolButton::clicked, this, [this] {
        CompressionWizard::StepRatio(-1);
        Render();
    });
    connect(SonicClickComputeThicknessBtn, &QPushButton::clicked, this,
            &frmCompressionWizard::SonicClickComputeThicknessBtn_Click);
    connect(SonicClickCancelSmlBtn, &QPushButton::clicked, this,
            &frmCompressionWizard::SonicClickCancelSmlBtn_Click);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpCompressionWizard); });
    // Fixed to the preferred size once every widget is placed; Label1 keeps its space when hidden,
    // so this size holds in every state.
    setFixedSize(sizeHint());
    SonicClickComputeThicknessBtn->setFocus();
}

void frmCompressionWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Open runs on each show, after the base show event, so the state is set fresh before Render
    // first draws it.
    CompressionWizard::Open();
    Render();
}

// Every text is copied from the state on each call, so the widgets hold nothing the state does
// not. The timer is started only when it is not already running, because start() on an active
// QTimer restarts its interval and a click within the second would push the next tick back.
void frmCompressionWizard::Render() {
    const CompressionWizardState& w = gCompressionWizard;
    CompressionRatio->setText(w.ratioText);
    GentleGaugedThickness->setText(w.gaugedText);
    Label3->setText(w.unitsText);
    Label1->setText(w.instruction);
    Label1->setVisible(w.instructionVisible);
    SonicClickComputeThicknessBtn->setText(w.mainButtonText);
    if (w.timerOn && !Timer1Sec->isActive()) Timer1Sec->start();
    if (!w.timerOn) Timer1Sec->stop();
    // Closing is driven by the state: once a call sets visible false, done(Accepted) ends the exec
    // in Run. The isVisible check keeps Render from closing a dialog that is already hidden.
    if (!w.visible && isVisible()) done(QDialog::Accepted);
}

void frmCompressionWizard::Timer1Sec_Timer() {
    CompressionWizard::Tick();
    Render();
}

void frmCompressionWizard::SonicClickComputeThicknessBtn_Click() {
    CompressionWizard::MainButton();
    Render();
}

void frmCompressionWizard::SonicClickCancelSmlBtn_Click() {
    CompressionWizard::Cancel();
    Render();
}

// Builds the dialog on the stack and blocks in exec until the state closes it; the args are
// ignored and nothing is returned.
QVariant frmCompressionWizard::Run(QWidget* parent, const QVariantMap&) {
    frmCompressionWizard form(parent);
    form.exec();
    return QVariant();
}
