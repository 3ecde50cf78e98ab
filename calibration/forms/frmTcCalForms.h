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

// "Starting Tc Calibration": the settling wait of a serial (manual False) or the manual
// calibrator; the runner returns True when it was aborted.
class frmTcCalWait : public QDialog {
    Q_OBJECT
  public:
    // countdown False shows the window without running it (pictures).
    frmTcCalWait(bool manual, short channel, QWidget* parent = nullptr, bool countdown = true);
    static QVariant RunSerial(QWidget* parent, const QVariantMap& args);
    static QVariant RunManual(QWidget* parent, const QVariantMap& args);
    modTcCal::TcCalSettlingWait& logic() { return logic_; }
    QLabel* Countdown = nullptr;
    std::array<QLabel*, 4> LabInstr{};             // manual form: the settling text and lines 1 to 3
    QPushButton* SonicClickContinueBtn = nullptr;  // manual form only
    QPushButton* SonicClickAbortBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}  // no close box

  private:
    void Refresh();
    modTcCal::TcCalSettlingWait logic_;
    bool runCountdown_;
    bool started_ = false;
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

  protected:
    void reject() override {}  // no close box

  private:
    void Refresh();
};

void RegisterTcCalForms();
