#pragma once
// "Thickness Compression-Ratio Wizard": draws the wizard's state and passes the
// operator's clicks and its one-second read cycles to CompressionWizard.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

class frmCompressionWizard : public QDialog {
    Q_OBJECT
  public:
    explicit frmCompressionWizard(QWidget* parent = nullptr);

    // The prompt port's runner: modal until Begin Test or Cancel (or a ready tick hides it).
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLineEdit* CompressionRatio = nullptr;
    QToolButton* UpDownCompRatioUp = nullptr;
    QToolButton* UpDownCompRatioDown = nullptr;
    QLineEdit* GentleGaugedThickness = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* SonicClickComputeThicknessBtn = nullptr;
    QPushButton* SonicClickCancelSmlBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;
    QTimer* Timer1Sec = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override {}  // no close box: Begin Test or Cancel closes it

  private:
    void Render();
    void Timer1Sec_Timer();
    void SonicClickComputeThicknessBtn_Click();
    void SonicClickCancelSmlBtn_Click();
};
