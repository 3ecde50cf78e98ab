#pragma once
// "Press Regulator Calibration": the modeless window over PressRegCalibration.
#include <QDialog>
#include <QVariantMap>

#include "calibration/regulator_calibration.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmPressRegCal : public QDialog {
    Q_OBJECT
  public:
    explicit frmPressRegCal(QWidget* parent = nullptr);
    // The prompt port's runner: shows the open window again, or opens a new one.
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    PressRegCalibration& logic() { return logic_; }

    QLabel* CommandPressure = nullptr;
    QLineEdit* txtEnteredPressure = nullptr;
    QLabel* BeforeAfterLabel = nullptr;
    QPushButton* cmdBtnNext = nullptr;
    QPushButton* btnAbort = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // the close box aborts as Abort does
    void reject() override {}                      // Esc does not abort

  private:
    void Refresh();
    PressRegCalibration logic_;
};
