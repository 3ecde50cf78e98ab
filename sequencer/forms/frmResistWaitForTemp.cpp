/*
 * Builds the single modeless, always-on-top temperature wait window and registers it with the
 * prompt port. Run shows, refreshes or hides it according to its args: Visible false hides it,
 * while Visible true creates it on first use, applies any given texts and raises it. Each show
 * calls ResistWaitForTempOpened, and Abort hides the window before calling ResistWaitForTempAbort.
 * The empty reject keeps Escape from closing it.
 */
#include "sequencer/forms/frmResistWaitForTemp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "platform/prompt.h"
#include "sequencer/safety_checks.h"

namespace {
// A sunken, right-aligned panel for one temperature reading.
QLabel* ValueField(QWidget* parent) {
    auto* field = new QLabel(parent);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for "-999.9" so a reading never shifts the layout.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("-999.9")) + 12);
    return field;
}
}  // namespace

frmResistWaitForTemp::frmResistWaitForTemp(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Waiting for Cooling or Heating"));
    // No close box is requested, matching the empty reject override.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);

    HeaterTempFld = ValueField(this);
    StageTempFld = ValueField(this);
    lblTargetTemp = new QLabel(QStringLiteral("(Core Target: < 50C)"), this);
    lblTargetTemp->setAlignment(Qt::AlignCenter);
    SonicClickAbortBtn = new SonicButton(QStringLiteral("Abort"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(
        SonicClickHelpBtn->fontMetrics().horizontalAdvance(QStringLiteral(" ?")) + 24);

    auto* readings = new QGridLayout;
    const QString degC = QString::fromUtf8("°C");
    // Each caption and field pair gets its own row with a °C unit label; the stretch in column 3
    // keeps the three columns packed to the left.
    const std::pair<const char*, QLabel*> rows[] = {{"Core Temperature:", HeaterTempFld},
                                                    {"Stage Temperature:", StageTempFld}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QString::fromLatin1(caption), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        readings->addWidget(label, row, 0);
        readings->addWidget(field, row, 1);
        readings->addWidget(new QLabel(degC, this), row, 2);
        ++row;
    }
    readings->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickAbortBtn);
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(readings);
    layout->addWidget(lblTargetTemp);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize keeps the window at its size hint, so a longer target text resizes it instead
    // of being clipped.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SonicClickAbortBtn, &QPushButton::clicked, this, &frmResistWaitForTemp::SonicClickAbortBtn_Click);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpTemperatureWait); });
}

// Only keys present in args are applied, so a call giving just the two temperatures leaves the
// target text as it was. A present key is shown in its toString form.
void frmResistWaitForTemp::SetTexts(const QVariantMap& args) {
    const std::pair<const char*, QLabel*> fields[] = {
        {"HeaterTempFld", HeaterTempFld}, {"StageTempFld", StageTempFld}, {"lblTargetTemp", lblTargetTemp}};
    for (const auto& [key, label] : fields)
        if (args.contains(QLatin1String(key))) label->setText(args.value(QLatin1String(key)).toString());
}

void frmResistWaitForTemp::showEvent(QShowEvent* event) {
    // Runs on each real show; Run calls show only when the window is hidden, so refreshing a
    // visible window does not call this again.
    QDialog::showEvent(event);
    modUtils::ResistWaitForTempOpened();
}

void frmResistWaitForTemp::SonicClickAbortBtn_Click() {
    // Hidden before the abort call, so whatever that call runs finds the window already hidden.
    hide();
    modUtils::ResistWaitForTempAbort();
}

QVariant frmResistWaitForTemp::Run(QWidget* parent, const QVariantMap& args) {
    // Loaded once; Abort and the gate only hide it.
    static QPointer<frmResistWaitForTemp> window;
    if (!args.value(QStringLiteral("Visible")).toBool()) {
        if (window) window->hide();
        return QVariant();
    }
    if (!window) window = new frmResistWaitForTemp(parent);
    window->SetTexts(args);
    // Showing only when hidden makes showEvent, and its Opened call, fire once per appearance;
    // raise still runs on every visible call.
    if (!window->isVisible()) window->show();
    window->raise();
    return QVariant();
}

void RegisterResistWaitForTempForm() {
    RegisterForm(QStringLiteral("frmResistWaitForTemp"), &frmResistWaitForTemp::Run);
}
