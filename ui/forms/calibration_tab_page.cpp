/*
 * Builds the Calibration tab as a widget tree: a help button row, a grouped data grid, and a
 * bottom row of command buttons with the operating-hours label. Each control is registered with
 * ControlBinding under its MainCtl id as it is created, so the window logic can read and write it
 * by id. Clicks and edits go to the CalibrationTab or MainWindowLogic handlers through lambdas
 * that hold references, so the MainWindowLogic passed in must outlive the page. The small helpers
 * only create and style a widget; placing it is left to the caller's layout.
 */
#include "ui/forms/calibration_tab_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/forms/sonic_button.h"
#include "ui/forms/control_binding.h"
#include "ui/main_window_logic.h"

namespace {

// Fixed width of every value box, read-only or editable, so the Measured and Actual columns line
// up.
constexpr int kBoxWidth = 80;
constexpr int kCalButtonWidth = 64;

QLabel* Label(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(align);
    return label;
}

// A readout is read-only and takes no focus, so tabbing passes over it to the editable entries.
QLineEdit* Box(QWidget* parent, bool readout) {
    auto* box = new QLineEdit(parent);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(kBoxWidth);
    if (readout) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    return box;
}

// Binds the button under c and runs click on each press; parent is the connection's context, so
// the handler is dropped when parent is destroyed.
SonicButton* Button(ControlBinding& controls, MainCtl c, const QString& caption, QWidget* parent,
                    std::function<void()> click) {
    auto* button = new SonicButton(caption, parent);
    controls.Bind(c, button);
    QObject::connect(button, &QPushButton::clicked, parent, std::move(click));
    return button;
}

// Grid columns: 0 captions, 1 measured readouts, 2 units, 3 and 4 the optional meter entry and its
// unit, 5 CAL, 6 How To. Rows 6 to 8 below the data span all eight columns.
QWidget* BuildDataFrame(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    CalibrationTab& tab = logic.Calibration();
    auto* frame = new QGroupBox(QStringLiteral("Calibration Data"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(Label(QStringLiteral("Measured"), frame, Qt::AlignCenter), 0, 1);
    grid->addWidget(Label(QStringLiteral("Actual"), frame, Qt::AlignCenter), 0, 3);

    struct Row {
        const char* caption;
        const char* unit;
        int button;  // CAL button index
        int entry;   // meter entry index, -1 none
    };
    // The readout id follows the row position but the CAL id does not: the Thermocouple #1 row (i
    // = 2) binds CalDataBox(2) yet CalButton(3), because CAL index 2 belongs to the hidden gauge
    // button created below.
    const Row rows[] = {{"Heater Voltage:", "V", 0, 0},
                        {"Heater Current:", "A", 1, 1},
                        {"Thermocouple #1:", "\u00B0C", 3, -1},
                        {"Thermocouple #2:", "\u00B0C", 4, -1},
                        {"Thermocouple #3:", "\u00B0C", 5, -1}};
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        const int row = i + 1;
        // Units are read as UTF-8 because of the degree sign; captions are plain ASCII and read as
        // Latin-1.
        const QString unit = QString::fromUtf8(r.unit);
        grid->addWidget(Label(QString::fromLatin1(r.caption), frame, Qt::AlignRight | Qt::AlignVCenter), row,
                        0);
        QLineEdit* reading = Box(frame, true);
        controls.Bind(CalDataBox(i), reading);
        grid->addWidget(reading, row, 1);
        grid->addWidget(Label(unit, frame), row, 2);
        if (r.entry >= 0) {
            QLineEdit* entry = Box(frame, false);
            // Only the voltage entry (entry 0) is limited, to seven characters.
            if (r.entry == 0) entry->setMaxLength(7);
            controls.Bind(MeterEntry(r.entry), entry);
            const MainCtl c = MeterEntry(r.entry);
            // textEdited fires only for the operator's typing, not for setText, so values the
            // logic writes back raise no Change event.
            QObject::connect(entry, &QLineEdit::textEdited, frame,
                             [&logic, c] { logic.OperatorEvent(c, CtlEvent::Change); });
            grid->addWidget(entry, row, 3);
            grid->addWidget(Label(unit, frame), row, 4);
        }
        // Copied out so each lambda keeps its own index value rather than a reference into the
        // loop's row.
        const int index = r.button;
        SonicButton* cal = Button(controls, CalButton(index), QStringLiteral("CAL"), frame,
                                  [&tab, index] { tab.SonicClickCalBtn_Click(index); });
        cal->setFixedWidth(kCalButtonWidth);
        grid->addWidget(cal, row, 5);
    }
    // How To: one beside the voltage row, one beside the current row, one for the
    // three thermocouple rows; the third is never shown.
    const struct {
        int index;
        int row;
        int rows;
    } howTos[] = {{1, 1, 1}, {2, 2, 1}, {4, 3, 3}, {3, 3, 1}};
    // Indices 4 and 3 both land in cell (3, 6): index 4 spans rows 3 to 5 and stays, index 3 is
    // hidden, so only one button shows beside the thermocouples.
    for (const auto& h : howTos) {
        const int index = h.index;
        SonicButton* howTo = Button(controls, HowToButton(index), QStringLiteral("How To..."), frame,
                                    [&tab, index] { tab.SonicClickHowToBtn_Click(index); });
        grid->addWidget(howTo, h.row, 6, h.rows, 1, Qt::AlignVCenter);
        if (index == 3) howTo->hide();
    }
    // The hidden gauge-zeroing button has no row of its own.
    SonicButton* gauge = Button(controls, CalButton(2), QStringLiteral("CAL"), frame,
                                [&tab] { tab.SonicClickCalBtn_Click(2); });
    // It is never added to the grid; it exists only so that CalButton(2) is bound to a widget.
    gauge->hide();

    // Red text line across all eight columns under the data rows, bound so the logic can set its
    // text.
    auto* bogus = new QLabel(frame);
    bogus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    controls.Bind(MainCtl::txtBogus, bogus);
    controls.SetForeColor(MainCtl::txtBogus, VbColour::kRed);
    grid->addWidget(bogus, 6, 0, 1, 8);

    auto* status = new QLabel(frame);
    status->setAlignment(Qt::AlignCenter);
    QFont bold = status->font();
    bold.setBold(true);
    status->setFont(bold);
    controls.Bind(MainCtl::TestStatus1, status);
    grid->addWidget(status, 7, 0, 1, 8);

    auto* message = new QPlainTextEdit(frame);
    message->setReadOnly(true);
    message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The message box is the part that grows: row 8 takes the extra height, and its scroll bar
    // stays visible even while the text fits.
    message->setMinimumHeight(170);
    controls.Bind(MainCtl::txtMsg, message);
    grid->addWidget(message, 8, 0, 1, 8);
    // Column 7 holds no widget of its own, so its stretch takes up the extra width and keeps
    // columns 0 to 6 at their natural sizes.
    grid->setColumnStretch(7, 1);
    grid->setRowStretch(8, 1);
    return frame;
}

}  // namespace

// Stacks the help row, the data frame and the bottom command row; the frame's stretch factor of 1
// gives it all spare height.
QWidget* BuildCalibrationTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    CalibrationTab& tab = logic.Calibration();
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);

    auto* top = new QHBoxLayout;
    top->addStretch();
    SonicButton* help = SonicButton::Help(page);
    controls.Bind(MainCtl::SonicClickCalibTabHelpBtn, help);
    // Help for this tab goes through the main frame with the tab's id, not through CalibrationTab.
    QObject::connect(help, &QPushButton::clicked, page,
                     [&logic] { logic.Frame().TabHelpButton_Click(kTabCalibration); });
    top->addWidget(help);
    layout->addLayout(top);

    layout->addWidget(BuildDataFrame(controls, logic, page), 1);

    auto* bottom = new QHBoxLayout;
    SonicButton* ruderOz = Button(controls, MainCtl::CmdRuderOz, QStringLiteral("RuderOz"), page,
                                  [&tab] { tab.CmdRuderOz_Click(); });
    ruderOz->setToolTip(QStringLiteral("RuderOz Diagnostics"));
    bottom->addWidget(ruderOz);
    bottom->addWidget(Label(QStringLiteral("Operating Hours:"), page, Qt::AlignRight | Qt::AlignVCenter));
    // Empty at first; the logic fills it through HobbsMeter, and the minimum width keeps the row
    // from shifting as the figure changes.
    auto* hours = Label(QString(), page);
    hours->setMinimumWidth(60);
    controls.Bind(MainCtl::HobbsMeter, hours);
    bottom->addWidget(hours);
    // The stretch splits the row: diagnostics and hours on the left, the test and Quit buttons on
    // the right.
    bottom->addStretch();
    bottom->addWidget(Button(controls, MainCtl::SonicClickBrowseBtn, QStringLiteral("Browse"), page,
                             [&tab] { tab.SonicClickBrowseBtn_Click(); }));
    bottom->addWidget(Button(controls, MainCtl::SonicClickTCCalTestBtn, QStringLiteral("TC Cal Test"), page,
                             [&tab] { tab.SonicClickTCCalTestBtn_Click(); }));
    bottom->addWidget(Button(controls, MainCtl::SonicClickPsykraTestBtn, QStringLiteral("Psykra Test"), page,
                             [&tab] { tab.SonicClickPsykraTestBtn_Click(); }));
    bottom->addWidget(Button(controls, MainCtl::SonicClickStopCalibBtn, QStringLiteral("Quit"), page,
                             [&tab] { tab.SonicClickStopCalibBtn_Click(); }));
    layout->addLayout(bottom);
    return page;
}
