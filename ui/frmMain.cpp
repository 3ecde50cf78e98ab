#include "ui/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/forms/sonic_button.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/clock.h"
#include "ui/close_box_under_modal.h"
#include "ui/forms/calibration_tab_page.h"
#include "ui/forms/plotting_tab_pages.h"
#include "ui/forms/setup_tab_page.h"
#include "ui/forms/test_tab_page.h"
#include "ui/main_window_steps.h"
#include "ui/operator_input.h"

namespace {
constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;
// The status bar's panels' shares, percent: the two messages, the date and the time.
constexpr std::array<int, 4> kStatusShares{35, 35, 15, 15};
// What the bar's own spacing and size grip take from the panels' shares, pixels.
constexpr int kStatusSlack = 32;

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setEnabled(false);  // start-up enables it in the ready state

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(8, 8, 8, 4);
    SSTab1 = new QTabWidget(central);
    controls_.Bind(MainCtl::SSTab1, SSTab1);
    SSTab1->addTab(BuildTestTabPage(controls_, logic_, SSTab1), QStringLiteral("Test"));
    SSTab1->addTab(BuildCalibrationTabPage(controls_, logic_, SSTab1), QStringLiteral("Calibration"));
    SSTab1->addTab(BuildPlottingTabPage(controls_, logic_, SSTab1), QStringLiteral("Plotting"));
    SSTab1->addTab(BuildPlottingSetupTabPage(controls_, logic_, SSTab1), QStringLiteral("Plotting Setup"));
    SSTab1->addTab(BuildSetupTabPage(controls_, logic_, SSTab1), QStringLiteral("Setup"));
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = shownTab_;
        shownTab_ = tab;
        logic_.TabClicked(previous);
    });
    layout->addWidget(SSTab1, 1);
    layout->addWidget(BuildButtonRow());
    setCentralWidget(central);
    MainWindowSteps::SetProgramControls(*this);

    // Panels 1 and 2 take 0.35 of the status bar's room each, the date and time 0.15 each
    // (FitStatusPanels): a long status message never widens the window.
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
        statusPanels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusStretch_[i] = kStatusShares[i];
        statusBar()->addWidget(statusPanels_[i], statusStretch_[i]);
    }
    statusPanels_[2]->setAlignment(Qt::AlignCenter);
    statusPanels_[3]->setAlignment(Qt::AlignCenter);
    // Panels 3 and 4 are the date and time panels: they follow the program's clock.
    auto* clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, [this] {
        const QDateTime now = AppClock().Now();
        statusPanels_[2]->setText(now.toString(QStringLiteral("MM/dd/yyyy")));
        statusPanels_[3]->setText(now.toString(QStringLiteral("h:mm AP")));
    });
    clockTimer->start(1000);
    statusPanels_[2]->setText(AppClock().Now().toString(QStringLiteral("MM/dd/yyyy")));
    statusPanels_[3]->setText(AppClock().Now().toString(QStringLiteral("h:mm AP")));

    // The window's keys are read from the application's input, after the operator's watch has
    // stamped each press with what the windows showed.
    qApp->installEventFilter(this);
    WatchOperatorInput(*qApp);
    // The close box always asks, also when clicked as a question of the program comes up over it.
    KeepCloseBoxUnderModal(*this);
    resize(kDefaultWidth, kDefaultHeight);
}

frmMain::~frmMain() {
    qApp->removeEventFilter(this);
    if (&frmMainSvc() == &logic_) SetMainWindowServices(nullptr);
}

QWidget* frmMain::BuildButtonRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);
    auto* start = new SonicButton(QStringLiteral("Start"), row);
    auto* stop = new SonicButton(QStringLiteral("Stop"), row);
    for (SonicButton* b : {start, stop}) b->setMinimumSize(120, 36);
    controls_.Bind(MainCtl::SonicClickStartBtn, start);
    controls_.Bind(MainCtl::SonicClickStopTestBtn, stop);
    connect(start, &QPushButton::clicked, this, [this] { logic_.StartStop().SonicClickStartBtn_Click(); });
    connect(stop, &QPushButton::clicked, this, [this] { logic_.StartStop().SonicClickStopTestBtn_Click(); });

    auto* outOfCalib = new QLabel(QStringLiteral("Out-of-Calibration!"), row);
    QFont big = outOfCalib->font();
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 1.4);
    else
        big.setPixelSize(big.pixelSize() * 7 / 5);
    big.setBold(true);
    outOfCalib->setFont(big);
    controls_.Bind(MainCtl::LblOutOfCalib, outOfCalib);
    controls_.SetForeColor(MainCtl::LblOutOfCalib, VbColour::kRed);
    outOfCalib->hide();

    layout->addWidget(outOfCalib);
    layout->addStretch();
    layout->addWidget(start);
    layout->addWidget(stop);
    return row;
}

void frmMain::ShowWindow() {
    if (!isVisible()) show();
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
    return controls_.Enabled(c);
}

void frmMain::SetEnabled(MainCtl c, bool on) {
    if (c == MainCtl::Timer1Sec)
        TheAcquisitionTimer().SetEnabled(on);
    else
        controls_.SetEnabled(c, on);
}

void frmMain::SetWindowEnabled(bool on) {
    enabledAhead_.Set(*this, kWholeWindow, on, [on](QWidget& w) { w.setEnabled(on); });
}

bool frmMain::WindowEnabled() const { return enabledAhead_.Of(kWholeWindow).value_or(isEnabled()); }

int frmMain::Tab() const { return SSTab1->currentIndex(); }

void frmMain::SetTab(int tab) {
    // Set from the logic: it raises the Click itself.
    const QSignalBlocker quiet(SSTab1);
    SSTab1->setCurrentIndex(tab);
    shownTab_ = SSTab1->currentIndex();
}

bool frmMain::TabEnabled(int tab) const { return enabledAhead_.Of(tab).value_or(SSTab1->isTabEnabled(tab)); }

void frmMain::SetTabEnabled(int tab, bool on) {
    enabledAhead_.Set(*SSTab1, tab, on,
                      [tab, on](QWidget& tabs) { static_cast<QTabWidget&>(tabs).setTabEnabled(tab, on); });
}

QString frmMain::StatusText(int panel) const {
    return panel >= 1 && panel <= 4 ? statusPanels_[panel - 1]->text() : QString();
}

void frmMain::SetStatusText(int panel, const QString& text) {
    if (panel < 1 || panel > 4) return;
    statusPanels_[panel - 1]->setText(text);
    FitStatusPanels();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitStatusPanels();
}

void frmMain::FitStatusPanels() {
    const int bar = statusBar()->width();
    std::array<int, 4> stretch = kStatusShares;
    if (bar > 0) {
        const auto need = [this](int i) {
            const QLabel* panel = statusPanels_[size_t(i)];
            const QMargins m = panel->contentsMargins();
            return panel->fontMetrics().horizontalAdvance(panel->text()) + m.left() + m.right() +
                   2 * panel->frameWidth() + 2 * std::max(panel->margin(), 0) + kStatusSlack;
        };
        // In pixels of the bar: the shares, then what a long message takes from the other one.
        for (size_t i = 0; i < stretch.size(); ++i) stretch[i] = bar * kStatusShares[i] / 100;
        for (int i : {0, 1}) {
            const int other = 1 - i;
            const int spare = std::max(0, stretch[size_t(other)] - need(other));
            const int moved = std::clamp(need(i) - stretch[size_t(i)], 0, spare);
            stretch[size_t(i)] += moved;
            stretch[size_t(other)] -= moved;
        }
    }
    if (stretch == statusStretch_) return;
    statusStretch_ = stretch;
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        statusBar()->removeWidget(statusPanels_[i]);
        statusBar()->insertWidget(int(i), statusPanels_[i], std::max(1, stretch[i]));
        statusPanels_[i]->show();
    }
}

void frmMain::closeEvent(QCloseEvent* event) {
    event->ignore();
    logic_.Frame().Form_QueryUnload();
}

// Key preview: the window's service keys before any control of the window sees them. A disabled
// window refuses its keys as its controls do.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // A key the focus widget leaves passes on to its parents and is seen here again for each:
        // it is taken once, where it is first delivered, though what it did moved the focus (a
        // message it opened leaves the window without a focus widget until it is active again).
        const bool passedOn = event == keyTaken_ && key->timestamp() == keyTakenStamp_ && widget &&
                              keyTakenAt_ && widget != keyTakenAt_ && widget->isAncestorOf(keyTakenAt_);
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (!passedOn && widget && widget == first && (widget == this || isAncestorOf(widget))) {
            keyTaken_ = event;
            keyTakenAt_ = widget;
            keyTakenStamp_ = key->timestamp();
            if (logic_.Frame().Form_KeyDown(key->key(), key->modifiers())) return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // The first activation finishes the set-up once the load has shown the window.
    QTimer::singleShot(0, this, [this] { logic_.Frame().Form_Activate(); });
}
