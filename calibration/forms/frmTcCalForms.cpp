/*
 * Builds the thermocouple calibration windows as thin views over modTcCal logic. The type choice
 * owns its logic, while the settling wait and the deviation list draw from the shared
 * TcCalSettling() and TcCalDeviation() instances. Each window forwards its button clicks to that
 * logic and redraws itself from the logic's Controls through an onChanged callback, closing once
 * the controls say its step is over. The type window runs modally and returns the negation of
 * gbUserAbort. The wait and setup windows are shown without waiting and returned to the caller.
 * Each pair of manual and serial names shares one class and one runner.
 */
#include "calibration/forms/frmTcCalForms.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "platform/program_fonts.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace {

const QString kRed = QStringLiteral("color: #ff0000; font-weight: bold; font-size: 12pt;");
const QString kSettlingText = QString::fromUtf8(
    "Tc Amplifiers must be allowed to stabilize after being connected to the Tc Calibrator.   "
    "After this 3 minute \"warm-up\" period, the calibration will commence.");

// The instruction lines word-wrap, so long text makes the window taller instead of wider.
QLabel* Wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// ---- frmTcCalType --------------------------------------------------------------------------

frmTcCalType::frmTcCalType(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tc Calibrator Type Selection"));
    auto* group = new QGroupBox(QStringLiteral("Select Tc Calibrator Type"), this);
    auto* options = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    // TypeNames() is indexed with i up to KitBtn.size(), which is 5, so it must hold at least that
    // many names. Each button's group id is its index, and that index is what OK_Click receives.
    for (int i = 0; i < int(KitBtn.size()); ++i) {
        KitBtn[size_t(i)] = new QRadioButton(modTcCal::TcCalTypeChoice::TypeNames()[i], group);
        buttons->addButton(KitBtn[size_t(i)], i);
        options->addWidget(KitBtn[size_t(i)]);
    }
    SonicClickOKBtn = new SonicButton(QStringLiteral("OK"), this);
    QPushButton* help = SonicButton::Help(this);
    connect(help, &QPushButton::clicked, this, [] { modHelp::ShowHelp(modHelp::kHelpTcCalibration); });
    auto* row = new QHBoxLayout;
    row->addWidget(SonicClickOKBtn);
    row->addStretch();
    row->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(row);
    setMinimumWidth(300);
    connect(SonicClickOKBtn, &QPushButton::clicked, this, [this, buttons] {
        // checkedId() is -1 when no button is checked. The max turns that into 0, so pressing OK
        // with nothing checked chooses the first type.
        logic_.OK_Click(std::max(buttons->checkedId(), 0));
        accept();
    });
}

void frmTcCalType::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every showing; activated_ limits Form_Activate and the preselection to the
    // first one.
    if (activated_) return;
    activated_ = true;
    logic_.Form_Activate();
    // selected() indexes KitBtn directly, so it must lie between 0 and 4.
    KitBtn[size_t(logic_.selected())]->setChecked(true);
}

QVariant frmTcCalType::Run(QWidget* parent, const QVariantMap&) {
    frmTcCalType form(parent);
    form.exec();
    // The result comes from the global abort flag, not from how exec() ended, so whatever the
    // logic set in gbUserAbort decides it.
    return !gbUserAbort;
}

// ---- frmTcCalWait and frmTcCalWaitMan -------------------------------------------------------

frmTcCalWait::frmTcCalWait(bool manual, short channel, QWidget* parent) : QDialog(parent), manual_(manual) {
    setWindowTitle(QStringLiteral("Starting Tc Calibration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* heading = new QLabel(QStringLiteral("Tc Amplifier Settling Period"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    heading->setAlignment(Qt::AlignCenter);
    Countdown = new QLabel(
        modTcCal::TcCalSettlingWait::CountdownText(modTcCal::TcCalSettlingWait::kSettlingSeconds), this);
    Countdown->setStyleSheet(kRed);
    Countdown->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    LabInstr[0] = Wrapped(kSettlingText, this);
    setMinimumWidth(460);
    layout->addWidget(LabInstr[0]);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The buttons talk to the shared settling logic rather than to this window; the window only
    // displays that logic's state.
    modTcCal::TcCalSettlingWait& logic = modTcCal::TcCalSettling();
    if (manual) {
        LabInstr[1] =
            Wrapped("1)  Connect PieCal Tc port to Conduvant Tc port #" + QString::number(channel), this);
        LabInstr[2] = Wrapped(QStringLiteral("2)  Set calibrator to 10 deg. C"), this);
        LabInstr[3] = Wrapped(QStringLiteral("3)  Hit Continue button"), this);
        for (int i = 1; i <= 3; ++i) layout->addWidget(LabInstr[size_t(i)]);
        SonicClickContinueBtn = new SonicButton(QStringLiteral("Continue"), this);
        buttons->addWidget(SonicClickContinueBtn);
        connect(SonicClickContinueBtn, &QPushButton::clicked, this, [&logic] { logic.Continue_Click(); });
        SonicClickAbortBtn = new SonicButton(QStringLiteral("Abort"), this);
    } else {
        SonicClickAbortBtn = new SonicButton(QStringLiteral("Abort Calibration"), this);
    }
    layout->addWidget(Countdown);
    buttons->addWidget(SonicClickAbortBtn);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(SonicClickAbortBtn, &QPushButton::clicked, this, [&logic] { logic.Abort_Click(); });
    // This assignment points the shared logic's onChanged at this window, replacing whatever
    // callback an earlier wait window had left there.
    logic.onChanged = RefreshShownWindow(this, [this] { Refresh(); });
    // Draws once from the current controls, so the window opens in the logic's present state
    // rather than with its construction defaults.
    Refresh();
}

void frmTcCalWait::Refresh() {
    const modTcCal::TcCalSettlingWait::Controls& c = modTcCal::TcCalSettling().controls();
    // An empty countdown or waitLine leaves the text already shown in place.
    if (!c.countdown.isEmpty()) Countdown->setText(c.countdown);
    Countdown->setVisible(c.countdownVisible);
    if (manual_) {
        LabInstr[0]->setVisible(!c.instructionsShown);
        LabInstr[1]->setVisible(c.instructionsShown);
        LabInstr[2]->setVisible(c.instructionsShown);
        if (!c.waitLine.isEmpty()) LabInstr[3]->setText(c.waitLine);
        SonicClickContinueBtn->setEnabled(c.continueEnabled);
    }
    // isVisible keeps the constructor's first Refresh from accepting a window that has not been
    // shown yet.
    if (!c.open && isVisible()) accept();
}

void frmTcCalWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (SonicClickContinueBtn) SonicClickContinueBtn->setFocus();
}

void frmTcCalWait::closeEvent(QCloseEvent* event) {
    // spontaneous() is true for a close that comes from the window manager. Such a close is
    // refused and turned into an abort, and the window waits for the logic to close it through
    // Refresh. Closes made by the program itself pass through.
    if (event->spontaneous()) {
        event->ignore();
        modTcCal::TcCalSettling().Abort_Click();
        return;
    }
    QDialog::closeEvent(event);
}

QVariant frmTcCalWait::Run(QWidget* parent, const QVariantMap&) {
    const modTcCal::TcCalSettlingWait::Controls& c = modTcCal::TcCalSettling().controls();
    // The calibrator kind and channel come from the shared logic, not from args, so the logic must
    // be set up before this window is requested.
    auto* form = new frmTcCalWait(c.manual, c.channel, parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Application modality together with show() blocks the program's other windows without
    // blocking the caller, and the window is returned at once.
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    return QVariant::fromValue<QWidget*>(form);
}

// ---- frmTcCalSetup and frmTcCalSetupMan ------------------------------------------------------

frmTcCalSetup::frmTcCalSetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Thermcouple Calibrator"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    MessBox = new QTextEdit(this);
    MessBox->setReadOnly(true);
    MessBox->setFixedHeight(56);
    Title = new QLabel(this);
    Title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Title->setAlignment(Qt::AlignCenter);
    ListResults = new QListWidget(this);
    ListResults->setFont(ProgramFonts::FixedFont());
    ListResults->setMinimumSize(420, 260);
    SonicClickContinueBtn = new SonicButton(this);
    SonicClick1Abort = new SonicButton(QStringLiteral("Abort"), this);
    // Three sunken panels of half, a quarter and a quarter of the width, drawn as the
    // main window's are, so the bar shows as a status bar even while its panels are empty.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumHeight(panel->fontMetrics().height() + 4);
        // A stretch of 2 for the first panel and 1 for each of the other two gives the half,
        // quarter and quarter split. Refresh writes text only into StatusPanels[0].
        StatusBar1->addWidget(panel, i == 0 ? 2 : 1);
        StatusPanels[i] = panel;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickContinueBtn);
    buttons->addWidget(SonicClick1Abort);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessBox);
    layout->addWidget(Title);
    layout->addWidget(ListResults);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    modTcCal::TcCalDeviationForm& logic = modTcCal::TcCalDeviation();
    // The click answers what the window showed as it was given, whatever a tick has asked since.
    connect(SonicClickContinueBtn, &QPushButton::clicked, this, [&logic] { logic.Continue_Click(); });
    connect(SonicClick1Abort, &QPushButton::clicked, this, [&logic] { logic.Abort_Click(); });
    // From here on, the shared deviation logic redraws this window; the destructor takes the
    // callback back.
    logic.onChanged = RefreshShownWindow(this, [this] { Refresh(); });
    Refresh();
}

// Without this, the shared deviation logic would keep a callback that captured this deleted
// window.
frmTcCalSetup::~frmTcCalSetup() { modTcCal::TcCalDeviation().onChanged = nullptr; }

void frmTcCalSetup::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
        // A window-manager close is answered through CloseBox_Click, not Abort_Click, and the
        // window stays open until the logic reports it closed.
        modTcCal::TcCalDeviation().CloseBox_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void frmTcCalSetup::Refresh() {
    const modTcCal::TcCalDeviationForm::Controls& c = modTcCal::TcCalDeviation().controls();
    MessBox->setVisible(c.manual);
    MessBox->setPlainText(c.message);
    MessBox->setAlignment(Qt::AlignCenter);
    Title->setText(c.title);
    // The list is rebuilt only when its length or its last line differs from the controls. For
    // example, 4 shown against 5 given rebuilds, as does 5 against 5 with a new last line. A
    // refresh that changes neither keeps the current scroll position.
    if (ListResults->count() != c.list.size() ||
        (ListResults->count() > 0 && ListResults->item(ListResults->count() - 1)->text() != c.list.last())) {
        ListResults->clear();
        ListResults->addItems(c.list);
    }
    // A selected index of -1, or one past the end of the list, leaves the current row as it is.
    if (c.selected >= 0 && c.selected < ListResults->count()) ListResults->setCurrentRow(c.selected);
    SonicClickContinueBtn->setText(c.buttonCaption);
    SonicClickContinueBtn->setEnabled(c.buttonEnabled);
    // Abort is visible only for the manual calibrator, and only while the logic asks for it; the
    // serial form has the single button.
    SonicClick1Abort->setVisible(c.manual && c.abortVisible);
    StatusPanels[0]->setText(c.status);
    // The window closes as soon as the logic reports it not open, even from the constructor's
    // first Refresh.
    if (!c.open) accept();
}

QVariant frmTcCalSetup::Run(QWidget* parent, const QVariantMap&) {
    // A QPointer to the single deviation window; it empties itself on deletion, so the next Run
    // builds a new window.
    static QPointer<frmTcCalSetup> open;
    if (!open) {
        open = new frmTcCalSetup(parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    return QVariant::fromValue<QWidget*>(open.data());
}

void RegisterTcCalForms() {
    RegisterForm(QStringLiteral("frmTcCalType"), &frmTcCalType::Run);
    RegisterForm(QStringLiteral("frmTcCalWait"), &frmTcCalWait::Run);
    // Both names share one runner, and the window takes its form from the logic's controls, not
    // from the name it was requested by.
    RegisterForm(QStringLiteral("frmTcCalWaitMan"), &frmTcCalWait::Run);
    RegisterForm(QStringLiteral("frmTcCalSetup"), &frmTcCalSetup::Run);
    // As with the wait window, the manual and serial setup names run the same window.
    RegisterForm(QStringLiteral("frmTcCalSetupMan"), &frmTcCalSetup::Run);
}
