/*
 * Builds the Setup tab as three columns of group boxes and binds each control to the
 * ControlBinding under its MainCtl id. User actions go to the SetupTab returned by logic.Setup():
 * radios through OptionClick with their index, check boxes through CheckClick, up-down arrows
 * through UpDown_Change, and buttons and boxes through their named handlers. A small Page value
 * carries the binding and the tab through the frame builders. SetupTab::SetDesignValues runs after
 * every control on the page has been built and bound. The file also registers "CommonDialog1", a
 * single-file picker driven by a pipe-separated filter string.
 */
#include "ui/forms/setup_tab_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "platform/prompt.h"
#include "ui/forms/control_binding.h"
#include "ui/main_window_logic.h"

namespace {

// Width in pixels of each locked value box; the sample-area box is 10 pixels wider.
constexpr int kBoxWidth = 56;

// What the page's builders share.
struct Page {
    // Page is a local in BuildSetupTabPage. The handlers capture the SetupTab itself, not the
    // Page, so they stay valid after the builder returns.
    ControlBinding& controls;
    SetupTab& tab;
};

QGroupBox* Frame(const QString& caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    // A Maximum vertical policy keeps each frame at its content's height, and each column's
    // trailing stretch takes the spare height.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return frame;
}

QLabel* Label(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    return label;
}

// An option group: one radio button a caption, value i for the i-th.
QList<QRadioButton*> Options(Page& p, MainCtl group, const QStringList& captions, QWidget* parent) {
    // The group belongs to parent and makes the radios exclusive; the radios are returned so the
    // caller can lay them out in a column or a row.
    auto* buttons = new QButtonGroup(parent);
    QList<QRadioButton*> radios;
    QList<QWidget*> widgets;
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], parent);
        buttons->addButton(radio, i);
        radios << radio;
        widgets << radio;
        // Only the radio turning on reports, with its index. Picking "Metric" in the Units frame,
        // for example, calls OptionClick(OptUnits, 1).
        QObject::connect(radio, &QRadioButton::toggled, parent, [&tab = p.tab, group, i](bool on) {
            if (on) tab.OptionClick(group, i);
        });
    }
    p.controls.BindOptions(group, widgets);
    return radios;
}

QCheckBox* Check(Page& p, MainCtl c, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    p.controls.Bind(c, box);
    // toggled fires on checking and unchecking alike, and also when code changes the state. The
    // handler gets only the id, so the tab must read the state through the binding.
    QObject::connect(box, &QCheckBox::toggled, parent, [&tab = p.tab, c] { tab.CheckClick(c); });
    return box;
}

// A locked box with its up-down on the right; the up-down drives the box.
QHBoxLayout* UpDownEntry(Page& p, MainCtl box, MainCtl upDown, QWidget* parent, const QString& unit = {},
                         MainCtl unitLabel = MainCtl::SSTab1) {
    // Read-only and without focus, the box changes only through the arrows or through code.
    auto* entry = new QLineEdit(parent);
    entry->setReadOnly(true);
    entry->setFocusPolicy(Qt::NoFocus);
    entry->setAlignment(Qt::AlignCenter);
    entry->setFixedWidth(kBoxWidth);
    p.controls.Bind(box, entry);
    // At 20 pixels wide, only the spin box's arrows show; its number is never displayed.
    auto* arrows = new QSpinBox(parent);
    arrows->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    arrows->setFixedWidth(20);
    // The range leaves room to step many times in either direction from 0.
    arrows->setRange(-1000, 1000);
    p.controls.Bind(upDown, arrows);
    // valueChanged also fires when code sets the value. UpDown_Change gets only the up-down's id
    // and works out the box's new value itself.
    QObject::connect(arrows, &QSpinBox::valueChanged, parent,
                     [&tab = p.tab, upDown] { tab.UpDown_Change(upDown); });
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(entry);
    row->addWidget(arrows);
    if (!unit.isEmpty()) {
        QLabel* u = Label(unit, parent);
        // SSTab1 is the "no id" default: the unit label is still shown but is not bound. The
        // chiller rows, for example, pass "°C" with no id, so their labels cannot be reached
        // through the binding.
        if (unitLabel != MainCtl::SSTab1) p.controls.Bind(unitLabel, u);
        row->addSpacing(4);
        row->addWidget(u);
    }
    row->addStretch();
    return row;
}

QWidget* UnitsFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Units"), parent);
    auto* layout = new QVBoxLayout(frame);
    for (QRadioButton* r : Options(
             p, MainCtl::OptUnits,
             {QStringLiteral("English (watt, K, inch, psi)"), QStringLiteral("Metric (watt, K, cm, kPa)")},
             frame))
        layout->addWidget(r);
    return frame;
}

QWidget* ThicknessFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Thickness-Data Options"), parent);
    auto* layout = new QVBoxLayout(frame);
    for (QRadioButton* r : Options(p, MainCtl::OptThicknessStored,
                                   {QStringLiteral("Nominal Thickness Entered Before Test"),
                                    QStringLiteral("Automatic Actual Thickness Gauging"),
                                    QStringLiteral("Compression-Ratio Control")},
                                   frame))
        layout->addWidget(r);
    return frame;
}

QWidget* SampleTempFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Sample Temperature Control"), parent);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(Label(QStringLiteral("Test Temp.:"), frame));
    layout->addLayout(UpDownEntry(p, MainCtl::TestTemp, MainCtl::TestTempUpDown, frame,
                                  QStringLiteral("\u00B0C"), MainCtl::DegCLab),
                      1);
    return frame;
}

QWidget* AccuracyFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Accuracy / Speed"), parent);
    auto* layout = new QVBoxLayout(frame);
    for (QRadioButton* r : Options(p, MainCtl::AccuracyOpt,
                                   {QStringLiteral("Shortest Test-Duration (lower accuracy)"),
                                    QStringLiteral("Highest Accuracy (longer test duration)")},
                                   frame))
        layout->addWidget(r);
    return frame;
}

QWidget* BatchFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Batch Tests"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(4);
    const QList<QRadioButton*> types =
        Options(p, MainCtl::OptBatchType, {QStringLiteral("Pressure"), QStringLiteral("Temperature")}, frame);
    auto* typeRow = new QHBoxLayout;
    for (QRadioButton* r : types) typeRow->addWidget(r);
    typeRow->addStretch();
    grid->addLayout(typeRow, 0, 0, 1, 4);
    // Six entries in two columns of three, each with its number on the left.
    for (int i = 0; i < 6; ++i) {
        // Entry i goes to row 1 + i % 3, with its number in column (i / 3) * 2 and its box one
        // column right. Entry i = 4, numbered 5, lands in row 2, with its number in column 2 and
        // its box in column 3.
        const int row = 1 + i % 3;
        const int column = (i / 3) * 2;
        grid->addWidget(Label(QString::number(i + 1), frame, Qt::AlignRight | Qt::AlignVCenter), row, column);
        grid->addLayout(UpDownEntry(p, BatchEntry(i), BatchUpDown(i), frame), row, column + 1);
        // Reads the box just bound under BatchEntry(i) back from the binding to cap it at four
        // characters.
        qobject_cast<QLineEdit*>(p.controls.Widget(BatchEntry(i)))->setMaxLength(4);
    }
    // The unit label starts as "psi" and is bound, so its text can be changed through
    // LabelBatchUnits.
    auto* units = Label(QStringLiteral("psi"), frame);
    p.controls.Bind(MainCtl::LabelBatchUnits, units);
    // Row 4 lies just below the three entry rows.
    grid->addWidget(Label(QStringLiteral("Unit:"), frame, Qt::AlignRight | Qt::AlignVCenter), 4, 0, 1, 1);
    grid->addWidget(units, 4, 1);
    // Only the box columns 1 and 3 take spare width; the number columns stay narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return frame;
}

QWidget* SampleAreaFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Sample Area, Pressure Range"), parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(5);
    auto* optionRow = new QHBoxLayout;
    for (QRadioButton* r :
         Options(p, MainCtl::AreaOrDiaOption, {QStringLiteral("Area"), QStringLiteral("Diameter")}, frame))
        optionRow->addWidget(r);
    optionRow->addStretch();
    layout->addLayout(optionRow);

    auto* area = new QLineEdit(frame);
    // At most five characters can be typed into the sample area.
    area->setMaxLength(5);
    area->setAlignment(Qt::AlignCenter);
    area->setFixedWidth(kBoxWidth + 10);
    p.controls.Bind(MainCtl::SampleArea, area);
    // editingFinished fires on Return as well as on losing focus, so SampleArea_LostFocus runs in
    // both cases.
    QObject::connect(area, &QLineEdit::editingFinished, frame,
                     [&tab = p.tab] { tab.SampleArea_LostFocus(); });
    // Starts empty; its text is set through MaxSampAreaLabel, as the kit label's is through KitNo.
    auto* maxLabel = Label(QString(), frame);
    p.controls.Bind(MainCtl::MaxSampAreaLabel, maxLabel);
    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(area);
    areaRow->addWidget(maxLabel, 1);
    layout->addLayout(areaRow);

    auto* kit = Label(QString(), frame);
    p.controls.Bind(MainCtl::KitNo, kit);
    auto* select = new SonicButton(QStringLiteral("Pressure-Range Kit Selection"), frame);
    p.controls.Bind(MainCtl::SonicClickRangeSelectBtn, select);
    QObject::connect(select, &QPushButton::clicked, frame,
                     [&tab = p.tab] { tab.SonicClickRangeSelectBtn_Click(); });
    auto* kitRow = new QHBoxLayout;
    kitRow->addWidget(kit);
    kitRow->addStretch();
    kitRow->addWidget(select);
    layout->addLayout(kitRow);
    return frame;
}

QWidget* PcmFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Phase-Change Material Testing"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(4);
    // The check box spans rows 0 and 1, beside both melt entries.
    grid->addWidget(Check(p, MainCtl::CheckPCMtesting, QStringLiteral("PCM Test"), frame), 0, 0, 2, 1);
    auto* meltTemp = Label(QStringLiteral("Melt Temp."), frame, Qt::AlignRight | Qt::AlignVCenter);
    auto* meltTime = Label(QStringLiteral("Melt Duration"), frame, Qt::AlignRight | Qt::AlignVCenter);
    p.controls.Bind(MainCtl::LabelMeltTemp, meltTemp);
    p.controls.Bind(MainCtl::LabelMeltDuration, meltTime);
    grid->addWidget(meltTemp, 0, 1);
    grid->addLayout(UpDownEntry(p, MainCtl::txtMeltTemp, MainCtl::MeltTempUpDn, frame,
                                QStringLiteral("\u00B0C"), MainCtl::LabelMeltDegC),
                    0, 2);
    grid->addWidget(meltTime, 1, 1);
    // The melt duration uses the ids txtBakeTime and UpDown3, with the unit label bound as
    // LabelBakeMin.
    grid->addLayout(UpDownEntry(p, MainCtl::txtBakeTime, MainCtl::UpDown3, frame, QStringLiteral("min."),
                                MainCtl::LabelBakeMin),
                    1, 2);
    grid->setColumnStretch(2, 1);
    return frame;
}

QWidget* ChillerFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Chiller Specifications"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(4);
    const struct {
        const char* caption;
        MainCtl box;
        MainCtl upDown;
    } rows[] = {{"Set Pt. Min.", MainCtl::SetPtMin, MainCtl::SetPtMinUpDn},
                {"Default Set Pt.", MainCtl::SetPtDefault, MainCtl::StPtDefUpDn},
                {"Set Pt. Max.", MainCtl::SetPtMax, MainCtl::SetPtMaxUpDn}};
    // The row counter runs on after the table: rows 0 to 2 hold the set points, 3 the fixed check
    // box, 4 the control mode and 5 the estimator button.
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(Label(QString::fromLatin1(r.caption), frame, Qt::AlignRight | Qt::AlignVCenter), row,
                        0);
        grid->addLayout(UpDownEntry(p, r.box, r.upDown, frame, QStringLiteral("\u00B0C")), row++, 1);
    }
    // The check box is bound but not connected, so changing it calls no handler; its state is read
    // only through SetPtFixed.
    auto* fixed = new QCheckBox(QStringLiteral("Make Chiller Set Pt. Fixed"), frame);
    p.controls.Bind(MainCtl::SetPtFixed, fixed);
    grid->addWidget(fixed, row++, 0, 1, 2);
    auto* mode = new QHBoxLayout;
    mode->addWidget(Label(QStringLiteral("Control Mode:"), frame));
    mode->addSpacing(6);
    for (QRadioButton* r :
         Options(p, MainCtl::ChillerControl, {QStringLiteral("Manual"), QStringLiteral("Serial")}, frame))
        mode->addWidget(r);
    mode->addStretch();
    grid->addLayout(mode, row++, 0, 1, 2);
    auto* estimator = new SonicButton(QStringLiteral("Range Estimator"), frame);
    p.controls.Bind(MainCtl::SonicClickRangeEstimatorBtn, estimator);
    QObject::connect(estimator, &QPushButton::clicked, frame,
                     [&tab = p.tab] { tab.SonicClickRangeEstimatorBtn_Click(); });
    grid->addWidget(estimator, row++, 0, 1, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    return frame;
}

QWidget* DataFileFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Data File Options"), parent);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(Check(p, MainCtl::CheckBoxCreatePDF, QStringLiteral("Create PDF Files"), frame));
    layout->addStretch();
    auto* store = new SonicButton(QStringLiteral("Data Store"), frame);
    p.controls.Bind(MainCtl::SonicClickDataStoreBtn, store);
    QObject::connect(store, &QPushButton::clicked, frame,
                     [&tab = p.tab] { tab.SonicClickDataStoreBtn_Click(); });
    layout->addWidget(store);
    return frame;
}

QWidget* PasswordFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Full Operation Password"), parent);
    auto* layout = new QVBoxLayout(frame);
    auto* box = new QLineEdit(frame);
    box->setEchoMode(QLineEdit::Password);
    box->setAlignment(Qt::AlignCenter);
    p.controls.Bind(MainCtl::TxtPassWord, box);
    // textChanged fires on every keystroke and on changes made by code, so TxtPassWord_Change sees
    // each partial entry.
    QObject::connect(box, &QLineEdit::textChanged, frame, [&tab = p.tab] { tab.TxtPassWord_Change(); });
    layout->addWidget(box);
    return frame;
}

QWidget* CalibrationFrame(Page& p, QWidget* parent) {
    auto* frame = Frame(QStringLiteral("Calibration"), parent);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    // Two read-only, unfocusable boxes for display only, filled through their bound ids.
    for (const auto& [caption, c] : {std::pair{"Model / Serial #:", MainCtl::TxtSerialNumberFld},
                                     std::pair{"Calibration Date:", MainCtl::TxtCalibrationDateFld}}) {
        auto* box = new QLineEdit(frame);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignCenter);
        p.controls.Bind(c, box);
        grid->addWidget(Label(QString::fromLatin1(caption), frame, Qt::AlignRight | Qt::AlignVCenter), row,
                        0);
        grid->addWidget(box, row++, 1);
    }
    return frame;
}

}  // namespace

QWidget* BuildSetupTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    // The frames are built left column first, then middle, then right, each top to bottom.
    Page p{controls, logic.Setup()};
    auto* page = new QWidget(parent);
    auto* layout = new QGridLayout(page);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);

    auto* left = new QVBoxLayout;
    left->addWidget(UnitsFrame(p, page));
    left->addWidget(ThicknessFrame(p, page));
    left->addWidget(SampleTempFrame(p, page));
    left->addWidget(AccuracyFrame(p, page));
    left->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(BatchFrame(p, page));
    middle->addWidget(SampleAreaFrame(p, page));
    middle->addWidget(PcmFrame(p, page));
    middle->addStretch();

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addStretch();
    SonicButton* help = SonicButton::Help(page);
    controls.Bind(MainCtl::SonicClickSetupTabHelpBtn, help);
    QObject::connect(help, &QPushButton::clicked, page,
                     [&logic] { logic.Frame().TabHelpButton_Click(kTabSetup); });
    top->addWidget(help);
    right->addLayout(top);
    right->addWidget(ChillerFrame(p, page));
    right->addWidget(DataFileFrame(p, page));
    right->addWidget(PasswordFrame(p, page));
    right->addWidget(CalibrationFrame(p, page));
    right->addStretch();

    layout->addLayout(left, 0, 0);
    layout->addLayout(middle, 0, 1);
    layout->addLayout(right, 0, 2);
    // Equal stretches make the three columns share the page's width equally.
    for (int c = 0; c < 3; ++c) layout->setColumnStretch(c, 1);

    // Runs last, after every control on the page has been created and bound.
    SetupTab::SetDesignValues(logic.View());
    return page;
}

// Registers "CommonDialog1". It returns the path of one chosen existing file, or an empty string
// if the dialog is cancelled or nothing is chosen.
void RegisterBrowseDataDialog() {
    RegisterForm(QStringLiteral("CommonDialog1"), [](QWidget* parent, const QVariantMap& args) -> QVariant {
        // "name|pattern|name|pattern|" as the dialog's filters "name (pattern)".
        const QStringList parts =
            args.value(QStringLiteral("Filter")).toString().split('|', Qt::SkipEmptyParts);
        QStringList filters;
        // Only the names are kept, since each carries its pattern in parentheses and Qt reads it
        // from there. "Data (*.dat)|*.dat|All (*.*)|*.*|" gives parts 0 and 2, "Data (*.dat)" and
        // "All (*.*)". An unpaired last part is skipped.
        for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
        QFileDialog dialog(parent, QString(), args.value(QStringLiteral("InitDir")).toString());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, so FilterIndex 2 selects "All (*.*)". A 0, a missing value or
        // an out-of-range value leaves the dialog's default filter.
        const int index = args.value(QStringLiteral("FilterIndex")).toInt() - 1;
        if (index >= 0 && index < filters.size()) dialog.selectNameFilter(filters[index]);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    });
}
