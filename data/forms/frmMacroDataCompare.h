#pragma once
// "Comparison of Macro Test Results": a finished macro test beside its parent, modeless
// and on top. The comparison is built and reported once when the window is shown; the
// step selector of a batch only changes what is shown.
#include <QDialog>
#include <QVariantMap>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMacroDataCompare : public QDialog {
    Q_OBJECT
  public:
    explicit frmMacroDataCompare(QWidget* parent = nullptr);

    // The prompt port's runner: modeless; hands back the window.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    std::array<QLineEdit*, 9> RA{};
    QLabel* LabelDataFile = nullptr;
    QLabel* LabCompFile = nullptr;
    QLabel* LabPress = nullptr;
    QLineEdit* BatPress = nullptr;
    QLabel* LabelPsiKpa = nullptr;
    QLabel* LabPBatchNum = nullptr;
    QComboBox* ComboBatchTestNum = nullptr;
    QPushButton* SonicClickExitBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

    // Builds the comparison (and its report) and shows its first test or step.
    void Compare();

  private:
    void FillCompareBoxes();

    std::array<QLabel*, 4> units_{};  // RA and thickness captions of both value columns
    int mBatchStep = 0;
    int mBatchCount = 0;
};
