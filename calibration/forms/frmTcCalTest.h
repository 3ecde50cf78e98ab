/*
 * Declares the modal calibrator test window, its public widget pointers and its once-only
 * activation flag. The logic it drives is a shared instance reached through a function, not a
 * member.
 */
#pragma once
// "TC Calibrator Test Utility": the modal window over the calibrator test utility.
#include <QDialog>
#include <QVariantMap>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

class frmTcCalTest : public QDialog {
    Q_OBJECT
  public:
    explicit frmTcCalTest(QWidget* parent = nullptr);
    ~frmTcCalTest() override;
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QTextEdit* TextStatus = nullptr;
    QLineEdit* TempComd = nullptr;
    QSpinBox* UpDnTemp = nullptr;
    QPushButton* SonicClickFindTCCalibratorBtn = nullptr;
    QPushButton* SonicClickSendTempBtn = nullptr;
    QPushButton* SonicClickExitBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Refresh();
    // Set by the first showEvent, so that Form_Activate runs only once.
    bool activated_ = false;
};
