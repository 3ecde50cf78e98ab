#pragma once
// "Manual Chiller Setting Required": asks the operator to set the chiller by hand.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QPushButton;

class frmChillerSetPt : public QDialog {
    Q_OBJECT
  public:
    // setPoint: the set point to dial in, °C.
    explicit frmChillerSetPt(short setPoint, QWidget* parent = nullptr);

    // The prompt port's runner (args: SetPt); returns nothing.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* labSetChiller = nullptr;
    QLabel* LabelTemp = nullptr;
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  protected:
    void reject() override {}  // no control box: only OK closes it
};
