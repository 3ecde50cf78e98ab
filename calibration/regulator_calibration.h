#pragma once
// The pressure-regulator calibration (frmPressRegCal, requested by Alt+F5): six pressures
// commanded without corrections while the operator enters what an external gauge shows,
// two straight-line fits that become the command and the feedback corrections
// (PcomSlope/PcomOffset, PfbakSlope/PfbakOffset), the same six pressures again with the
// corrections in force, and the report "PressRegCal.txt". The window shows Controls()
// and forwards its events here.
//
// Ended before its report (Abort, or any end of the program meanwhile: ordered, by a signal,
// fatal), it is cut short: the regulator is commanded with the factors then in force (those it
// began with in the first pass, its saved fit in the second), the test log says so, and a fit it
// saved is reported with the points checked so far: the report says where it was cut short, and
// a point never checked reads "not checked", never as a deviation of 0.0.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class PressRegCalibration {
  public:
    static constexpr int kNumPoints = 6;
    static constexpr float kEntryLimit = 4;         // psi an entry may lie from the command
    static constexpr float kDeviationLimit = 1.2f;  // psi left after calibration that is reported

    struct Controls {
        QString commandText;  // CommandPressure
        QString entryText;    // txtEnteredPressure
        QString passText;     // BeforeAfterLabel
        bool closed = false;  // the wizard has ended; the window unloads
    };
    // mRegData: columns 1..7 by points 1..6 (index 0 unused).
    using Data = std::array<std::array<float, 8>, kNumPoints + 1>;

    PressRegCalibration() = default;
    PressRegCalibration(const PressRegCalibration&) = delete;
    PressRegCalibration& operator=(const PressRegCalibration&) = delete;
    ~PressRegCalibration();

    // A wizard is open: from its first activation to its end. Alt+F5 asks for none then.
    static bool Open();
    // Alt+F5 asks for the wizard, which the next tick shows; refused, and told why, while a test or
    // a calibration runs or another window owns the instrument. From the request to the wizard's
    // end, whatever road ends it, the wizard owns the instrument (modUtils::InstrumentOwner): the
    // pressure readings are uncalibrated, the air-pressure check is off and the wizard commands the
    // regulator, so nothing else starts meanwhile.
    static bool Request();

    const Controls& controls() const { return c_; }
    const Data& data() const { return data_; }
    std::function<void()> onChanged;

    // The window's first activation starts the first pass; later activations (the
    // operator coming back from the main window, a message box closing) change nothing.
    void Form_Activate();
    void cmdBtnNext_Click(const QString& entry);
    void btnAbort_Click();

    // The report's lines for the data of both passes, `checked` points of the second pass checked
    // (fewer than all: the calibration was cut short).
    static QStringList ReportLines(const Data& data, int checked = kNumPoints);
    // gsCommonDataPath + "Calib-<serial>/PressRegCal.txt".
    static QString ReportPath();

  private:
    // Where the wizard is: its fit saved (the second pass), its report written.
    enum class Stage { kFirstPass, kSecondPass, kReported };

    void CommandPoint();
    bool FitRegulator();
    // tell: failures and large deviations are shown; else the failure is only logged. `checked`:
    // the points of the second pass checked.
    void WriteRegCalReport(bool tell, int checked);
    // atTheEnd: the program's end cuts it short; nothing is shown.
    void CutShort(bool atTheEnd);
    static void CutShortAtTheEnd();
    void End();
    void Changed();

    Controls c_;
    Data data_{};
    int curPoint_ = 1;
    bool activated_ = false;
    Stage stage_ = Stage::kFirstPass;
};
