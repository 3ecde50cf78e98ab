#pragma once
// The windows of gauge zeroing and of the nonlinear gauge table: frmGaugeNullOption,
// frmGaugeNullStart, frmGaugeNullWait, frmNonLinLVDTCal and frmSystemLDTCalWarning.
#include <QDialog>
#include <QVariantMap>

#include "calibration/gauge_zeroing.h"
#include "calibration/nonlinear_gauge.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "Thickness Gauge Zeroing Option": Start (true) or Skip (false).
class frmGaugeNullOption : public QDialog {
    Q_OBJECT
  public:
    explicit frmGaugeNullOption(QWidget* parent = nullptr);
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QPushButton* SonicClickStartZeroingBtn = nullptr;
    QPushButton* SonicClickSkipZeroingBtn = nullptr;
    bool started = false;
};

// "Starting Gauge Zeroing Process": the 15-minute warm-up, modeless. The zeroing's ticks show
// it and refresh its countdown (argument SecondsLeft); Start Now, Cancel and the close box
// answer the zeroing (modTcCal::AnswerGaugeWarmup) and close it.
class frmGaugeNullStart : public QDialog {
    Q_OBJECT
  public:
    explicit frmGaugeNullStart(QWidget* parent = nullptr);
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QLabel* lblTimeLeft = nullptr;
    QPushButton* SonicClickStartNowBtn = nullptr;
    QPushButton* SonicClickCancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { Pressed(false); }  // the close box (and Esc) cancel

  private:
    void Pressed(bool start);
};

// "Gauge Null in Progress": modeless, its notice blinking, Cancel ends the zeroing.
class frmGaugeNullWait : public QDialog {
    Q_OBJECT
  public:
    explicit frmGaugeNullWait(QWidget* parent = nullptr);
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QLabel* Label1 = nullptr;
    QPushButton* SonicClickCancelBtn = nullptr;
    QTimer* Timer1 = nullptr;

  private:
    bool mbLabelOn = true;
};

// "Gauge Nonlinear Calibration" over NonlinearGaugeTable, modal. Its closing is told to the
// gauge zeroing (modTcCal::GaugeTableClosed), which may have opened it.
class frmNonLinLVDTCal : public QDialog {
    Q_OBJECT
  public:
    explicit frmNonLinLVDTCal(QWidget* parent = nullptr);
    ~frmNonLinLVDTCal() override;
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    NonlinearGaugeTable& logic() { return logic_; }
    QLineEdit* txtEnteredThickness = nullptr;
    QLineEdit* txtGaugeReading = nullptr;
    QLabel* NumPts = nullptr;
    QPushButton* cmdBtnNext = nullptr;
    QPushButton* btnEnd = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // the close box leaves without storing
    void reject() override {}                      // Esc does not drop the points taken

  private:
    void Refresh();
    NonlinearGaugeTable logic_;
    float shownReading_ = 0;  // inch
    bool activated_ = false;
};

// "Thickness Gauge Calibration Warning": closes itself after 6 s.
class frmSystemLDTCalWarning : public QDialog {
    Q_OBJECT
  public:
    explicit frmSystemLDTCalWarning(QWidget* parent = nullptr);
    static QVariant Run(QWidget* parent, const QVariantMap& args);
    QTimer* Timer1 = nullptr;
};

// Registers the five windows with the prompt port.
void RegisterGaugeForms();
