#pragma once
// "Macro File Information": the stored macro of the Data File box, and its lock.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmMacroInfo : public QDialog {
    Q_OBJECT
  public:
    explicit frmMacroInfo(QWidget* parent = nullptr);

    // The prompt port's runner: modal; no result.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* lblVersion = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* SonicClickOKBtn = nullptr;
    QPushButton* SonicClickLockBtn = nullptr;

    // False when the window is refused (a partial sample area).
    bool Activate();
};
