#pragma once
// "Data Summary and Conversions": the last result in English and metric units, on top
// of the other windows. Shown and hidden by the ready tick's converter refresh.
#include <QDialog>
#include <QVariantMap>
#include <array>

class QLineEdit;
class QPushButton;

class frmConverterWindow : public QDialog {
    Q_OBJECT
  public:
    explicit frmConverterWindow(QWidget* parent = nullptr);

    // The prompt port's runner for the modeless window: args Visible True shows it with
    // the present values, False hides it. Returns at once.
    static QVariant Run(QWidget* parent, const QVariantMap& args);

    // The values as they are now (each activation).
    void Refresh();

    std::array<QLineEdit*, 5> RA{};
    QPushButton* SonicClickExitSmlBtn = nullptr;
    QPushButton* SonicClickHelpBtn = nullptr;

  protected:
    void reject() override {}  // no control box: Exit asks the refresh to hide it
};
