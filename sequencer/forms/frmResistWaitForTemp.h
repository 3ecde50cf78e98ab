#pragma once
// "Waiting for Cooling or Heating": the core and stage temperatures while the head
// comes to its starting temperature, with Abort. Modeless and on top; shown, refreshed
// and hidden by the head-temperature gate.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QPushButton;

class frmResistWaitForTemp : public QDialog {
    Q_OBJECT
  public:
    explicit frmResistWaitForTemp(QWidget* parent = nullptr);

    // Takes HeaterTempFld, StageTempFld and lblTargetTemp texts when given.
    void SetTexts(const QVariantMap& args);

    // The prompt port's runner: args Visible True shows (or refreshes) the one window,
    // False hides it. Returns at once.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* HeaterTempFld;
    QLabel* StageTempFld;
    QLabel* lblTargetTemp;
    QPushButton* SonicClickAbortBtn;
    QPushButton* SonicClickHelpBtn;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}  // no control box: only Abort closes it

  private:
    void SonicClickAbortBtn_Click();
};

// Registers the window with the prompt port under its name.
void RegisterResistWaitForTempForm();
