/*
 * Shows a comparison of a macro test's results with its parent's, built by the data module. Run
 * keeps a single modeless window and calls Compare. Compare sets the unit captions and file
 * labels, builds the comparison, counts the batch steps and fills the boxes for the first step.
 * Picking a step in the combo only refills the boxes for that step. mBatchStep is 0 for a test
 * without a batch and 1 or more for a chosen step.
 */
#include "data/forms/frmMacroDataCompare.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/globals.h"
#include "core/help.h"
#include "data/macro_compare.h"

frmMacroDataCompare::frmMacroDataCompare(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Comparison of Macro Test Results"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    const auto label = [this](const QString& text) { return new QLabel(text, this); };

    LabelDataFile = label(QString());
    LabelDataFile->setAlignment(Qt::AlignCenter);
    LabCompFile = label(QString());
    LabCompFile->setAlignment(Qt::AlignCenter);

    // RA holds nine read-only boxes: for row r the parent value is at 2r, the macro value at 2r+1
    // and the deviation at 6+r, so the Thickness row (r = 1) uses RA[2], RA[3] and RA[7].
    for (QLineEdit*& box : RA) {
        box = new QLineEdit(this);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(80);
    }
    for (QLabel*& unit : units_) unit = label(QString());
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral(" Parent Data")), 0, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("Macro Data")), 0, 3, 1, 2, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("Deviation")), 0, 5, 1, 2, Qt::AlignCenter);
    const std::array<QString, 3> rows{QStringLiteral("RA"), QStringLiteral("Thickness"),
                                      QStringLiteral("App-Th. k")};
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(label(rows[size_t(r)]), r + 1, 0, Qt::AlignRight);
        grid->addWidget(RA[size_t(2 * r)], r + 1, 1);
        grid->addWidget(RA[size_t(2 * r + 1)], r + 1, 3);
        grid->addWidget(RA[size_t(6 + r)], r + 1, 5);
        grid->addWidget(label(QStringLiteral("%")), r + 1, 6);
    }
    // The units of the first two rows come from the data module at each Compare; the k row always
    // shows W/mK.
    grid->addWidget(units_[0], 1, 2);
    grid->addWidget(units_[1], 1, 4);
    grid->addWidget(units_[2], 2, 2);
    grid->addWidget(units_[3], 2, 4);
    grid->addWidget(label(QStringLiteral("W/mK")), 3, 2);
    grid->addWidget(label(QStringLiteral("W/mK")), 3, 4);

    LabPress = label(QStringLiteral("Pressure"));
    BatPress = new QLineEdit(this);
    BatPress->setReadOnly(true);
    BatPress->setFixedWidth(60);
    LabelPsiKpa = label(QString());
    LabPBatchNum = label(QStringLiteral("Batch Test #"));
    ComboBatchTestNum = new QComboBox(this);
    auto* batch = new QHBoxLayout;
    batch->addStretch();
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabPBatchNum, ComboBatchTestNum, LabPress, BatPress, LabelPsiKpa})
        batch->addWidget(w);
    batch->addStretch();

    SonicClickExitBtn = new SonicButton(QStringLiteral("Exit"), this);
    SonicClickHelpBtn = SonicButton::Help(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickExitBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelDataFile);
    layout->addWidget(LabCompFile);
    layout->addLayout(grid);
    layout->addLayout(batch);
    layout->addLayout(buttons);

    connect(ComboBatchTestNum, &QComboBox::activated, this, [this](int index) {
        // Combo index 0 is step 1.
        mBatchStep = index + 1;
        FillCompareBoxes();
    });
    connect(SonicClickExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpMacroCompare); });
}

void frmMacroDataCompare::Compare() {
    const modFileUtils::CompareUnits units = modFileUtils::MacroCompareUnits();
    units_[0]->setText(units.ra);
    units_[1]->setText(units.ra);
    units_[2]->setText(units.thickness);
    units_[3]->setText(units.thickness);
    LabelPsiKpa->setText(units.pressure);
    LabelDataFile->setText("Data File: " + gsDataFileName);
    LabCompFile->setText("Comparison saved to: " + gsDataFileName + "_MacComp.txt");

    // This is the count of batch steps. A count of 0 means a single test, which hides the step and
    // pressure widgets and leaves mBatchStep at 0.
    mBatchCount = modFileUtils::CompareMacroResults();
    const bool batch = mBatchCount > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabPBatchNum, ComboBatchTestNum, LabelPsiKpa, LabPress, BatPress})
        w->setVisible(batch);
    ComboBatchTestNum->clear();
    for (int step = 1; step <= mBatchCount; ++step) ComboBatchTestNum->addItem(QString::number(step));
    mBatchStep = batch ? 1 : 0;
    if (batch) ComboBatchTestNum->setCurrentIndex(0);
    FillCompareBoxes();
}

void frmMacroDataCompare::FillCompareBoxes() {
    const modFileUtils::CompareGrid grid = modFileUtils::FillCompareBoxes(mBatchStep);
    for (size_t i = 0; i < grid.size(); ++i) RA[i]->setText(grid[i]);
    // Pressure belongs to a batch step, so it is filled only when a step is chosen.
    if (mBatchStep > 0) BatPress->setText(modFileUtils::BatchStepPressure(mBatchStep));
}

QVariant frmMacroDataCompare::Run(QWidget* parent, const QVariantMap&) {
    // One window: a later comparison replaces what an open one shows.
    static QPointer<frmMacroDataCompare> window;
    if (!window) {
        window = new frmMacroDataCompare(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->Compare();
    window->show();
    window->raise();
    // Hands back the window rather than a result, since nothing waits for it to close.
    return QVariant::fromValue<QWidget*>(window);
}
