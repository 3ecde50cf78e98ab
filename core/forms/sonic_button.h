#pragma once
#include <QPushButton>

// The instrument's button: a tinted gradient with a white caption when enabled,
// a paler tint with a grey caption when disabled, so an operator sees at a glance
// which buttons act. Every window of the program uses it.
class SonicButton : public QPushButton {
    Q_OBJECT
  public:
    explicit SonicButton(const QString& caption, QWidget* parent = nullptr);
    explicit SonicButton(QWidget* parent = nullptr) : SonicButton(QString(), parent) {}

    // A small square button, as the help buttons " ?" are.
    static SonicButton* Help(QWidget* parent);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void ApplyLook();
};
