#pragma once
// "RuderOz Diagnostics": the steps of the diagnostic package as it is made.
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmSystemRuderOz : public QWidget {
    Q_OBJECT
  public:
    explicit frmSystemRuderOz(QWidget* parent = nullptr);

    // args: Text1 (the steps so far, lines ending CR LF) and CloseEnabled.
    void SetTexts(const QVariantMap& args);

    // The prompt port's runner: shown modeless, loaded once; no result.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* SonicClickCloseBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;
};

void RegisterSystemRuderOzForm();
