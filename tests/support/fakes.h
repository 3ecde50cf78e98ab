/*
 * Declares the call log, the FakeArg overloads that format arguments for it, and three fakes of
 * the program's service interfaces. FakeRecorder supplies each fake with a log, either one passed
 * in or its own, and a variadic Record that formats every argument through FakeArg. A test sets
 * the fakes' public result fields and runs the code under test. It then checks the log's order,
 * along with the fields and control state the setters left.
 */
#pragma once
// Recording fakes of the main window, calibration and test-data services. Each
// installs itself while it lives. Every call that changes something is recorded as
// a name and its arguments ("UpdateTestStatus", "11"); reads are not recorded.
// Fakes given the same CallLog record into it, so order across them can be checked.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/calibration_services.h"
#include "core/data_services.h"
#include "core/main_window.h"

// ToString gives, for example, "SetTab(2)", "ClearTestStateUI(True)" or "Refresh()".
struct RecordedCall {
    QString name;
    QString args;  // arguments joined by ", "; booleans as True/False, controls by name
    QString ToString() const { return name + "(" + args + ")"; }
};

// Calls are kept in the order Add received them; the vector is public, so a test may also read or
// edit it directly.
class CallLog {
  public:
    std::vector<RecordedCall> calls;
    // Runs after each call is recorded (e.g. to let a fake step change globals).
    std::function<void(const RecordedCall&)> onCall;

    QStringList Names() const;
    QStringList Strings() const;  // "Name(args)" each
    int Count(const QString& name) const;
    int IndexOf(const QString& name, int from = 0) const;  // -1 when not called
    // Empties the calls but keeps onCall installed.
    void Clear() { calls.clear(); }
    void Add(const QString& name, const QStringList& args);
};

// Formats one argument the way the log shows it.
QString FakeArg(bool v);
// Overload resolution picks the formatter from the argument's static type; a type with no overload
// here fails to compile at the Record call.
QString FakeArg(int v);
QString FakeArg(double v);
QString FakeArg(const QString& v);
QString FakeArg(MainCtl c);
QString FakeArg(UpDn p);
// short and float widen first, so they log as int and double do. A float 0.1f widens to
// 0.100000001490116, but six significant digits still log "0.1".
inline QString FakeArg(short v) { return FakeArg(static_cast<int>(v)); }
inline QString FakeArg(float v) { return FakeArg(static_cast<double>(v)); }
// Without this overload a string literal would convert to bool, a standard conversion preferred
// over constructing a QString, and log as True.
inline QString FakeArg(const char* v) { return QString::fromUtf8(v); }

// Gives a fake its log and the Record helper; derived fakes call Record in each method they log.
class FakeRecorder {
  public:
    // A null log makes the fake record into its own member log, so fakes built without a shared
    // log keep separate histories.
    explicit FakeRecorder(CallLog* shared) : log_(shared ? shared : &own_) {}
    CallLog& log() { return *log_; }
    const CallLog& log() const { return *log_; }

  protected:
    // Appends one call: the name is read as Latin-1 and each argument in turn becomes one FakeArg
    // string, so Record("SetTab", 3) stores args "3".
    template <typename... A>
    void Record(const char* name, const A&... args) {
        log_->Add(QString::fromLatin1(name), QStringList{FakeArg(args)...});
    }

  private:
    CallLog own_;
    CallLog* log_;
};

// Stands in for the main window: its overrides log changes and keep them in public fields or
// controls, and its readers return that state without logging.
class FakeMainWindow : public MainWindowServices, public FakeRecorder {
  public:
    explicit FakeMainWindow(CallLog* shared = nullptr);
    ~FakeMainWindow() override;

    ControlValues controls;  // the controls' state; Timer1Sec starts disabled as in the window
    // The tab that Tab reports until SetTab changes it.
    int tab = kTabTest;
    // Indexes 0..4; TabEnabled answers false outside that range.
    bool tabEnabled[5] = {true, true, true, true, true};
    QString caption;
    // Index 0 is never written or read.
    QString status[5];  // panels 1..4
    bool windowEnabled = true;
    QString calibrationStatusText;  // what CalibrationStatusText returns

    // These overrides only log; they change no state here.
    void UpdateTestStatus(short testState) override { Record("UpdateTestStatus", testState); }
    void UpdateTestStateUI() override { Record("UpdateTestStateUI"); }
    void ClearTestStateUI(bool red) override { Record("ClearTestStateUI", red); }
    void SetTsampPegged(short pegged) override;
    void TestTempCommandDisplay(short t) override { Record("TestTempCommandDisplay", t); }
    void DataToForm1(bool clear) override { Record("DataToForm1", clear); }
    void FormFileEnable(bool on) override { Record("FormFileEnable", on); }
    void StartButtonEnable(short flg, bool reset) override { Record("StartButtonEnable", flg, reset); }
    void StopButtonEnable(bool on) override { Record("StopButtonEnable", on); }
    void StopButtSetup() override {
        Record("StopButtSetup");
        // Besides logging, clears the program's global gbTerminatePending.
        gbTerminatePending = false;  // as the window does
    }
    void BatchTestSetup(bool setPress) override { Record("BatchTestSetup", setPress); }
    void SetMacroEnable(bool on) override { Record("SetMacroEnable", on); }
    void SetMacroSelect() override { Record("SetMacroSelect"); }
    void SurfaceTestHit() override { Record("SurfaceTestHit"); }
    void BaseLineTestHit() override { Record("BaseLineTestHit"); }
    void StartButtonHit() override { Record("StartButtonHit"); }
    void UpdateThicknessEntryAndUnits() override { Record("UpdateThicknessEntryAndUnits"); }
    void EnterTest() override { Record("EnterTest"); }
    void EnableTabs(bool on) override { Record("EnableTabs", on); }
    void EnableTestDataUI(const QString& on) override { Record("EnableTestDataUI", on); }
    void RefreshCalUI(bool reset) override { Record("RefreshCalUI", reset); }
    void EnableCalUI(bool on) override { Record("EnableCalUI", on); }
    void WriteCalTextMsg(const QString& msg) override { Record("WriteCalTextMsg", msg); }
    QString CalibrationStatusText() override;
    void RefreshPressureRange() override { Record("RefreshPressureRange"); }
    // Records the call and ends the program (EndProgram), as the window does: a test that gets
    // here holds an EndRecorder.
    [[noreturn]] void EndOrvalis() override;
    void Refresh() override { Record("Refresh"); }

    void ShowWindow() override { Record("ShowWindow"); }
    void SetWindowEnabled(bool on) override;
    bool WindowEnabled() const override { return windowEnabled; }

    QString Text(MainCtl c) const override { return controls.Text(c); }
    void SetText(MainCtl c, const QString& text) override;
    int Value(MainCtl c) const override { return controls.Value(c); }
    void SetValue(MainCtl c, int v) override;
    bool Enabled(MainCtl c) const override { return controls.Enabled(c); }
    void SetEnabled(MainCtl c, bool on) override;
    bool Visible(MainCtl c) const override { return controls.Visible(c); }
    void SetVisible(MainCtl c, bool on) override;
    void SetForeColor(MainCtl c, int colour) override;
    // SetBackColor and SetCaption change state without a log entry; tests read that state from
    // controls and caption.
    void SetBackColor(MainCtl c, int colour) override { controls.SetBackColor(c, colour); }
    void SetCaption(const QString& text) override { caption = text; }
    int UpDownProperty(MainCtl c, UpDn p) const override { return controls.UpDownProperty(c, p); }
    void SetUpDownProperty(MainCtl c, UpDn p, int v) override;
    void SetOptionEnabled(MainCtl c, int index, bool on) override;
    void SetFocus(MainCtl c) override { Record("SetFocus", c); }

    void ListClear(MainCtl c) override;
    int ListAddItem(MainCtl c, const QString& text, int itemData = 0) override;
    int ListCount(MainCtl c) const override { return controls.ListCount(c); }
    QString ListItem(MainCtl c, int i) const override { return controls.ListItem(c, i); }
    int ListItemData(MainCtl c, int i) const override { return controls.ListItemData(c, i); }
    int ListIndex(MainCtl c) const override { return controls.ListIndex(c); }
    void SetListIndex(MainCtl c, int i) override;

    int Tab() const override { return tab; }
    void SetTab(int t) override;
    bool TabEnabled(int t) const override { return t >= 0 && t < 5 && tabEnabled[t]; }
    // Logged even when t is outside 0..4, where nothing changes.
    void SetTabEnabled(int t, bool on) override {
        Record("SetTabEnabled", t, on);
        if (t >= 0 && t < 5) tabEnabled[t] = on;
    }
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;
};

// Stands in for the calibration services: CalTcOk's answer comes from calTcOkResult, and the last
// texts set are kept for checking.
class FakeCalibration : public CalibrationServices, public FakeRecorder {
  public:
    explicit FakeCalibration(CallLog* shared = nullptr);
    ~FakeCalibration() override;

    bool calTcOkResult = true;
    QString gaugeReadingText;  // last text of frmNonLinLVDTCal.txtGaugeReading
    QString tcCalText;         // last status text of frmTcCalTest

    void VoltageCal() override { Record("VoltageCal"); }
    void I_Cal() override { Record("I_Cal"); }
    void EndHeaterStepAfterFault() override { Record("EndHeaterStepAfterFault"); }
    void EndGaugeZeroingAfterFault() override { Record("EndGaugeZeroingAfterFault"); }
    void GaugeCalib(bool start) override { Record("GaugeCalib", start); }
    bool CalTcOk() override;
    // ApplyWaitingFinish and QuitTcChannel do nothing and leave no log entry.
    void ApplyWaitingFinish() override {}
    void QuitTcChannel() override {}
    void SetGaugeReadingText(const QString& text) override;
    void WriteTcCalTextMsg(const QString& text) override;
    void UnloadGaugeNullWait() override { Record("UnloadGaugeNullWait"); }
};

// Stands in for the test-data services; every result flag starts true, so a test sets only the
// failure it wants.
class FakeTestData : public TestDataServices, public FakeRecorder {
  public:
    explicit FakeTestData(CallLog* shared = nullptr);
    ~FakeTestData() override;

    bool writeDataResult = true;
    float lastTestPower = 0;
    bool readBaseLineResult = true;
    QString blCheckFileName;
    bool surfaceEvalResult = true;
    QStringList macroListing;  // what MakeMacroListing puts into gMacroListing
    bool plotReadResult = true;
    // Copied into ReadPlotDataFile's outputs on success, with plotEnglishUnits going to
    // gbPlotEnglishUnits; plotError is used only on failure.
    QVector<float> plotX, plotY, plotZ;
    bool plotEnglishUnits = true;
    QString plotError;
    bool macroThicknessOk = true;

    bool WriteDataToFile(bool hobbs) override;
    float GetLastTestPower() override;
    bool ReadBaseLineFile() override;
    bool SaveBLCheck(float r20, float r30, float rr20, float rr30, float ratio23, float limit) override;
    QString GetBLCheckFileName() override;
    bool CompleteBaselineFiles(QString* why) override;
    bool okReadWriteSurfaceEval(bool read) override;
    void MakeMacroListing() override;
    void ParseMacroLists() override { Record("ParseMacroLists"); }
    bool ReadPlotDataFile(const QString& fileName, QVector<float>& x, QVector<float>& y, QVector<float>& z,
                          QString& errText) override;
    bool OkMacroSampleThickness() override;
};
