#include "ui/frmMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/program_identity.h"

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("%1 %2").arg(modControl::ProgramName(), gsVersion));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* heading = new QLabel(tr("Conduvant thermal impedance tester"), central);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    setCentralWidget(central);
    statusPanel_ = new QLabel(this);
    statusBar()->addWidget(statusPanel_, 1);
    resize(1024, 720);
}

void frmMain::SetStatusText(const QString& text) { statusPanel_->setText(text); }

void frmMain::closeEvent(QCloseEvent* event) {
    gbExitRequest = true;
    event->accept();
}
