#pragma once
#include <QMainWindow>

class QLabel;

// The main window. For now a frame with the caption, a status bar and the
// one-second timer; the tabs follow with the main window's own work.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    void SetStatusText(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* statusPanel_ = nullptr;
};
