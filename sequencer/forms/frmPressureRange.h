#pragma once
// "Contact Pressure Range Selection": which pressure-range kit is installed.
#include <QDialog>
#include <QVariantMap>
#include <array>

class QButtonGroup;
class QPushButton;
class QRadioButton;

class frmPressureRange : public QDialog {
    Q_OBJECT
  public:
    explicit frmPressureRange(QWidget* parent = nullptr);

    // The prompt port's runner: modal, no result; the caller refreshes its pressure controls.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    std::array<QRadioButton*, 4> KitBtn{};
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;  // every closing

  private:
    QButtonGroup* kits_ = nullptr;
    short openingKit_ = 0;
    short selectedKit_ = 0;
};
