/*
 * Connects the main window's logic to its view. The constructor fills the per-tab table of leave
 * and enter procedures and registers control handlers; tab changes then go through TabClicked or
 * SetTab to the frame's SSTab1_Click. The rest is an event cascade. SetText, SetValue,
 * SetListIndex and ListClear compare the view before and after, and raise the registered Click or
 * Change handler only when the shown value really changed. OperatorEvent routes the operator's
 * events through the same handlers and reports their exceptions. An up-down with a buddy box
 * copies its value into the box and keeps the text from before, so a handler can undo the change
 * with PutBackRefusedChange.
 */
#include "ui/main_window_logic.h"

#include <exception>
#include <utility>

#include "core/utils.h"
#include "platform/vb_format.h"
#include "sequencer/start_gate.h"
#include "ui/main_window_steps.h"

MainWindowLogic::MainWindowLogic(MainWindowControls& view) : view_(view) {
    tabs_[kTabTest] = {[this] { return testTab_.ExitTest(); }, [this] { testTab_.EnterTest(); }};
    testTab_.RegisterEvents();
    SetupTab::SetDesignValues(view_);
    // The leave procedures of Setup, Plotting and Plotting Setup always return true. Only the Test
    // and Calibration tabs can refuse to be left.
    SetTabProcedures(kTabSetup, {[this] {
                                     setupTab_.ExitSetupOptions();
                                     return true;
                                 },
                                 [this] { setupTab_.EnterSetupOptions(); }});
    CalibrationTab::SetDesignValues(view_);
    MainWindowSteps::SetProgramControls(view_);
    SetTabProcedures(kTabCalibration,
                     {[this] { return calibTab_.ExitInstCalib(); }, [this] { calibTab_.EnterInstCalib(); }});
    // Meter entries 0 and 1 route their Change events to VIEntry_Change with their own index.
    for (int i = 0; i < 2; ++i)
        SetHandler(MeterEntry(i), CtlEvent::Change, [this, i] { calibTab_.VIEntry_Change(i); });
    plotting_.RegisterEvents();
    SetTabProcedures(kTabPlotting, {[this] {
                                        plotting_.ExitPlotting();
                                        return true;
                                    },
                                    [this] { plotting_.EnterPlotting(); }});
    SetTabProcedures(kTabPlottingSetup, {[this] {
                                             plotting_.ExitPlottingSetup();
                                             return true;
                                         },
                                         [this] { plotting_.EnterPlottingSetup(); }});
}

void MainWindowLogic::SetTabProcedures(int tab, TabProcedures procedures) {
    // A tab outside the table is ignored without notice.
    if (tab >= 0 && tab < static_cast<int>(tabs_.size())) tabs_[tab] = std::move(procedures);
}

const MainWindowLogic::TabProcedures& MainWindowLogic::Procedures(int tab) const {
    static const TabProcedures kNone;
    // An unknown tab gets a shared empty entry, so callers must test leave and enter before
    // calling them, as SSTab1_Click does.
    return tab >= 0 && tab < static_cast<int>(tabs_.size()) ? tabs_[tab] : kNone;
}

MainWindowLogic::~MainWindowLogic() {
    // Clears the global service registration only when it still points at this object.
    if (&frmMainSvc() == this) SetMainWindowServices(nullptr);
}

void MainWindowLogic::TabClicked(int previousTab) {
    // Entering Calibration from another tab has to pass the start gate. On refusal the view is put
    // back and the frame's click procedure never runs.
    if (view_.Tab() == kTabCalibration && previousTab != kTabCalibration &&
        !modUtils::MayStart(modUtils::Starting::CalibrationMode, modUtils::AskedBy::Operator)) {
        view_.SetTab(previousTab);
        return;
    }
    frame_.SSTab1_Click(previousTab);
}

void MainWindowLogic::SetTab(int tab) {
    const int previous = view_.Tab();
    view_.SetTab(tab);
    // Unlike TabClicked, this goes through no gate. The frame runs only when the view really
    // changed, so setting the shown tab again does nothing.
    if (view_.Tab() != previous) frame_.SSTab1_Click(previous);
}

// ---- The event cascade --------------------------------------------------------------

void MainWindowLogic::SetHandler(MainCtl c, CtlEvent e, std::function<void()> handler) {
    // One handler per control and event; registering again replaces the earlier one.
    handlers_[{c, e}] = std::move(handler);
}

void MainWindowLogic::SetBuddy(MainCtl upDown, MainCtl box) { buddies_[upDown] = box; }

void MainWindowLogic::Raise(MainCtl c, CtlEvent e) {
    const auto it = handlers_.find({c, e});
    // An empty function counts as no handler.
    if (it == handlers_.end() || !it->second) return;
    // A copy: the handler may enter handlers itself.
    const std::function<void()> handler = it->second;
    handler();
}

void MainWindowLogic::OperatorEvent(MainCtl c, CtlEvent e) {
    try {
        // For an up-down with a buddy, Change goes through ValueChanged, so the box shows the new
        // value before the handler runs.
        if (e == CtlEvent::Change && buddies_.count(c))
            ValueChanged(c);
        else
            Raise(c, e);
    } catch (const std::exception& error) {
        // The report name is "frmMain." plus the control name plus the suffix picked by the
        // event's integer value.
        static const char* const kSuffix[] = {"_Click", "_Change", "_LostFocus"};
        modUtils::ReportError(modUtils::kReportShow,
                              QStringLiteral("frmMain.") + CtlName(c) + kSuffix[static_cast<int>(e)],
                              QString::fromUtf8(error.what()));
    }
}

void MainWindowLogic::ValueChanged(MainCtl c) {
    const auto buddy = buddies_.find(c);
    if (buddy == buddies_.end()) {
        // A value change on a control without a buddy raises Click instead of Change.
        Raise(c, CtlEvent::Click);
        return;
    }
    const QString before = view_.Text(buddy->second);
    SetText(buddy->second, QString::number(view_.Value(c)));
    // Kept while the handler runs (it may change the up-down again), for a refusal to put back.
    const QString outer = std::exchange(shownBefore_[c], before);
    Raise(c, CtlEvent::Change);
    shownBefore_[c] = outer;
}

void MainWindowLogic::PutBackRefusedChange(MainCtl upDown) {
    const auto buddy = buddies_.find(upDown);
    if (buddy == buddies_.end()) return;
    // Writes to view_ directly rather than through SetText or SetValue, so putting the text back
    // raises no Change. The value is parsed from the text, so "45" gives 45.
    const QString before = shownBefore_[upDown];
    view_.SetText(buddy->second, before);
    view_.SetValue(upDown, Vb::CInt(Vb::Val(before)));
}

void MainWindowLogic::SetText(MainCtl c, const QString& text) {
    if (IsDropDownList(c)) {
        // A list without edit field shows one of its entries: the text selects it.
        const int before = view_.ListIndex(c);
        view_.SetText(c, text);
        const int now = view_.ListIndex(c);
        // A text that matches no entry leaves the index at -1 and raises nothing, as does
        // reselecting the current entry.
        if (now >= 0 && now != before) Raise(c, CtlEvent::Click);
        return;
    }
    const QString before = view_.Text(c);
    view_.SetText(c, text);
    // Setting the text it already shows raises nothing.
    if (view_.Text(c) != before) Raise(c, CtlEvent::Change);
}

void MainWindowLogic::SetValue(MainCtl c, int v) {
    const int before = view_.Value(c);
    view_.SetValue(c, v);
    if (view_.Value(c) != before) ValueChanged(c);
}

void MainWindowLogic::SetListIndex(MainCtl c, int i) {
    const int before = view_.ListIndex(c);
    view_.SetListIndex(c, i);
    const int now = view_.ListIndex(c);
    if (now >= 0 && now != before) Raise(c, CtlEvent::Click);
}

void MainWindowLogic::ListClear(MainCtl c) {
    // Clearing a combo with an edit field empties its text too.
    const QString before = IsDropDownList(c) ? QString() : view_.Text(c);
    view_.ListClear(c);
    // A drop-down list never raises here. A combo with an edit field raises Change only when
    // clearing changed its text.
    if (!IsDropDownList(c) && view_.Text(c) != before) Raise(c, CtlEvent::Change);
}
