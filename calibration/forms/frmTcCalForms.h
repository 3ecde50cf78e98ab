#pragma once
// The thermocouple calibration's windows: frmTcCalType, frmTcCalWait, frmTcCalWaitMan,
// frmTcCalSetup and frmTcCalSetupMan (the deviation list), over the logic of
// calibration/tc_calibration_forms.h.
#include <QDialog>
#include <QVariantMap>
#include <array>

#include "calibration/tc_calibration_forms.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTextEdit;

// "Tc Calibrator Type Selection"; the runner returns True when OK was pressed.
class frmTcCalType : public QDialog {
    Q_OBJECT
  public:
    explicit frmTcCalType(QWidget* parent = nullptr);
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    std::array<QRadioButton*, 5> KitBtn{};
    QPushButton* SonicClickOKBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    modTcCal::TcCalTypeChoice logic_;
    bool activated_ = false;
};

// "Starting Tc Calibration": the settling wait of a serial or the manual calibrator over
// modTcCal::TcCalSettling(). Shown without waiting (the ticks count it down and close it)
// and modal to the program's other windows. A close from the window manager (the window
// shows no close box of its own) aborts, as Abort does.
class frmTcCalWait : public QDialog {
    Q_OBJECT
  public:
    frmTcCalWait(bool manual, short channel, QWidget* parent = nullptr);
    // Shows the window of TcCalSettling()'s calibrator kind and channel; returns it.
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QLabel* Countdown = nullptr;
    std::array<QLabel*, 4> LabInstr{};             // manual form: the settling text and lines 1 to 3
    QPushButton* SonicClickContinueBtn = nullptr;  // manual form only
    QPushButton* SonicClickAbortBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Esc does nothing

  private:
    void Refresh();
    bool manual_;
};

// "Thermcouple Calibrator": the deviation list over modTcCal::TcCalDeviation(), for a
// serial calibrator (one button) or the manual one (message, Continue and Abort).
class frmTcCalSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmTcCalSetup(QWidget* parent = nullptr);
    ~frmTcCalSetup() override;
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QTextEdit* MessBox = nullptr;
    QLabel* Title = nullptr;
    QListWidget* ListResults = nullptr;
    QPushButton* SonicClickContinueBtn = nullptr;
    QPushButton* SonicClick1Abort = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};

  protected:
    // A close from the window manager (the window shows no close box of its own) ends the
    // channel unfinished.
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Esc does nothing

  private:
    void Refresh();
};

void RegisterTcCalForms();
