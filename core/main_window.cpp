/*
 * Holds the main window's globals and the switch that decides which window logic talks to.
 * ResetMainWindowGlobals gives every global its start value; registering it with RegisterGlobals
 * makes load time the first call. frmMainSvc returns whatever SetMainWindowServices last
 * installed. Until a window is installed, and after a nullptr is passed, calls go to a window that
 * ignores every write and reads back empty, false, 0 or -1.
 */
#include "core/main_window.h"

#include "platform/global_state.h"
#include "platform/program_end.h"

bool gbStartPending;
short gLoopCount;
short gContCount;
int32_t gNextLoopTime;
bool gbBaseLineTest;
bool gbSurfaceTest;
bool gbMacroSelect;
bool gbMacroTest;
bool gbPressBatch;
bool gbTempBatch;
QString gBatchText;
short gTsampPegged;
bool gbCalibDue;
bool gbShowConverter;
int32_t gHelpContext;
bool gbPressRelease;
bool gbReTickBaseLine;
bool gbReTickSurface;
bool gbDiagDisplay;
bool gbKeepThickness;

void ResetMainWindowGlobals() {
    gbStartPending = false;
    gLoopCount = gContCount = 0;
    gNextLoopTime = 0;
    gbBaseLineTest = gbSurfaceTest = gbMacroSelect = gbMacroTest = false;
    gbPressBatch = gbTempBatch = false;
    gBatchText.clear();
    gTsampPegged = 0;
    gbCalibDue = false;
    gbShowConverter = false;
    gHelpContext = 0;
    gbPressRelease = false;
    gbReTickBaseLine = false;
    gbReTickSurface = false;
    gbDiagDisplay = false;
    gbKeepThickness = false;
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetMainWindowGlobals);

namespace {
// No window: nothing is shown, every control reads empty, and ending still ends.
class NullMainWindow final : public MainWindowServices {
  public:
    // The declaration is [[noreturn]], so even the null window cannot simply return: it ends the
    // program with code 0.
    [[noreturn]] void EndOrvalis() override { EndProgram(0, QStringLiteral("EndOrvalis")); }

    void ShowWindow() override {}
    void SetWindowEnabled(bool) override {}
    void SetText(MainCtl, const QString&) override {}
    void SetValue(MainCtl, int) override {}
    void SetEnabled(MainCtl, bool) override {}
    void SetVisible(MainCtl, bool) override {}
    void SetForeColor(MainCtl, int) override {}
    void SetBackColor(MainCtl, int) override {}
    void SetCaption(const QString&) override {}
    void SetTabEnabled(int, bool) override {}
    bool TabEnabled(int) const override { return false; }
    void SetUpDownProperty(MainCtl, UpDn, int) override {}
    void SetOptionEnabled(MainCtl, int, bool) override {}
    void SetFocus(MainCtl) override {}
    void ListClear(MainCtl) override {}
    void SetListIndex(MainCtl, int) override {}
    void SetTab(int) override {}
    void SetStatusText(int, const QString&) override {}

    bool WindowEnabled() const override { return false; }

    QString Text(MainCtl) const override { return QString(); }
    int Value(MainCtl) const override { return 0; }
    bool Enabled(MainCtl) const override { return false; }
    bool Visible(MainCtl) const override { return false; }
    int UpDownProperty(MainCtl, UpDn) const override { return 0; }

    // A -1 result means no item was added; ListIndex uses -1 to mean no item is selected.
    int ListAddItem(MainCtl, const QString&, int) override { return -1; }
    int ListCount(MainCtl) const override { return 0; }
    QString ListItem(MainCtl, int) const override { return QString(); }
    int ListItemData(MainCtl, int) const override { return 0; }
    int ListIndex(MainCtl) const override { return -1; }

    // It reports the test tab, the same tab HeadlessControls starts on.
    int Tab() const override { return kTabTest; }
    QString StatusText(int) const override { return QString(); }
};

NullMainWindow gNullWindow;
MainWindowServices* gWindow = &gNullWindow;
}  // namespace

// The result is never null, because SetMainWindowServices swaps a nullptr for the null window.
MainWindowServices& frmMainSvc() { return *gWindow; }
// Only the pointer is stored, so the installed window must outlive every call made through
// frmMainSvc.
void SetMainWindowServices(MainWindowServices* window) { gWindow = window ? window : &gNullWindow; }
