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
    // Escape and a close box the desktop adds close it at once and take the request
    // back, so the ready tick does not show it again; Exit leaves the hiding to the tick.
    void reject() override;
};
