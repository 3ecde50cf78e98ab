#pragma once
#include <QString>

class MainWindowServices;
class MainWindowControls;

// The Calibration tab: calibration mode on entering, the six CAL buttons with their
// CAL/DONE look, the How To texts, Quit, the end of a complete calibration, leaving the
// tab, and the Browse, TC Cal Test, Psykra Test and diagnostic-package buttons. The
// steps themselves run from the tick while gbCalib is set (CalibrationSteps).
class CalibrationTab {
  public:
    explicit CalibrationTab(MainWindowServices& window) : w_(window) {}

    // The controls as the window defines them before any code runs.
    static void SetDesignValues(MainWindowControls& view);

    void EnterInstCalib();
    bool ExitInstCalib();  // false keeps the tab showing

    // ---- Public members of the window ------------------------------------------------
    void GrayOutOtherCalBtns(short index, bool gray);
    void SetCalBtnState(int index, bool done);
    void RefreshCalUI(bool reset);
    void EnableCalUI(bool enable);
    bool IsCalFinished() const;
    void WriteCalTextMsg(const QString& text);
    void EnableIcalBtn(bool enable);
    bool mbHowToDisplayed = false;  // a How To text was asked for (nothing reads it)

    // ---- Events of the tab's controls ------------------------------------------------
    void SonicClickCalBtn_Click(int index);
    void SonicClickHowToBtn_Click(int index);
    void SonicClickStopCalibBtn_Click();  // Quit
    void SonicClickBrowseBtn_Click();
    void SonicClickTCCalTestBtn_Click();
    void SonicClickPsykraTestBtn_Click();
    void CmdRuderOz_Click();
    void VIEntry_Change(int index);

    void StopCalibration();
    void FinishCalibration();
    void ShowCalHowTo(int index);

    bool CalButtonsReady() const { return mbCalButtonsReady; }

  private:
    // The steps in which the two programs differ (each program library defines them).
    // Starts the voltage (target 1) or current (2) step; false when it could not start.
    bool StartHeaterStep(int index, short target);
    void SettlePcmChoice();  // entering the tab
    void RequestBaselineReTick();
    void EnableDiagnosticPackageButton();
    // The thermocouple instructions' lines that name the connectors, and the duration.
    struct TcHowToWiring {
        QString connect, calibratorPort, reconnect, duration;
    };
    static TcHowToWiring ThermocoupleHowToWiring();

    void StartThermocoupleStep(int index);
    void EndRunningStep();
    void StayAfterFailedLeave(bool heaterStepRan);

    MainWindowServices& w_;
    bool mbCalButtonsReady = false;
    // From entering the tab until Quit or the end of the calibration: the diagnostic
    // package waits for the calibration to stop.
    bool mbCalibrationRuns = false;
};
