#pragma once
#include <QString>

class MainWindowLogic;

// The live display of the main window: the readings of the current test stage in
// the Test Data frame (or the calibration boxes in calibration mode), the status
// caption with its batch and loop texts, the three stage lights, the back colours
// of the data boxes, the diagnostic readouts and the calibration-due texts. It
// shows; the only things it starts are the power prompt and the abort of an
// invalid thermocouple.
class LiveDisplay {
  public:
    explicit LiveDisplay(MainWindowLogic& window) : w_(window) {}

    void DataToForm1(bool clear);
    void UpdateTestStatus(short flg);
    void UpdateTestStateUI();
    void ClearTestStateUI(bool red);
    void EnableTestDataUI(const QString& enable);  // "True" or "False"
    void SetOptionalDisplay();
    // The text of status-bar panel 2; sets LblOutOfCalib and gbCalibDue.
    QString CalibrationStatusText();

  private:
    // The gauged thickness in TextBoxThickness, in the ready state and during a test.
    void ShowThickness();

    MainWindowLogic& w_;
};
