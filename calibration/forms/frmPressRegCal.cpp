/*
 * Builds the modeless regulator calibration window and ties it to its own PressRegCalibration
 * logic. Next passes the typed gauge reading to the logic, and Abort and the close box abort it.
 * The logic's onChanged callback copies its Controls back into the command label, the entry and
 * the pass label. The window shows only what those controls hold and accepts itself once they
 * report closed. Run keeps at most one window alive through a guarded static pointer.
 */
#include "calibration/forms/frmPressRegCal.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"

frmPressRegCal::frmPressRegCal(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Press Regulator Calibration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* heading = new QLabel(
        QStringLiteral("Enter Gauge Reading When Stable  Then Hit Next Button and Repeat   "), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    CommandPressure = new QLabel(this);
    CommandPressure->setMinimumWidth(60);
    CommandPressure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtEnteredPressure = new QLineEdit(this);
    txtEnteredPressure->setMaxLength(6);
    txtEnteredPressure->setMaximumWidth(80);
    BeforeAfterLabel = new QLabel(this);
    BeforeAfterLabel->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
    BeforeAfterLabel->setAlignment(Qt::AlignCenter);
    cmdBtnNext = new SonicButton(QStringLiteral("Next"), this);
    btnAbort = new SonicButton(QStringLiteral("Abort"), this);
    cmdBtnNext->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Pressure Command:"), this), 0, 0);
    grid->addWidget(CommandPressure, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("psi"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pressure Gauge Reading:"), this), 1, 0);
    grid->addWidget(txtEnteredPressure, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("psi"), this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdBtnNext);
    buttons->addWidget(btnAbort);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addWidget(BeforeAfterLabel);
    layout->addLayout(buttons);

    // The entry is read at click time and handed over exactly as typed; the window itself does no
    // parsing.
    connect(cmdBtnNext, &QPushButton::clicked, this,
            [this] { logic_.cmdBtnNext_Click(txtEnteredPressure->text()); });
    connect(btnAbort, &QPushButton::clicked, this, [this] { logic_.btnAbort_Click(); });
    // Every change in the logic redraws the whole window from controls(). The lambda captures
    // this, and logic_ is a member, so the callback cannot outlive the window.
    logic_.onChanged = [this] { Refresh(); };
}

void frmPressRegCal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    logic_.Form_Activate();  // the first showing only starts the first pass
    txtEnteredPressure->setFocus();
}

void frmPressRegCal::closeEvent(QCloseEvent* event) {
    // The close box aborts only while the logic is still open; once it reports closed, the window
    // closes without a second abort.
    if (!logic_.controls().closed) logic_.btnAbort_Click();
    QDialog::closeEvent(event);
}

void frmPressRegCal::Refresh() {
    const PressRegCalibration::Controls& c = logic_.controls();
    CommandPressure->setText(c.commandText);
    txtEnteredPressure->setText(c.entryText);
    BeforeAfterLabel->setText(c.passText);
    // Closing is driven by the logic: when its controls report closed, the dialog accepts itself,
    // whichever button led there.
    if (c.closed) accept();
}

QVariant frmPressRegCal::Run(QWidget* parent, const QVariantMap&) {
    // The QPointer empties itself when the WA_DeleteOnClose window is deleted. A later Run then
    // builds a fresh window with fresh logic instead of touching a deleted one.
    static QPointer<frmPressRegCal> open;
    if (!open) {
        open = new frmPressRegCal(parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
    // Returns the window rather than a result, because the window is modeless and the caller goes
    // on while it stays open.
    return QVariant::fromValue<QWidget*>(open.data());
}
