#pragma once
// "Manual Chiller On/Off Control": asks the operator to switch the chiller by hand.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QPushButton;

class frmChillerOnOff : public QDialog {
    Q_OBJECT
  public:
    // onOffStatus: the state the operator is asked for (True on).
    explicit frmChillerOnOff(bool onOffStatus, QWidget* parent = nullptr);

    // The prompt port's runner (args: OnOffStatus); returns nothing.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* LabelOnOff = nullptr;
    QPushButton* SonicClickOKBtn = nullptr;

  protected:
    void reject() override {}  // no control box: only OK closes it
};
