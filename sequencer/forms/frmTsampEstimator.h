#pragma once
// "Sample Temperature-Range Estimator": for a typed sample resistance, the sample
// temperatures each model line reaches over the chiller set-point range.
#include <QDialog>
#include <QVariantMap>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class frmTsampEstimator : public QDialog {
    Q_OBJECT
  public:
    explicit frmTsampEstimator(QWidget* parent = nullptr);

    // The prompt port's runner: modal, no result.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLineEdit* Rs = nullptr;
    QLineEdit* ChillerMin = nullptr;
    QLineEdit* ChillerMax = nullptr;
    QLineEdit* TsMin9100 = nullptr;
    QLineEdit* TsMax9100 = nullptr;
    QLineEdit* TsMin9200 = nullptr;
    QLineEdit* TsMax9200 = nullptr;
    std::array<QLabel*, 6> c{};  // unit labels c1..c6
    QPushButton* SonicClickRunBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  private:
    void SonicClickRunBtn_Click();

    float mChillerMax = 0;
    float mChillerMin = 0;
};
