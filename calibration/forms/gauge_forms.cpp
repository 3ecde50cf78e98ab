/*
 * Builds the gauge windows that calibration steps request by name: the zeroing option, the warm-up
 * countdown, the zeroing progress notice, the nonlinear gauge table entry and the
 * missing-calibration warning. The option, table and warning windows run modally inside their Run.
 * The warm-up and progress windows are single modeless instances that Run shows again, or
 * relabels, on each call. The table window owns a NonlinearGaugeTable, publishes it through
 * SetOpenNonlinearGaugeTable while it is open, and redraws from its Controls on each change.
 * Several button handlers close their window before calling into modTcCal, because that call can
 * close the window again.
 */
#include "calibration/forms/gauge_forms.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "platform/prompt.h"
#include "platform/windows_after_tick.h"

namespace {

// An empty style leaves the label's style sheet untouched.
QLabel* Wrapped(const QString& text, QWidget* parent, const QString& style = QString()) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

const QString kHeading = QStringLiteral("font-weight: bold; font-size: 14pt;");
const QString kRed = QStringLiteral("color: #ff0000; font-weight: bold;");

// The help button is a child of the window and its connection is tied to the window, so both end
// with it. The help context is copied into the lambda.
QPushButton* HelpButton(QWidget* parent, int context) {
    QPushButton* help = SonicButton::Help(parent);
    QObject::connect(help, &QPushButton::clicked, parent, [context] { modHelp::ShowHelp(context); });
    return help;
}

}  // namespace

// ---- frmGaugeNullOption ------------------------------------------------------------------

frmGaugeNullOption::frmGaugeNullOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Thickness Gauge Zeroing Option"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* text =
        Wrapped(QStringLiteral("Gauge zeroing should only be performed after the system has been idle for at "
                               "least 5 hours with the chiller OFF.    Gauge zeroing takes about 5 minutes "
                               "in addition to the initial 15 minute warmup."),
                this);
    text->setMinimumWidth(420);
    SonicClickStartZeroingBtn = new SonicButton(QStringLiteral("Start"), this);
    SonicClickSkipZeroingBtn = new SonicButton(QStringLiteral("Skip"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SonicClickStartZeroingBtn);
    buttons->addWidget(SonicClickSkipZeroingBtn);
    buttons->addStretch();
    buttons->addWidget(HelpButton(this, modHelp::kHelpGaugeZeroing));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    // started records the operator's choice, which Run returns after exec(); Skip sets it to
    // false.
    connect(SonicClickStartZeroingBtn, &QPushButton::clicked, this, [this] {
        started = true;
        prompt().SetBusyPointer(false);
        accept();
    });
    connect(SonicClickSkipZeroingBtn, &QPushButton::clicked, this, [this] {
        started = false;
        prompt().SetBusyPointer(false);
        accept();
    });
}

QVariant frmGaugeNullOption::Run(QWidget* parent, const QVariantMap&) {
    // The busy pointer is cleared before the modal loop, so the operator sees a normal cursor
    // while deciding.
    prompt().SetBusyPointer(false);
    frmGaugeNullOption form(parent);
    form.exec();
    // True only after Start was pressed.
    return form.started;
}

// ---- frmGaugeNullStart -------------------------------------------------------------------

frmGaugeNullStart::frmGaugeNullStart(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Starting Gauge Zeroing Process"));
    // Stays on top so the countdown remains visible over the program's other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* title = Wrapped(QStringLiteral("Thickness Gauge Zeroing"), this, kHeading);
    title->setAlignment(Qt::AlignCenter);
    auto* instructions = Wrapped(
        QStringLiteral("After cleaning and damp-wiping the test surfaces, move the Test Head into contact "
                       "with the Test Stage.\n\nGauge zeroing should be started after the 15 minute warmup "
                       "period.  Zeroing takes about 5 minutes."),
        this);
    instructions->setMinimumWidth(420);
    lblTimeLeft =
        Wrapped(modTcCal::WarmupCountdown::Label(modTcCal::WarmupCountdown::kWarmupSeconds), this, kRed);
    lblTimeLeft->setAlignment(Qt::AlignCenter);
    SonicClickStartNowBtn = new SonicButton(QStringLiteral("Start Now"), this);
    SonicClickCancelBtn = new SonicButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickStartNowBtn);
    buttons->addWidget(SonicClickCancelBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(instructions);
    layout->addWidget(lblTimeLeft);
    layout->addLayout(buttons);
    connect(SonicClickStartNowBtn, &QPushButton::clicked, this, [this] { Pressed(true); });
    connect(SonicClickCancelBtn, &QPushButton::clicked, this, [this] { Pressed(false); });
}

void frmGaugeNullStart::Pressed(bool start) {
    // Closed before the answer is taken: a Cancel given on the countdown's end enters the ready
    // state at once, whose waits make the tick's own close of this window, and a window closed
    // from there would be deleted under this call.
    QDialog::done(start ? Accepted : Rejected);
    // With WA_DeleteOnClose set by Run, the window may already be gone when AnswerGaugeWarmup
    // returns, so nothing follows the call.
    modTcCal::AnswerGaugeWarmup(start);
}

void frmGaugeNullStart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing, including a re-show by Run, clears the busy pointer again.
    prompt().SetBusyPointer(false);
}

QVariant frmGaugeNullStart::Run(QWidget* parent, const QVariantMap& args) {
    // A QPointer to the single warm-up window; once the window is deleted it reads null, and the
    // next Run creates a new one.
    static QPointer<frmGaugeNullStart> open;
    if (!open) {
        open = new frmGaugeNullStart(parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    // SecondsLeft falls back to the full warm-up when it is absent. With SecondsLeft set to 90,
    // the open window is relabelled with Label(90), so repeated calls can count down one window.
    const int left =
        args.value(QStringLiteral("SecondsLeft"), modTcCal::WarmupCountdown::kWarmupSeconds).toInt();
    open->lblTimeLeft->setText(modTcCal::WarmupCountdown::Label(left));
    open->show();
    return QVariant::fromValue<QWidget*>(open.data());
}

// ---- frmGaugeNullWait --------------------------------------------------------------------

frmGaugeNullWait::frmGaugeNullWait(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Gauge Null in Progress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* text = Wrapped(QStringLiteral("Thickness-gauge zeroing  in progress ..."), this, kHeading);
    text->setAlignment(Qt::AlignCenter);
    Label1 = Wrapped(QStringLiteral(" ... please wait ..."), this, kRed);
    Label1->setAlignment(Qt::AlignCenter);
    SonicClickCancelBtn = new SonicButton(QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(Label1);
    layout->addWidget(SonicClickCancelBtn, 0, Qt::AlignCenter);
    setMinimumWidth(360);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // The notice blinks: each second the label's visibility flips. The timer is a child of the
    // window, so it ends with the window.
    connect(Timer1, &QTimer::timeout, this, [this] {
        mbLabelOn = !mbLabelOn;
        Label1->setVisible(mbLabelOn);
    });
    Timer1->start();
    // Closed first, as the warm-up's answer: the ready state its Cancel enters closes it again.
    connect(SonicClickCancelBtn, &QPushButton::clicked, this, [this] {
        accept();
        modTcCal::GaugeNullWaitCancel();
    });
}

QVariant frmGaugeNullWait::Run(QWidget* parent, const QVariantMap&) {
    static QPointer<frmGaugeNullWait> open;
    if (!open) {
        open = new frmGaugeNullWait(parent);
        // Deleted when closed, which empties the QPointer above.
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    return QVariant::fromValue<QWidget*>(open.data());
}

// ---- frmNonLinLVDTCal --------------------------------------------------------------------

frmNonLinLVDTCal::frmNonLinLVDTCal(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Gauge Nonlinear Calibration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    txtEnteredThickness = new QLineEdit(this);
    txtEnteredThickness->setMaxLength(6);
    txtGaugeReading = new QLineEdit(this);
    txtGaugeReading->setMaxLength(6);
    // The reading is read-only because it comes only from the logic's controls.
    txtGaugeReading->setReadOnly(true);
    NumPts = new QLabel(QStringLiteral("0"), this);
    cmdBtnNext = new SonicButton(QStringLiteral("Next"), this);
    btnEnd = new SonicButton(QStringLiteral("Finish"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Sample Thickness:"), this), 0, 0);
    grid->addWidget(txtEnteredThickness, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("inch"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Gauge Reading:"), this), 1, 0);
    grid->addWidget(txtGaugeReading, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("inch"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Points:"), this), 2, 0);
    grid->addWidget(NumPts, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdBtnNext);
    buttons->addWidget(btnEnd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Wrapped(QStringLiteral("(Contact pressure set to 50 psi)"), this));
    layout->addLayout(grid);
    layout->addWidget(Wrapped(QStringLiteral("Select English units in the setup options."), this));
    layout->addLayout(buttons);
    // Next pairs the thickness entered with the reading the window showed when it was given;
    // the entry is taken, whatever became of it, and cleared for the next sample.
    connect(cmdBtnNext, &QPushButton::clicked, this, [this] {
        logic_.cmdBtnNext_Click(txtEnteredThickness->text(), shownReading_);
        txtEnteredThickness->clear();
    });
    connect(btnEnd, &QPushButton::clicked, this, [this] { logic_.btnEnd_Click(); });
    // A tick's reading shows once the input held during the tick has been delivered.
    logic_.onChanged = RefreshShownWindow(this, [this] { Refresh(); });
    Refresh();
}

frmNonLinLVDTCal::~frmNonLinLVDTCal() {
    // Clears the published pointer only if it still points at this window's logic, so a table
    // published by another window is left in place.
    if (OpenNonlinearGaugeTable() == &logic_) SetOpenNonlinearGaugeTable(nullptr);
}

void frmNonLinLVDTCal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // The activation waits for the contact pressure, which lets the window system's events in.
    // Inside the show they would come before the window has its size, and without a window manager
    // it would keep the size it was created with: the activation runs once the window is up.
    QTimer::singleShot(0, this, [this] {
        // Published before Form_Activate, so the table can be reached through
        // OpenNonlinearGaugeTable while the activation runs.
        SetOpenNonlinearGaugeTable(&logic_);
        logic_.Form_Activate();
        txtEnteredThickness->setFocus();
    });
}

void frmNonLinLVDTCal::Refresh() {
    // The entry is the operator's while they type: only Next clears it.
    const NonlinearGaugeTable::Controls& c = logic_.controls();
    txtGaugeReading->setText(c.readingText);
    // Kept beside the displayed text, so Next sends the numeric reading that matches what the
    // operator saw.
    shownReading_ = c.reading;
    NumPts->setText(c.countText);
    // The count turns red when the logic sets countRed, and plain bold otherwise.
    NumPts->setStyleSheet(c.countRed ? kRed : QStringLiteral("font-weight: bold;"));
    if (c.closed) accept();
}

void frmNonLinLVDTCal::closeEvent(QCloseEvent* event) {
    // A close through the close box abandons the table before the dialog itself closes.
    logic_.Abandon();
    QDialog::closeEvent(event);
}

QVariant frmNonLinLVDTCal::Run(QWidget* parent, const QVariantMap&) {
    {
        frmNonLinLVDTCal form(parent);
        form.exec();
    }
    modTcCal::GaugeTableClosed();
    return QVariant();
}

// ---- frmSystemLDTCalWarning --------------------------------------------------------------

frmSystemLDTCalWarning::frmSystemLDTCalWarning(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Thickness Gauge Calibration Warning"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Wrapped(QStringLiteral("Warning: nonlinear thickness calibration missing"), this, kRed));
    auto* text =
        Wrapped(QStringLiteral("Nonlinear calibration dramatically improves thickness gauging accuracy.  "
                               "Contact Brenmark for details on nonlinear thickness gauge calibration."),
                this);
    text->setMinimumWidth(400);
    layout->addWidget(text);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // Unless it is dismissed earlier, the warning accepts itself 6 seconds after opening, which
    // ends exec() in Run.
    Timer1->setInterval(6000);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    Timer1->start();
}

QVariant frmSystemLDTCalWarning::Run(QWidget* parent, const QVariantMap&) {
    frmSystemLDTCalWarning form(parent);
    form.exec();
    // Returns no value; the warning only informs.
    return QVariant();
}

void RegisterGaugeForms() {
    RegisterForm(QStringLiteral("frmGaugeNullOption"), &frmGaugeNullOption::Run);
    RegisterForm(QStringLiteral("frmGaugeNullStart"), &frmGaugeNullStart::Run);
    RegisterForm(QStringLiteral("frmGaugeNullWait"), &frmGaugeNullWait::Run);
    RegisterForm(QStringLiteral("frmNonLinLVDTCal"), &frmNonLinLVDTCal::Run);
    RegisterForm(QStringLiteral("frmSystemLDTCalWarning"), &frmSystemLDTCalWarning::Run);
}
