#pragma once
// "Surface-Evaluation Test": the instructions before a baseline or surface-evaluation
// test (OK starts it, Cancel unticks its box) and the grade after a surface test.
#include <QDialog>
#include <QVariantMap>

class QGroupBox;
class QLabel;
class QPushButton;

class frmSurfaceQualResults : public QDialog {
    Q_OBJECT
  public:
    explicit frmSurfaceQualResults(bool forDataEval, QWidget* parent = nullptr);

    // The prompt port's runner: modal, args "ForDataEval" (bool); no result.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* lblTitle = nullptr;
    QLabel* ConditionMsg = nullptr;
    QGroupBox* gradeFrame = nullptr;
    QLabel* lblGrade = nullptr;
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickCancel = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

    // Escape and the close box: Cancel of the instructions (which stopped the
    // acquisition when they opened); the results only close.
    void reject() override;

  private:
    int helpContext_ = 0;
    bool cancelable_ = false;
};
