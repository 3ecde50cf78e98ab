/*
 * Builds the Test tab. The left column holds the Test Data readouts, the three stage lights and a
 * large status caption; the right column holds a row of tool buttons above the Test Setup frame.
 * Each control is bound to a MainCtl key in ControlBinding so the logic can reach it. Operator
 * actions go to MainWindowLogic, either as OperatorEvent(control, event) or as a named handler on
 * one of its sections. Two event filters adapt widgets: FocusOutHook reports a lost focus, and
 * AskedBeforeTheStep checks each step of the pressure up-down with TestTab::MayChangePressure
 * before the spin box sees it.
 */
#include "ui/forms/test_tab_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "core/forms/sonic_button.h"
#include "ui/forms/control_binding.h"
#include "ui/forms/picture_button.h"
#include "ui/forms/stage_light_widget.h"
#include "ui/main_window_logic.h"

namespace {

// Runs an action when its widget loses the keyboard focus.
class FocusOutHook : public QObject {
  public:
    // The hook is parented to the watched widget, so it is deleted with that widget and needs no
    // separate owner.
    FocusOutHook(QWidget* watched, std::function<void()> action)
        : QObject(watched), action_(std::move(action)) {
        watched->installEventFilter(this);
    }
    // Filters run before the widget's own handler, so the action runs first; returning false still
    // lets the widget process its FocusOut.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) action_();
        return false;
    }

  private:
    std::function<void()> action_;
};

// What would step the up-down (a press on it, a notch of the wheel, a key that steps or types) is
// asked of the rule first: refused, the up-down never takes it, so it neither steps nor repeats
// while the operator is told. A held key's repeats are refused without a word.
class AskedBeforeTheStep : public QObject {
  public:
    // The callback's argument says whether the operator should be told of a refusal, and its
    // result true lets the event through. The filter is parented to the up-down and dies with it.
    AskedBeforeTheStep(QWidget* upDown, std::function<bool(bool told)> may)
        : QObject(upDown), may_(std::move(may)) {
        upDown->installEventFilter(this);
    }
    // Returning true swallows the event, so the spin box never steps, types or starts its button
    // auto-repeat; false hands it on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!static_cast<QWidget*>(watched)->isEnabled()) return false;  // a greyed one takes nothing
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                // A mouse press, a double click or a wheel notch always asks with told set to
                // true, so the operator hears of each refusal.
                return !may_(true);
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                // Only keys that would change the value ask at all. An auto-repeat asks with told
                // set to false, so holding a refused arrow key reports once, on the first press,
                // and stays quiet on every repeat.
                return Steps(*key) && !may_(!key->isAutoRepeat());
            }
            default:
                return false;
        }
    }

  private:
    // The four step keys count as changes. Focus, confirm and cancel keys never do. Any other key
    // counts only if it types text with no Alt, Control or Meta held: for example, "5" asks, while
    // Ctrl+S passes to the window.
    static bool Steps(const QKeyEvent& key) {
        switch (key.key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                return true;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                return false;
            default:  // typed into its field; the window's service keys pass
                return !key.text().isEmpty() &&
                       !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
        }
    }

    std::function<bool(bool)> may_;
};

// Right-aligned and vertically centred, so each caption sits flush against its field in the next
// grid column.
QLabel* RightLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Read-only and unfocusable, so the operator can neither type into the box nor tab to it; it only
// shows what the logic writes. The fixed 96-pixel width keeps every readout column the same.
QLineEdit* ReadoutBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(96);
    return box;
}

// The Test Data frame: the readouts of the current stage with their units, the
// stage lights and the units converter's button.
QWidget* BuildTestDataFrame(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    auto* frame = new QGroupBox(QStringLiteral("Test Data"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    // row counts the grid rows filled so far. addRow moves it on after each row, so later code
    // finds the last row added at row - 1.
    int row = 0;
    // The default MainCtl::SSTab1 means "do not bind the caption". Any other key binds the caption
    // label so the logic can change its text; the diagnostic rows rely on this to show their unit
    // in the caption.
    auto addRow = [&](MainCtl box, const QString& caption, const QString& unit,
                      MainCtl label = MainCtl::SSTab1) {
        QLabel* l = RightLabel(caption, frame);
        QLineEdit* b = ReadoutBox(frame);
        controls.Bind(box, b);
        if (label != MainCtl::SSTab1) controls.Bind(label, l);
        grid->addWidget(l, row, 0);
        grid->addWidget(b, row, 1);
        // An empty unit leaves column 2 of the row free. The Impedance row depends on that to
        // place its composite unit and the calculator there.
        if (!unit.isEmpty()) {
            auto* u = new QLabel(unit, frame);
            u->setTextFormat(Qt::RichText);
            grid->addWidget(u, row, 2);
        }
        ++row;
    };
    // Rows appear in display order, not index order: boxes 2, 3, 4, 5, 0, 1, 6, 7, 8.
    addRow(TestDataBox(2), QStringLiteral("Core Temp.:"), QStringLiteral("\u00B0C"));
    // The diagnostic readouts (shown with Alt+F12) carry their unit in the label.
    addRow(TestDataBox(3), QStringLiteral("Tc2"), QString(), MainCtl::LabelTestData3);
    addRow(TestDataBox(4), QStringLiteral("Base Temp.:"), QStringLiteral("\u00B0C"));
    addRow(TestDataBox(5), QStringLiteral("Power Dissip.:"), QStringLiteral("W"));
    addRow(TestDataBox(0), QStringLiteral("V"), QString(), MainCtl::LabelTestData0);
    addRow(TestDataBox(1), QStringLiteral("A"), QString(), MainCtl::LabelTestData1);
    addRow(TestDataBox(6), QStringLiteral("Apparent Cond. (k):"), QStringLiteral("W/mK"));
    // No unit is passed here, so column 2 of this row stays empty for the unit row built below.
    addRow(TestDataBox(7), QStringLiteral("Impedance (RA):"), QString());
    {
        // The length unit of RA follows the units; the rest of it stays.
        auto* lengthUnit = new QLabel(QStringLiteral("K-in"), frame);
        // Only the length part of the unit is bound, so the logic can swap it while the
        // superscript part next to it stays fixed.
        controls.Bind(MainCtl::LabelComponentRAUnits, lengthUnit);
        auto* rest = new QLabel(QStringLiteral("<sup>2</sup>/W"), frame);
        rest->setTextFormat(Qt::RichText);
        auto* unit = new QHBoxLayout;
        unit->setSpacing(0);
        unit->addWidget(lengthUnit);
        unit->addWidget(rest);
        unit->addStretch();
        // The units converter beside the result it converts, no taller than the readouts.
        auto* calc = new PictureButton(PictureButton::Picture::Calculator,
                                       QStringLiteral("Units Conversion Calculator"), frame);
        calc->setFixedSize(30, 24);
        controls.Bind(MainCtl::btnCalc, calc);
        // The connection lives as long as the frame, and the lambda holds logic by reference, so
        // the logic must outlive this page's widgets.
        QObject::connect(calc, &QToolButton::clicked, frame, [&logic] { logic.Setup().btnCalc_Click(); });
        unit->addWidget(calc);
        // row - 1 is the Impedance row, because addRow has already moved row past it.
        grid->addLayout(unit, row - 1, 2);
    }
    addRow(TestDataBox(8), QStringLiteral("Sample Temp.:"), QStringLiteral("\u00B0C"));
    addRow(MainCtl::TimeKeeper, QStringLiteral("Test Duration:"), QStringLiteral("Minutes"));
    addRow(MainCtl::txtConvergence, QStringLiteral("Convergence:"), QStringLiteral("%"));
    addRow(MainCtl::txtTslope, QStringLiteral("Err"), QString(), MainCtl::LabelTslope);
    addRow(MainCtl::TesterRH, QStringLiteral("RH"), QString(), MainCtl::LabelTesterRH);
    addRow(MainCtl::Press, QStringLiteral("P"), QString(), MainCtl::LabelPress);
    addRow(MainCtl::PressDev, QStringLiteral("dP"), QString(), MainCtl::LabelPressDev);

    // After the last readout, row points at the first free grid row, which takes the caption and
    // the stage lights.
    QLabel* stageLabel = RightLabel(QStringLiteral("Test State:"), frame);
    controls.Bind(MainCtl::LabelTestStage, stageLabel);
    grid->addWidget(stageLabel, row, 0);
    auto* lights = new QHBoxLayout;
    // StageLight is keyed 1 to 3 from left to right.
    for (int i = 1; i <= 3; ++i) {
        auto* light = new StageLightWidget(frame);
        controls.Bind(StageLight(i), light);
        lights->addWidget(light);
    }
    lights->addStretch();
    // The lights span columns 1 and 2, so three lamps are not squeezed into the width of a readout
    // box.
    grid->addLayout(lights, row, 1, 1, 2);
    // Giving the stretch to the empty row below the lights keeps every row packed at the top of
    // the frame; column 2, the units, takes any extra width.
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(2, 1);
    return frame;
}

QWidget* BuildOptionsFrame(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    // The operator's actions raise the window's event table, as values set from code do.
    auto raise = [&logic](MainCtl c, CtlEvent e) { return [&logic, c, e] { logic.OperatorEvent(c, e); }; };
    auto* frame = new QGroupBox(QStringLiteral("Test Setup"), parent);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;

    auto* folder = new QComboBox(frame);
    folder->setEditable(true);
    // Typed text is never added to the list, so the list holds only the entries the code puts
    // there.
    folder->setInsertPolicy(QComboBox::NoInsert);
    controls.Bind(MainCtl::DataFolderCombo, folder);
    // Each editable combo reports three kinds of event: every edit of its text as Change, a chosen
    // entry as Click, and leaving the combo as LostFocus.
    QObject::connect(folder, &QComboBox::editTextChanged, frame,
                     raise(MainCtl::DataFolderCombo, CtlEvent::Change));
    QObject::connect(folder, &QComboBox::activated, frame, raise(MainCtl::DataFolderCombo, CtlEvent::Click));
    new FocusOutHook(folder, raise(MainCtl::DataFolderCombo, CtlEvent::LostFocus));
    grid->addWidget(RightLabel(QStringLiteral("Data Folder:"), frame), row, 0);
    // row++ places the combo and then moves on; each entry spans columns 1 to 3.
    grid->addWidget(folder, row++, 1, 1, 3);

    auto* fileType = RightLabel(QStringLiteral("Data File:"), frame);
    // The caption is bound so the logic can change it.
    controls.Bind(MainCtl::LabelFileType, fileType);
    auto* file = new QComboBox(frame);
    file->setEditable(true);
    file->setInsertPolicy(QComboBox::NoInsert);
    controls.Bind(MainCtl::DataFileCombo, file);
    QObject::connect(file, &QComboBox::editTextChanged, frame,
                     raise(MainCtl::DataFileCombo, CtlEvent::Change));
    QObject::connect(file, &QComboBox::activated, frame, raise(MainCtl::DataFileCombo, CtlEvent::Click));
    new FocusOutHook(file, raise(MainCtl::DataFileCombo, CtlEvent::LostFocus));
    grid->addWidget(fileType, row, 0);
    grid->addWidget(file, row++, 1, 1, 3);

    auto* baseline = new QComboBox(frame);
    // No event is connected for this combo here.
    controls.Bind(MainCtl::BaseLineCombo, baseline);
    grid->addWidget(RightLabel(QStringLiteral("Baseline:"), frame), row, 0);
    grid->addWidget(baseline, row++, 1, 1, 3);

    auto* comment = new QLineEdit(frame);
    // Typing stops at 60 characters, and no event is connected for this box here.
    comment->setMaxLength(60);
    controls.Bind(MainCtl::Comment, comment);
    grid->addWidget(RightLabel(QStringLiteral("Sample ID:"), frame), row, 0);
    grid->addWidget(comment, row++, 1, 1, 3);

    auto* testType = new QComboBox(frame);
    controls.Bind(MainCtl::ComboTestType, testType);
    grid->addWidget(RightLabel(QStringLiteral("Test Mode:"), frame), row, 0);
    grid->addWidget(testType, row++, 1);

    auto* kinds = new QHBoxLayout;
    auto* baselineBox = new QCheckBox(QStringLiteral("Baseline Test"), frame);
    auto* surfaceBox = new QCheckBox(QStringLiteral("Surface Test"), frame);
    auto* batchBox = new QCheckBox(QStringLiteral("P-Batch Test"), frame);
    controls.Bind(MainCtl::BaseLineCheckBox, baselineBox);
    controls.Bind(MainCtl::SurfaceTestCheckBox, surfaceBox);
    controls.Bind(MainCtl::BatchCheck, batchBox);
    // toggled fires both for clicks and for setChecked calls from code, so each of the three check
    // boxes raises Click with its own key. The static_cast holds because all three keys were just
    // bound to QCheckBox widgets.
    for (MainCtl c : {MainCtl::BaseLineCheckBox, MainCtl::SurfaceTestCheckBox, MainCtl::BatchCheck})
        QObject::connect(static_cast<QCheckBox*>(controls.Widget(c)), &QCheckBox::toggled, frame,
                         raise(c, CtlEvent::Click));
    kinds->addWidget(baselineBox);
    kinds->addWidget(surfaceBox);
    kinds->addWidget(batchBox);
    kinds->addStretch();
    grid->addLayout(kinds, row++, 1, 1, 3);

    auto* macros = new QHBoxLayout;
    macros->setSpacing(6);
    auto* macroLabel = new QLabel(QStringLiteral("Macros"), frame);
    controls.Bind(MainCtl::LabelMacros, macroLabel);
    auto* macroBox = new QCheckBox(frame);
    controls.Bind(MainCtl::SelectMacrosCheckBox, macroBox);
    QObject::connect(macroBox, &QCheckBox::toggled, frame,
                     raise(MainCtl::SelectMacrosCheckBox, CtlEvent::Click));
    auto* macroInfo = new SonicButton(QStringLiteral("i"), frame);
    macroInfo->setFixedSize(34, 30);
    controls.Bind(MainCtl::SonicClickMacroInfoBtn, macroInfo);
    QObject::connect(macroInfo, &QPushButton::clicked, frame,
                     raise(MainCtl::SonicClickMacroInfoBtn, CtlEvent::Click));
    macros->addWidget(macroBox);
    macros->addWidget(macroLabel);
    macros->addSpacing(6);
    macros->addWidget(macroInfo);
    macros->addStretch();
    grid->addLayout(macros, row++, 1, 1, 3);

    // Read-only but, unlike the readouts, still focusable, so it can gain and lose the focus and
    // its FocusOut reaches ContactPress_LostFocus.
    auto* pressure = new QLineEdit(frame);
    pressure->setReadOnly(true);
    pressure->setAlignment(Qt::AlignCenter);
    pressure->setFixedWidth(70);
    controls.Bind(MainCtl::ContactPress, pressure);
    new FocusOutHook(pressure, [&logic] { logic.StartStop().ContactPress_LostFocus(); });
    auto* upDown = new QSpinBox(frame);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown->setFixedWidth(20);
    // The spin box is 20 pixels wide, so only its arrows show; its value stays within 0 to 10000.
    upDown->setRange(0, 10000);
    controls.Bind(MainCtl::UpDnPress, upDown);
    // The function pointer converts to the filter's std::function<bool(bool)>, so
    // MayChangePressure is a static function taking told and returning whether the step may
    // happen.
    new AskedBeforeTheStep(upDown, &TestTab::MayChangePressure);
    // The up-down drives the locked box beside it (its buddy, moved by the logic).
    QObject::connect(upDown, &QSpinBox::valueChanged, frame, raise(MainCtl::UpDnPress, CtlEvent::Change));
    auto* pressUnits = new QLabel(QStringLiteral(" psi"), frame);
    controls.Bind(MainCtl::LabelContactPressureUnits, pressUnits);
    auto* lok = new QCheckBox(QStringLiteral("Rived-Uve"), frame);
    controls.Bind(MainCtl::PressLok, lok);
    auto* release = new SonicButton(QStringLiteral("Release"), frame);
    controls.Bind(MainCtl::SonicClickReleaseBtn, release);
    QObject::connect(release, &QPushButton::clicked, frame,
                     [&logic] { logic.StartStop().SonicClickReleaseBtn_Click(); });
    auto* pressRow = new QHBoxLayout;
    pressRow->setSpacing(2);
    pressRow->addWidget(pressure);
    pressRow->addWidget(upDown);
    pressRow->addWidget(pressUnits);
    pressRow->addSpacing(12);
    pressRow->addWidget(lok);
    pressRow->addStretch();
    // Placed after the stretch, Release sits at the right end of the pressure row.
    pressRow->addWidget(release);
    auto* pressLabel = RightLabel(QStringLiteral("Sample Contact Pressure:"), frame);
    controls.Bind(MainCtl::LabelContactPress, pressLabel);
    grid->addWidget(pressLabel, row, 0);
    grid->addLayout(pressRow, row++, 1, 1, 3);

    auto* thickness = new QLineEdit(frame);
    // At most 6 characters can be typed. textChanged fires both for typing and for setText from
    // code, so programmatic updates also raise Change.
    thickness->setMaxLength(6);
    thickness->setAlignment(Qt::AlignCenter);
    thickness->setFixedWidth(70);
    controls.Bind(MainCtl::TextBoxThickness, thickness);
    QObject::connect(thickness, &QLineEdit::textChanged, frame,
                     raise(MainCtl::TextBoxThickness, CtlEvent::Change));
    auto* thicknessUnits = new QLabel(QStringLiteral("inches"), frame);
    controls.Bind(MainCtl::LabelThicknessUnits, thicknessUnits);
    auto* thicknessRow = new QHBoxLayout;
    thicknessRow->setSpacing(6);
    thicknessRow->addWidget(thickness);
    thicknessRow->addWidget(thicknessUnits);
    thicknessRow->addStretch();
    auto* thicknessLabel = RightLabel(QStringLiteral("Nominal Sample Thickness:"), frame);
    controls.Bind(MainCtl::LabelThickness, thicknessLabel);
    grid->addWidget(thicknessLabel, row, 0);
    grid->addLayout(thicknessRow, row++, 1, 1, 3);

    auto* temperature = new QLineEdit(frame);
    // Read-only and unfocusable, and given the disabled-box background through the binding, so it
    // looks unavailable while the widget stays enabled.
    temperature->setReadOnly(true);
    temperature->setFocusPolicy(Qt::NoFocus);
    temperature->setAlignment(Qt::AlignCenter);
    temperature->setFixedWidth(70);
    controls.Bind(MainCtl::TempCommTxt, temperature);
    controls.SetBackColor(MainCtl::TempCommTxt, VbColour::kBoxDisabled);
    auto* tempRow = new QHBoxLayout;
    tempRow->setSpacing(6);
    tempRow->addWidget(temperature);
    tempRow->addWidget(new QLabel(QStringLiteral("\u00B0C"), frame));
    tempRow->addStretch();
    grid->addWidget(RightLabel(QStringLiteral("Desired Sample-Temperature:"), frame), row, 0);
    grid->addLayout(tempRow, row++, 1, 1, 3);

    auto* chiller = new SonicButton(QStringLiteral("Chiller On"), frame);
    controls.Bind(MainCtl::SonicClickChillerOnBtn, chiller);
    QObject::connect(chiller, &QPushButton::clicked, frame,
                     [&logic] { logic.StartStop().SonicClickChillerOnBtn_Click(); });
    // Aligned left so the button keeps its own width instead of filling column 1.
    grid->addWidget(chiller, row++, 1, Qt::AlignLeft);

    // The empty row after the last entry takes the spare height, so the entries stay packed at the
    // top; column 1 takes the spare width.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return frame;
}

}  // namespace

QWidget* BuildTestTabPage(ControlBinding& controls, MainWindowLogic& logic, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QGridLayout(page);
    layout->setHorizontalSpacing(12);

    auto* left = new QVBoxLayout;
    // The frame gets stretch 1 and the status caption only its own height, so extra height goes to
    // the readouts.
    left->addWidget(BuildTestDataFrame(controls, logic, page), 1);
    auto* status = new QLabel(page);
    // For example, 8 pt becomes 12 pt. A font set in pixels reports a point size of -1, so it
    // takes the other branch: 16 px becomes 24 px by integer arithmetic.
    QFont big = status->font();
    // A font given in pixels (as a fixed look gives it) grows in pixels.
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.5);
    else
        big.setPixelSize(big.pixelSize() * 3 / 2);
    big.setBold(true);
    status->setFont(big);
    status->setAlignment(Qt::AlignCenter);
    status->setMinimumHeight(32);
    // Bound as TestStatus0, so the logic writes the test status into this caption.
    controls.Bind(MainCtl::TestStatus0, status);
    left->addWidget(status);

    // The tool buttons above the test set-up: data browsing, the about box, the manuals
    // and the tab's help.
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The leading stretch pushes the tool buttons to the right edge.
    top->addStretch();
    auto* browse = new SonicButton(QStringLiteral("Browse Data"), page);
    controls.Bind(MainCtl::SonicClickBrowseDataBtn, browse);
    QObject::connect(browse, &QPushButton::clicked, page,
                     [&logic] { logic.Setup().SonicClickBrowseDataBtn_Click(); });
    top->addWidget(browse);
    auto* about = new SonicButton(QStringLiteral("About"), page);
    controls.Bind(MainCtl::SonicClickAboutBtn, about);
    QObject::connect(about, &QPushButton::clicked, page,
                     [&logic] { logic.Setup().SonicClickAboutBtn_Click(); });
    top->addWidget(about);
    auto* docs = new PictureButton(PictureButton::Picture::Documents,
                                   QStringLiteral("Manuals, Documentation, and Utilities"), page);
    controls.Bind(MainCtl::CmdBtnDocs, docs);
    QObject::connect(docs, &QToolButton::clicked, page, [&logic] { logic.Setup().CmdBtnDocs_Click(); });
    top->addWidget(docs);
    SonicButton* help = SonicButton::Help(page);
    controls.Bind(MainCtl::SonicClickTestTabHelpBtn, help);
    QObject::connect(help, &QPushButton::clicked, page,
                     [&logic] { logic.Frame().TabHelpButton_Click(kTabTest); });
    top->addWidget(help);
    right->addLayout(top);
    right->addWidget(BuildOptionsFrame(controls, logic, page), 1);

    layout->addLayout(left, 0, 0);
    layout->addLayout(right, 0, 1);
    // Spare width is shared 2 to 3 between the readout column and the set-up column.
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);

    // The keyboard reaches the test set-up first (after the tab's help), the tools last.
    QWidget* previous = controls.Widget(MainCtl::SonicClickChillerOnBtn);
    for (MainCtl tool : {MainCtl::SonicClickBrowseDataBtn, MainCtl::SonicClickAboutBtn, MainCtl::CmdBtnDocs,
                         MainCtl::btnCalc}) {
        QWidget::setTabOrder(previous, controls.Widget(tool));
        previous = controls.Widget(tool);
    }
    return page;
}
