#include "core/main_window.h"

#include "platform/program_end.h"

bool gbStartPending = false;
short gLoopCount = 0;
short gContCount = 0;
int32_t gNextLoopTime = 0;
bool gbBaseLineTest = false;
bool gbSurfaceTest = false;
bool gbMacroSelect = false;
bool gbMacroTest = false;
bool gbPressBatch = false;
bool gbTempBatch = false;
QString gBatchText;
short gTsampPegged = 0;
short gCalDueState = 0;
bool gbShowConverter = false;
int32_t gHelpContext = 0;

void ResetMainWindowGlobals() {
    gbStartPending = false;
    gLoopCount = gContCount = 0;
    gNextLoopTime = 0;
    gbBaseLineTest = gbSurfaceTest = gbMacroSelect = gbMacroTest = false;
    gbPressBatch = gbTempBatch = false;
    gBatchText.clear();
    gTsampPegged = gCalDueState = 0;
    gbShowConverter = false;
    gHelpContext = 0;
}

namespace {
// No window: nothing is shown, every control reads empty, and ending still ends.
class NullMainWindow final : public MainWindowServices {
  public:
    void UpdateTestStatus(short) override {}
    void UpdateTestStateUI() override {}
    void ClearTestStateUI(bool) override {}
    void TestTempCommandDisplay(short) override {}
    void DataToForm1(bool) override {}
    void FormFileEnable(bool) override {}
    void StartButtonEnable(short, bool) override {}
    void StopButtonEnable(bool) override {}
    void StopButtSetup() override {}
    void BatchTestSetup(bool) override {}
    void SetMacroEnable(bool) override {}
    void SetMacroSelect() override {}
    void SurfaceTestHit() override {}
    void BaseLineTestHit() override {}
    void UpdateThicknessEntryAndUnits() override {}
    void EnterTest() override {}
    void EnableTabs(bool) override {}
    void EnableTestDataUI(const QString&) override {}
    void RefreshCalUI(bool) override {}
    void EnableCalUI(bool) override {}
    void WriteCalTextMsg(const QString&) override {}
    QString CalibrationStatusText() override { return QString(); }
    void RefreshPressureRange() override {}
    [[noreturn]] void EndOrvalis() override { EndProgram(0, QStringLiteral("EndOrvalis")); }
    void Refresh() override {}

    void ShowWindow() override {}
    void SetWindowEnabled(bool) override {}
    bool WindowEnabled() const override { return false; }

    QString Text(MainCtl) const override { return QString(); }
    void SetText(MainCtl, const QString&) override {}
    int Value(MainCtl) const override { return 0; }
    void SetValue(MainCtl, int) override {}
    bool Enabled(MainCtl) const override { return false; }
    void SetEnabled(MainCtl, bool) override {}
    bool Visible(MainCtl) const override { return false; }
    void SetVisible(MainCtl, bool) override {}
    void SetForeColor(MainCtl, int) override {}
    int UpDownProperty(MainCtl, UpDn) const override { return 0; }
    void SetUpDownProperty(MainCtl, UpDn, int) override {}
    void SetOptionEnabled(MainCtl, int, bool) override {}
    void SetFocus(MainCtl) override {}

    void ListClear(MainCtl) override {}
    int ListAddItem(MainCtl, const QString&, int) override { return -1; }
    int ListCount(MainCtl) const override { return 0; }
    QString ListItem(MainCtl, int) const override { return QString(); }
    int ListItemData(MainCtl, int) const override { return 0; }
    int ListIndex(MainCtl) const override { return -1; }
    void SetListIndex(MainCtl, int) override {}

    int Tab() const override { return kTabTest; }
    void SetTab(int) override {}
    QString StatusText(int) const override { return QString(); }
    void SetStatusText(int, const QString&) override {}
};

NullMainWindow gNullWindow;
MainWindowServices* gWindow = &gNullWindow;
}  // namespace

MainWindowServices& frmMainSvc() { return *gWindow; }
void SetMainWindowServices(MainWindowServices* window) { gWindow = window ? window : &gNullWindow; }
