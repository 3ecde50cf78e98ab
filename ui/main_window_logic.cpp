#include "ui/main_window_logic.h"

MainWindowLogic::MainWindowLogic(MainWindowControls& view) : view_(view) {
    tabs_[kTabTest] = {[this] { return testTab_.ExitTest(); }, [this] { testTab_.EnterTest(); }};
    SetupTab::SetDesignValues(view_);
    SetTabProcedures(kTabSetup, {[this] {
                                     setupTab_.ExitSetupOptions();
                                     return true;
                                 },
                                 [this] { setupTab_.EnterSetupOptions(); }});
}

void MainWindowLogic::SetTabProcedures(int tab, TabProcedures procedures) {
    if (tab >= 0 && tab < static_cast<int>(tabs_.size())) tabs_[tab] = std::move(procedures);
}

const MainWindowLogic::TabProcedures& MainWindowLogic::Procedures(int tab) const {
    static const TabProcedures kNone;
    return tab >= 0 && tab < static_cast<int>(tabs_.size()) ? tabs_[tab] : kNone;
}

MainWindowLogic::~MainWindowLogic() {
    if (&frmMainSvc() == this) SetMainWindowServices(nullptr);
}

void MainWindowLogic::SetTab(int tab) {
    const int previous = view_.Tab();
    view_.SetTab(tab);
    if (view_.Tab() != previous) frame_.SSTab1_Click(previous);
}
