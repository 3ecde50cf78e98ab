#pragma once
// "Chiller Communications Setup": the notice shown while the ports are searched.
#include <QDialog>
#include <QVariantMap>

class frmChillerSerialPortWait : public QDialog {
    Q_OBJECT
  public:
    explicit frmChillerSerialPortWait(QWidget* parent = nullptr);

    // The prompt port's runner for the modeless notice: args Visible True shows it,
    // False hides it. Returns at once.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

  protected:
    void reject() override {}  // closed by the search only
};
