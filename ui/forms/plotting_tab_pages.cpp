/*
 * Builds the Plotting and Plotting Setup pages as plain Qt widgets and hands each widget the logic
 * must reach to the ControlBinding under its MainCtl id, so the logic addresses them by id rather
 * than by pointer. Button clicks, folder choices and option changes are forwarded to
 * MainWindowLogic::OperatorEvent with the control's id and CtlEvent::Click. Help buttons go
 * instead to the frame's TabHelpButton_Click with the tab's number. Every handler captures the
 * logic by reference, so the logic must outlive the pages.
 */
#include "ui/forms/plotting_tab_pages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "data/forms/chart_widget.h"
#include "ui/forms/control_binding.h"
#include "ui/main_window_logic.h"

namespace {

// QLineEdit cuts typed or pasted titles to this many characters.
constexpr int kTitleLength = 50;
// Width and height in pixels; the chart is fixed at this size (see the comment above its
// creation).
constexpr QSize kChartSize(960, 500);

// The tab's help button " ?" at the right of a row.
QHBoxLayout* HelpRow(ControlBinding& controls, MainWindowLogic& logic, MainCtl button, int tab,
                     QWidget* page) {
    // The leading stretch pushes the help button to the right edge of the page.
    auto* row = new QHBoxLayout;
    row->addStretch();
    SonicButton* help = SonicButton::Help(page);
    controls.Bind(button, help);
    // The page is the connection's context, so the connection ends when the page is destroyed. The
    // logic, captured by reference, must live longer than that.
    QObject::connect(help, &QPushButton::clicked, page,
                     [&logic, tab] { logic.Frame().TabHelpButton_Click(tab); });
    row->addWidget(help);
    return row;
}

// Makes a captioned button of at least 72 by 30 pixels, binds it under c and reports each click as
// c's Click event.
SonicButton* Button(ControlBinding& controls, MainWindowLogic& logic, MainCtl c, const QString& caption,
                    QWidget* parent) {
    auto* button = new SonicButton(caption, parent);
    button->setMinimumSize(72, 30);
    controls.Bind(c, button);
    QObject::connect(button, &QPushButton::clicked, parent,
                     [&logic, c] { logic.OperatorEvent(c, CtlEvent::Click); });
    return button;
}

// Makes a captioned group of radio buttons, one per option, bound as one option control under
// group.
QGroupBox* OptionFrame(ControlBinding& controls, MainWindowLogic& logic, MainCtl group,
                       const QString& caption, const QStringList& options, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(frame);
    // The button group makes the radios exclusive; a radio's id is its option index.
    auto* buttons = new QButtonGroup(frame);
    QList<QWidget*> widgets;
    for (int i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(options[i], frame);
        buttons->addButton(radio, i);
        widgets << radio;
        layout->addWidget(radio);
        // A change of choice toggles two radios, one off and one on. Only the one turning on sends
        // an event, so each change gives one Click rather than two.
        QObject::connect(radio, &QRadioButton::toggled, frame, [&logic, group](bool on) {
            if (on) logic.OperatorEvent(group, CtlEvent::Click);
        });
    }
    // The widgets go in caption order, so the option at index i is the i-th widget.
    controls.BindOptions(group, widgets);
    return frame;
}

}  // namespace

// The Plotting page, top to bottom: the help row, the chart, and the Save button at the right.
QWidget* BuildPlottingTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(HelpRow(controls, logic, MainCtl::SonicClickPlottingTabHelpBtn, kTabPlotting, page));
    // A chart of fixed size: the legend and the fit's texts are placed in pixels when
    // the chart is drawn, and must stay where they were put.
    auto* chart = new ChartWidget(page);
    chart->setFixedSize(kChartSize);
    // The plotting logic receives the chart pointer, which it uses to draw.
    logic.Plotting().SetChart(chart);
    // Stretch 1 gives the chart's row the spare height, and the fixed-size chart sits top-centred
    // within it.
    layout->addWidget(chart, 1, Qt::AlignHCenter | Qt::AlignTop);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button(controls, logic, MainCtl::SonicClickSaveBtn, QStringLiteral("Save"), page));
    layout->addLayout(row);
    return page;
}

QWidget* BuildPlottingSetupTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(
        HelpRow(controls, logic, MainCtl::SonicClickPlottingSetupTabHelpBtn, kTabPlottingSetup, page));

    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Selected Folder:"), page), 0, 0);
    auto* folder = new QComboBox(page);
    folder->setMinimumWidth(220);
    controls.Bind(MainCtl::cbDataFolder, folder);
    // activated is sent only when the user picks an entry, not when code changes the selection, so
    // filling the box from the logic sends no event.
    QObject::connect(folder, &QComboBox::activated, page,
                     [&logic] { logic.OperatorEvent(MainCtl::cbDataFolder, CtlEvent::Click); });
    files->addWidget(folder, 1, 0);
    files->addWidget(new QLabel(QStringLiteral("Folder Files:"), page), 2, 0);
    auto* dirFiles = new QListWidget(page);
    controls.Bind(MainCtl::LstBoxDirFiles, dirFiles);
    files->addWidget(dirFiles, 3, 0);

    // The transfer buttons stand in a column between the two lists, centred vertically by the
    // stretches above and below.
    auto* transfer = new QVBoxLayout;
    transfer->addStretch();
    transfer->addWidget(Button(controls, logic, MainCtl::SonicClickXferRightBtn, QStringLiteral(">>"), page));
    transfer->addWidget(Button(controls, logic, MainCtl::SonicClickXferLeftBtn, QStringLiteral("<<"), page));
    transfer->addWidget(Button(controls, logic, MainCtl::SonicClickClearBtn, QStringLiteral("Clear"), page));
    transfer->addStretch();
    files->addLayout(transfer, 3, 1);

    files->addWidget(new QLabel(QStringLiteral("Selected Files:"), page), 2, 2);
    auto* chosen = new QListWidget(page);
    controls.Bind(MainCtl::LstBoxSelFiles, chosen);
    files->addWidget(chosen, 3, 2);
    // Columns 0 and 2, the two lists, share the spare width equally, while column 1 keeps only the
    // buttons' width.
    files->setColumnStretch(0, 1);
    files->setColumnStretch(2, 1);
    layout->addLayout(files, 1);

    auto* choices = new QHBoxLayout;
    // Choice indexes follow the caption order: Temperature is 0, Pressure 1 and Thickness 2.
    choices->addWidget(OptionFrame(
        controls, logic, MainCtl::OptXAxisData, QStringLiteral("X-Axis Data"),
        {QStringLiteral("Temperature"), QStringLiteral("Pressure"), QStringLiteral("Thickness")}, page));
    choices->addWidget(
        OptionFrame(controls, logic, MainCtl::OptYAxisData, QStringLiteral("Y-Axis Data"),
                    {QStringLiteral("k apparent"), QStringLiteral("RA"), QStringLiteral("Thickness")}, page));
    auto* titleFrame = new QGroupBox(QStringLiteral("Plot Title"), page);
    auto* titleLayout = new QVBoxLayout(titleFrame);
    auto* title = new QLineEdit(titleFrame);
    title->setMaxLength(kTitleLength);
    controls.Bind(MainCtl::PlotTitle, title);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    // Stretch 1 lets the title frame take the width left over by the two option frames.
    choices->addWidget(titleFrame, 1);
    layout->addLayout(choices);

    auto* note =
        new QLabel(QStringLiteral(" Note: Conductivity (K) and contact resistance are computed for single "
                                  "data-file plots of RA versus thickness."),
                   page);
    note->setWordWrap(true);
    layout->addWidget(note);
    return page;
}
