/*
 * Builds the modal estimator dialog: one editable resistance box, the chiller set-point range read
 * once from the main window's setup boxes, and min and max sample-temperature boxes for two model
 * lines. RUN parses the resistance and passes it, with the stored chiller range, to
 * TsampEstimator::Run. It then writes whichever result rows that call marks as filled. Editing the
 * resistance clears all four results, so no earlier estimate stays beside a new value.
 */
#include "sequencer/forms/frmTsampEstimator.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "core/help.h"
#include "core/main_window.h"
#include "platform/vb_format.h"
#include "sequencer/summary_windows.h"
#include "sequencer/tsamp_estimator.h"

namespace {

// One shared width, so every value box in the three frames lines up.
constexpr int kBoxWidth = 60;

// Of all the boxes, only the resistance box is created writable.
QLineEdit* Box(QWidget* parent, bool readOnly) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(readOnly);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(kBoxWidth);
    return box;
}

// One row: caption, "Min" box unit, "Max" box unit.
void MinMaxRow(QGridLayout* grid, int row, QWidget* parent, const QString& caption, QLineEdit* min,
               QLabel* minUnit, QLineEdit* max, QLabel* maxUnit) {
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("Min"), parent), row, 1, Qt::AlignRight);
    grid->addWidget(min, row, 2);
    grid->addWidget(minUnit, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("Max"), parent), row, 4, Qt::AlignRight);
    grid->addWidget(max, row, 5);
    grid->addWidget(maxUnit, row, 6);
    // The same minimum widths for the caption and unit columns are set on each grid, so the
    // separate grids of the three frames put their boxes in matching columns.
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnMinimumWidth(3, 24);
}

}  // namespace

frmTsampEstimator::frmTsampEstimator(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sample Temperature-Range Estimator"));
    setModal(true);

    Rs = Box(this, false);
    ChillerMin = Box(this, true);
    ChillerMax = Box(this, true);
    TsMin9100 = Box(this, true);
    TsMax9100 = Box(this, true);
    TsMin9200 = Box(this, true);
    TsMax9200 = Box(this, true);
    // c[0] and c[1] go to the chiller row and c[2] to c[5] to the two model frames, with min
    // before max.
    for (QLabel*& unit : c) unit = new QLabel(QStringLiteral("°C"), this);
    SonicClickRunBtn = new SonicButton(QStringLiteral("RUN"), this);
    SonicClickRunBtn->setDefault(true);
    SonicClickRunBtn->setMinimumWidth(100);
    SonicClickHelpBtn = SonicButton::Help(this);
    SonicClickHelpBtn->setFixedWidth(40);

    auto* hint = new QLabel(QStringLiteral("(Enter Sample Resistance and hit RUN)"), this);
    hint->setAlignment(Qt::AlignCenter);

    auto* rRow = new QHBoxLayout;
    auto* rLabel = new QLabel(QStringLiteral("Sample R:"), this);
    rLabel->setMinimumWidth(170);
    rRow->addWidget(rLabel);
    rRow->addWidget(Rs);
    rRow->addWidget(new QLabel(QStringLiteral("C/W    (Enter R, not RA)"), this));
    rRow->addStretch();

    // In a frame of its own, so its boxes line up with those of the two model frames.
    auto* chiller = new QGroupBox(this);
    MinMaxRow(new QGridLayout(chiller), 0, chiller, QStringLiteral("Chiller Set Point Range:"), ChillerMin,
              c[0], ChillerMax, c[1]);

    // Builds a titled group box for one model line holding its min and max boxes.
    const auto frame = [this](const QString& title, QLineEdit* min, QLabel* minUnit, QLineEdit* max,
                              QLabel* maxUnit) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        MinMaxRow(grid, 0, box, QStringLiteral("Sample Temp Range:"), min, minUnit, max, maxUnit);
        return box;
    };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SonicClickRunBtn);
    buttons->addStretch();
    buttons->addWidget(SonicClickHelpBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(rRow);
    layout->addWidget(chiller);
    layout->addWidget(frame(QStringLiteral("Conduvant 9100"), TsMin9100, c[2], TsMax9100, c[3]));
    layout->addWidget(frame(QStringLiteral("Conduvant 9200"), TsMin9200, c[4], TsMax9200, c[5]));
    layout->addLayout(buttons);

    // Load: the station's set-point range from the main window's setup boxes.
    ChillerMax->setText(frmMainSvc().Text(MainCtl::SetPtMax));
    ChillerMin->setText(frmMainSvc().Text(MainCtl::SetPtMin));
    // The range is parsed once here and kept in the members; the chiller boxes are read-only, so
    // RUN always uses the values as loaded.
    mChillerMax = static_cast<float>(Vb::Val(ChillerMax->text()));
    mChillerMin = static_cast<float>(Vb::Val(ChillerMin->text()));

    // Any edit, including emptying the box, clears the four results, so they only show estimates
    // for the resistance now in the box.
    connect(Rs, &QLineEdit::textChanged, this, [this] {
        for (QLineEdit* box : {TsMin9100, TsMax9100, TsMin9200, TsMax9200}) box->clear();
    });
    connect(SonicClickRunBtn, &QPushButton::clicked, this, &frmTsampEstimator::SonicClickRunBtn_Click);
    connect(SonicClickHelpBtn, &QPushButton::clicked, this,
            [] { modHelp::ShowHelp(modHelp::kHelpTsampEstimator); });
    setFixedSize(sizeHint());
}

void frmTsampEstimator::SonicClickRunBtn_Click() {
    // The resistance text is parsed when RUN is clicked, with Vb::Val, and narrowed to float.
    const TsampEstimator::Result r =
        TsampEstimator::Run(static_cast<float>(Vb::Val(Rs->text())), mChillerMin, mChillerMax);
    // Each model line's boxes are written only when its flag is set; otherwise they keep their
    // text, which after an edit is empty.
    if (r.firstLine) {
        TsMax9100->setText(r.tsMax9100);
        TsMin9100->setText(r.tsMin9100);
    }
    if (r.accepted) {
        TsMax9200->setText(r.tsMax9200);
        TsMin9200->setText(r.tsMin9200);
    }
}

// Builds the dialog on the stack and blocks in exec; the args are unused and nothing is returned.
QVariant frmTsampEstimator::Run(QWidget* parent, const QVariantMap&) {
    frmTsampEstimator form(parent);
    form.exec();
    return QVariant();
}
