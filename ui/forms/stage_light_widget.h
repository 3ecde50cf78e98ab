/*
 * Declares a round lamp fixed at 22 by 22 pixels whose fill starts green; Colour reads the fill
 * and SetColour changes it.
 */
#pragma once
#include <QColor>
#include <QWidget>

// One of the three round test-stage lights.
class StageLightWidget : public QWidget {
    Q_OBJECT
  public:
    explicit StageLightWidget(QWidget* parent = nullptr);
    QColor Colour() const { return colour_; }
    void SetColour(const QColor& colour);
    QSize sizeHint() const override { return {22, 22}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_{Qt::green};
};
