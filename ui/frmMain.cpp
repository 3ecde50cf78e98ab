#include "ui/frmMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include "core/file_lists.h"
#include "core/globals.h"
#include "core/help.h"
#include "core/test_log.h"
#include "instrument/daq/acquisition_timer.h"
#include "instrument/daq/das_calls.h"
#include "platform/program_end.h"

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    QString caption = QStringLiteral("Brenmark Orvalis Software ") + gsVersion;
    if (gbDemoMode) caption += QStringLiteral("  >>>> DEMO MODE <<<<");
    setWindowTitle(caption);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (const char* caption : {"Test", "Calibration", "Plotting", "Plotting Setup", "Setup"})
        SSTab1->addTab(new QWidget(SSTab1), QString::fromLatin1(caption));
    setCentralWidget(SSTab1);

    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(this);
        statusBar()->addWidget(statusPanels_[i], i == 0 ? 1 : 0);  // panel 1 takes the spare width
    }
    resize(1024, 720);
}

frmMain::~frmMain() {
    if (&frmMainSvc() == this) SetMainWindowServices(nullptr);
}

void frmMain::EndOrvalis() {
    modDasCalls::FreeADBuffer();
    EndProgram(0, QStringLiteral("EndOrvalis"));
}

void frmMain::Refresh() { update(); }

// The test tab's full entry (options, chiller re-apply, batch set-up) comes with the
// tab itself; this is the part the ready state needs.
void frmMain::EnterTest() {
    modDasCalls::StopADReads();
    gbCalib = false;
    modFileUtils::RefreshDataFileSelection();
    gbBaseLineTest = false;
    gbSurfaceTest = false;
    gbStartRequest = false;
    gbTerminatePending = false;
    gTestState = -2;
    modFileUtils::TestLog(modFileUtils::kTl_StateChange, QStringLiteral("EnterTest: "));
    modDasCalls::StartADReads();
}

int frmMain::Value(MainCtl c) const {
    return c == MainCtl::Timer1Sec ? TheAcquisitionTimer().Interval() : controls_.Value(c);
}

void frmMain::SetValue(MainCtl c, int v) {
    if (c == MainCtl::Timer1Sec)
        TheAcquisitionTimer().SetInterval(v);
    else
        controls_.SetValue(c, v);
}

bool frmMain::Enabled(MainCtl c) const {
    if (c == MainCtl::Timer1Sec) return TheAcquisitionTimer().Enabled();
    if (c == MainCtl::SSTab1) return SSTab1->isEnabled();
    return controls_.Enabled(c);
}

void frmMain::SetEnabled(MainCtl c, bool on) {
    if (c == MainCtl::Timer1Sec) {
        TheAcquisitionTimer().SetEnabled(on);
    } else if (c == MainCtl::SSTab1) {
        SSTab1->setEnabled(on);
    } else {
        controls_.SetEnabled(c, on);
    }
}

void frmMain::SetFocus(MainCtl c) {
    if (c == MainCtl::SSTab1) SSTab1->setFocus();
}

int frmMain::Tab() const { return SSTab1->currentIndex(); }
void frmMain::SetTab(int tab) { SSTab1->setCurrentIndex(tab); }

QString frmMain::StatusText(int panel) const {
    return panel >= 1 && panel <= 4 ? statusPanels_[panel - 1]->text() : QString();
}

void frmMain::SetStatusText(int panel, const QString& text) {
    if (panel >= 1 && panel <= 4) statusPanels_[panel - 1]->setText(text);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // The window itself never closes: the ending does, through the safe state.
    event->ignore();
    EndOrvalis();
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_F1) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    modHelp::ShowHelp(modHelp::kHelpMain);
}
