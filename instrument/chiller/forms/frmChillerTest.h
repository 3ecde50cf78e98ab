#pragma once
// "Chiller Test Utility": the window over ChillerTestUtility.
#include <QDialog>
#include <QVariantMap>

#include "instrument/chiller/chiller_test_utility.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class frmChillerTest : public QDialog {
    Q_OBJECT
  public:
    explicit frmChillerTest(QWidget* parent = nullptr);

    // The prompt port's runner: shows the window modally; returns nothing.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    ChillerTestUtility& logic() { return logic_; }

    QLabel* LabelTempCommand = nullptr;
    QLineEdit* TextSetpointFld = nullptr;
    QSpinBox* UpDownSetpoint = nullptr;
    QPushButton* SonicClickSendBtn = nullptr;
    QLabel* LabelChillerTemp = nullptr;
    QLineEdit* TextChillerTempFld = nullptr;
    QLabel* LabelTempUnits = nullptr;
    QPushButton* SonicClickReadBtn = nullptr;
    QLineEdit* TextStatus = nullptr;
    QPushButton* SonicClickChillerActionBtn = nullptr;
    QPushButton* SonicClickExitBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    // The close box leaves as Exit does, while Exit may be pressed (not during a search).
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}  // Esc does not leave

  private:
    void Refresh();
    // Runs a click of the utility; an unexpected failure is reported, the window stays.
    void Handle(void (ChillerTestUtility::*click)());

    ChillerTestUtility logic_;
    bool activated_ = false;
};

// Registers the chiller windows with the prompt port: frmChillerTest,
// frmChillerSetPt, frmChillerOnOff and frmChillerSerialPortWait.
void RegisterChillerForms();
