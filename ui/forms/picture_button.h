#pragma once
#include <QToolButton>

// The main window's picture buttons: a small drawn picture and a tool tip, no caption.
// The pictures are drawn here, so they look the same on every machine.
class PictureButton : public QToolButton {
    Q_OBJECT
  public:
    enum class Picture { Documents, Calculator };
    PictureButton(Picture picture, const QString& toolTip, QWidget* parent = nullptr);
};
