/*
 * Builds the modeless, always-on-top window that shows five read-only result values, kept as one
 * instance by Run. Run either hides the existing window, or creates it once, fills it from
 * ConverterWindow::Texts and brings it forward. Exit and reject both clear gbShowConverter, which
 * withdraws the request to show it.
 */
#include "sequencer/forms/frmConverterWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/main_window.h"
#include "sequencer/summary_windows.h"

frmConverterWindow::frmConverterWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Data Summary and Conversions"));
    // A tool window without a close-box hint, kept above the other windows.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);

    // RA holds all five boxes: English and metric RA at 0 and 1, English and metric thickness at 2
    // and 3, and conductivity at 4. Refresh fills them by the same index.
    for (QLineEdit*& box : RA) {
        box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(70);
    }
    const auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->addWidget(label(QStringLiteral("English")), 0, 1, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("Metric")), 0, 3, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("RA:")), 1, 0, Qt::AlignRight);
    grid->addWidget(RA[0], 1, 1);
    grid->addWidget(label(QStringLiteral("K-in<sup>2</sup>/W")), 1, 2);
    grid->addWidget(RA[1], 1, 3);
    grid->addWidget(label(QStringLiteral("K-cm<sup>2</sup>/W")), 1, 4);
    grid->addWidget(label(QStringLiteral("Thickness:")), 2, 0, Qt::AlignRight);
    grid->addWidget(RA[2], 2, 1);
    grid->addWidget(label(QStringLiteral("in")), 2, 2);
    grid->addWidget(RA[3], 2, 3);
    grid->addWidget(label(QStringLiteral("cm")), 2, 4);
    grid->setColumnMinimumWidth(2, 60);
    grid->setColumnMinimumWidth(4, 60);

    auto* kRow = new QHBoxLayout;
    kRow->addStretch();
    kRow->addWidget(label(QStringLiteral("Apparent Thermal Conductivity: ")));
    kRow->addWidget(RA[4]);
    kRow->addWidget(label(QStringLiteral("W/mK")));
    kRow->addStretch();
    auto* note = label(QStringLiteral("(Includes Surface Contact Resistances)"));
    note->setAlignment(Qt::AlignCenter);

    SonicClickExitSmlBtn = new SonicButton(QStringLiteral("Exit"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(40);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickExitSmlBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(kRow);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Exit does not close the window itself; clearing gbShowConverter is its only effect.
    connect(SonicClickExitSmlBtn, &QPushButton::clicked, this, [] { gbShowConverter = false; });
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpConverterWindow); });
    setFixedSize(sizeHint());
}

void frmConverterWindow::reject() {
    gbShowConverter = false;
    QDialog::reject();
}

// Copies the five texts by index, so the order Texts returns must match the RA layout above.
void frmConverterWindow::Refresh() {
    const std::array<QString, 5> texts = ConverterWindow::Texts();
    for (size_t i = 0; i < RA.size(); ++i) RA[i]->setText(texts[i]);
}

QVariant frmConverterWindow::Run(QWidget* parent, const QVariantMap& args) {
    // A QPointer turns null if the window is destroyed, so the next Visible request builds a new
    // window instead of using a dangling pointer.
    static QPointer<frmConverterWindow> window;
    // A missing Visible key reads as false through toBool, so such a call hides the window.
    if (!args.value(QStringLiteral("Visible")).toBool()) {
        if (window) window->hide();
        return QVariant();
    }
    // Created once, with the first parent given; later calls reuse it and only refresh its values.
    if (!window) window = new frmConverterWindow(parent);
    window->Refresh();
    window->show();
    window->raise();
    return QVariant();
}
