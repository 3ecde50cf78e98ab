#pragma once
// "Environmental Sensor Communication Test": reads the ambient sensor and shows what
// it found; the operator may read again, or go on with or without a sensor.
#include <QDialog>
#include <QVariantMap>

class QGroupBox;
class QLabel;
class QPushButton;

class frmPsykraTest : public QDialog {
    Q_OBJECT
  public:
    explicit frmPsykraTest(QWidget* parent = nullptr);

    // Reads the sensor and shows the reading (or that there is none).
    void ShowSensorReading();

    // The prompt port's runner: shows the window modally; returns nothing.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* FoundOrNot = nullptr;
    QLabel* HowToFind = nullptr;
    QGroupBox* ReadingsFrame = nullptr;
    QLabel* LabTemp = nullptr;
    QLabel* LabRH = nullptr;
    QLabel* LabDewPt = nullptr;
    QPushButton* SonicClickReadSensorBtn = nullptr;
    QPushButton* SonicClickSkipAndContinueBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

    void reject() override;  // closing the window any way is Skip & Continue

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SonicClickReadSensorBtn_Click();
    void SonicClickSkipAndContinueBtn_Click();
};

void RegisterPsykraTestForm();
