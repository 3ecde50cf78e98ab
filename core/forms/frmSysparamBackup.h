#pragma once
// "Multiple Sysparams": which instrument's parameter backup is to be active.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QListWidget;
class QPushButton;

class frmSysparamBackup : public QDialog {
    Q_OBJECT
  public:
    // args as modFileUtils::SysparamBackupFormArgs gives them.
    explicit frmSysparamBackup(const QVariantMap& args, QWidget* parent = nullptr);

    // The serial number chosen with "Change Serial #"; null after "No Change".
    QString Choice() const { return choice_; }

    // The prompt port's runner: the chosen serial number as a text, or no value.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QListWidget* SerialNumList = nullptr;
    QPushButton* SonicClickChangeSerialNumBtn = nullptr;
    QPushButton* SonicClickNoChangeBtn = nullptr;

  protected:
    void reject() override {}  // no close box: only the two buttons close it

  private:
    void SonicClickChangeSerialNumBtn_Click();
    void SonicClickNoChangeBtn_Click();

    QLabel* Label1 = nullptr;
    QString choice_;
};
