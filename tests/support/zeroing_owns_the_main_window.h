#pragma once
// The start-up gauge zeroing owns the main window, as both programs' window tests check it with
// their own main window: loaded, disabled and shown as start-up leaves it (its first activation
// taken meanwhile), the zeroing begun as start-up begins it, its windows (the warm-up, the
// progress) the program's own on the screen and its end the program's ready state. What the
// operator gives the main window meanwhile (a click on each tab, the data folder and file typed
// in, Start, the service keys) comes through the window system, which refuses it: nothing acts,
// nothing is logged, the zeroing runs its passes through and the window is enabled once, at the
// end.
//
// Every road out of the zeroing (the warm-up's Start Now, Cancel, close box and Esc, its
// countdown's end, its Cancel given in the tick that ends the countdown, the passes' end, the progress
// window's Cancel, a message that ends it, a board fault in the warm-up or in the passes, the nonlinear table
// offered at its end) gives the window back once, at the end, on its Test tab; a click given on the greyed
// window during the tick that gives it back meets it greyed and does nothing.
//
// The rig provides: prompt_ (the scripted operator, who answers the questions), LoadMainWindow
// (the window's load as the program's start-up gives it), Run(seconds) (the program's ticks for
// that long, the event loop after each), FailTheBoardOnce() (the acquisition fails at the next
// tick) and kBoardFault (its message's start). The instrument is at rest without a sample.
// The ready state is the program's own, its waits letting the event loop's posted calls run as the
// program's waits do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "calibration/calibration_steps.h"
#include "calibration/forms/gauge_forms.h"
#include "calibration/gauge_zeroing.h"
#include "core/calibration_services.h"
#include "core/main_window.h"
#include "instrument/daq/das_calls.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/prompt.h"
#include "sequencer/read_set_processing.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/press_in_a_tick.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"
#include "ui/frmMain.h"
#include "ui/qt_prompt.h"
#include "ui/startup.h"

namespace ZeroingOwnsTheMainWindow {

// The program's windows on the screen, owned by the main window; its message boxes go to the
// scripted operator.
class Windows : public QtPrompt {
  public:
    explicit Windows(ScriptedPrompt& scripted) : scripted_(scripted) {}
    int MsgBox(const QString& text, int style, const QString& title) override {
        return scripted_.MsgBox(text, style, title);
    }
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        return scripted_.InputBox(prompt, title, defaultText);
    }

  private:
    ScriptedPrompt& scripted_;
};

// How often the window has become enabled.
class Enablings : public QObject {
  public:
    explicit Enablings(QWidget& window) : window_(window) { window.installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::EnabledChange && window_.isEnabled()) ++count;
        return false;
    }

  private:
    QWidget& window_;
};

// A road out of the zeroing, from its warm-up shown.
enum class Road {
    StartNow,  // then the passes' end
    WarmupCancel,
    WarmupCloseBox,
    WarmupEsc,
    CountdownsEnd,                          // then the passes' end
    WarmupCancelAsTheCountdownEnds,         // clicked in the tick that ends the countdown
    WarmupCancelPressedAsTheCountdownEnds,  // pressed in that tick, released after it
    ProgressCancel,
    ProgressCancelAsItEnds,  // Cancel given during the tick the passes end in
    TabClickedAsItEnds,      // Start Now; the greyed window's Calibration tab clicked in the last tick
    ThermocouplesDisagree,   // the message ends it
    BoardFaultInTheWarmup,
    BoardFaultInThePasses,
    TableOffered,  // Yes to the offer at its end, and the table's close box
};
struct RoadOut {
    const char* name;
    Road road;
};
inline const RoadOut kRoadsOut[] = {
    {"StartNow", Road::StartNow},
    {"WarmupCancel", Road::WarmupCancel},
    {"WarmupCloseBox", Road::WarmupCloseBox},
    {"WarmupEsc", Road::WarmupEsc},
    {"CountdownsEnd", Road::CountdownsEnd},
    {"WarmupCancelAsTheCountdownEnds", Road::WarmupCancelAsTheCountdownEnds},
    {"WarmupCancelPressedAsTheCountdownEnds", Road::WarmupCancelPressedAsTheCountdownEnds},
    {"ProgressCancel", Road::ProgressCancel},
    {"ProgressCancelAsItEnds", Road::ProgressCancelAsItEnds},
    {"TabClickedAsItEnds", Road::TabClickedAsItEnds},
    {"ThermocouplesDisagree", Road::ThermocouplesDisagree},
    {"BoardFaultInTheWarmup", Road::BoardFaultInTheWarmup},
    {"BoardFaultInThePasses", Road::BoardFaultInThePasses},
    {"TableOffered", Road::TableOffered},
};
inline void PrintTo(const RoadOut& r, std::ostream* os) { *os << r.name; }
inline std::string RoadName(const testing::TestParamInfo<RoadOut>& info) { return info.param.name; }

template <class Rig>
class Test : public Rig {
  protected:
    void SetUp() override {
        Rig::SetUp();
        if (this->HasFatalFailure()) return;
        // A gauge off by an offset and a compliance the stock factors do not know: more than one
        // pass; a nonlinear table in place: none offered at the end.
        Sim::SensorErrors errors = Sim::TheInstrument().config().errors;
        errors.gaugeOffset = 0.0015;
        errors.gaugeCompliance = 0.000004;
        Sim::TheInstrument().SetErrors(errors);
        SysParams[kSp_LDTpts] = 4.0;
        calibrationBefore_ = &calibrationSvc();
        InstallCalibration();
        // The program's ready state, and what the regulator holds once it is entered.
        modTcCal::SetReadyStateEntry([this] {
            // A click given inside the tick that ends the zeroing waits for its return.
            if (const auto give = std::exchange(giveAtTheEnd_, nullptr)) give();
            ++readyEntries_;
            modControl::EnterReadyState();
            // Its waits for the chiller and the regulator let the event loop in, as the program's
            // clock does (the rig's clock lets none in): the calls posted to it run there, the
            // windows' changes a tick left among them, and then what they deleted later.
            for (int wait = 0; wait < 2; ++wait) QCoreApplication::sendPostedEvents();
            readyPressure_ = gPressCmd;
        });
        RegisterGaugeForms();
        servicesBefore_ = &frmMainSvc();
        main_ = std::make_unique<frmMain>();
        SetMainWindowServices(&main_->Logic());
        enablings_ = std::make_unique<Enablings>(*main_);
        windows_.SetParent(main_.get());
        SetPromptPort(&windows_);
    }
    void TearDown() override {
        SetPromptPort(&this->prompt_);
        modTcCal::SetReadyStateEntry(nullptr);
        SetCalibrationServices(calibrationBefore_);
        gbStartingUp = false;
        SetMainWindowServices(servicesBefore_);
        enablings_.reset();
        main_.reset();
        Rig::TearDown();
    }

    // Start-up's road into the zeroing: the window loaded, disabled and shown, its first
    // activation while start-up waits, the offer's Start, the zeroing begun; then start-up returns.
    void StartUpIntoTheZeroing() {
        gbStartingUp = true;
        this->LoadMainWindow(*main_);
        MainWindowServices& window = frmMainSvc();
        window.SetWindowEnabled(false);
        window.ShowWindow();
        WindowInput::Activate(*main_);
        WindowInput::Deliver();
        ASSERT_FALSE(main_->Logic().State().mbFirstActivation) << "the window was never activated";
        gbCalib = true;
        modControl::StartGaugeZeroing();
        gbStartingUp = false;
        this->Run(2);
    }

    template <class Form>
    Form* Showing() const {
        Form* form = main_->template findChild<Form*>();
        return form && form->isVisible() ? form : nullptr;
    }
    QWidget& Control(MainCtl c) const { return *main_->Widget(c); }

    // What the operator gives the main window, the window made the active one first as a click on
    // it would: the data folder and file typed in, Start, the service keys, a click on each tab.
    void GiveTheMainWindowEverything() {
        WindowInput::Activate(*main_);
        for (const auto& [box, name] :
             {std::pair{MainCtl::DataFolderCombo, "Zeroed"}, {MainCtl::DataFileCombo, "S1"}}) {
            WindowInput::Click(Control(box));
            for (const char c : std::string(name)) WindowInput::Key(*main_, c);
            WindowInput::Key(*main_, Qt::Key_Tab);
        }
        WindowInput::Click(Control(MainCtl::SonicClickStartBtn));
        for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F12}) WindowInput::Key(*main_, key, Qt::AltModifier);
        WindowInput::Key(*main_, Qt::Key_Tab, Qt::ControlModifier);
        QTabBar& tabs = *main_->SSTab1->tabBar();
        for (int tab : {kTabPlotting, kTabPlottingSetup, kTabSetup, kTabCalibration})
            WindowInput::Click(tabs, tabs.tabRect(tab).center());
        WindowInput::Deliver();
    }

    // Nothing given to the main window acted, nothing of it was logged, and the zeroing goes on.
    void ExpectNothingActed() {
        EXPECT_FALSE(main_->isEnabled());
        EXPECT_EQ(main_->SSTab1->currentIndex(), kTabTest);
        EXPECT_TRUE(gbCalib);
        EXPECT_EQ(gCalibState, 3) << "the zeroing no longer runs";
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn) << "the power stage is on";
        EXPECT_EQ(Control(MainCtl::DataFolderCombo).property("currentText").toString().toStdString(),
                  folder_.toStdString());
        EXPECT_EQ(Control(MainCtl::DataFileCombo).property("currentText").toString().toStdString(),
                  file_.toStdString());
        EXPECT_FALSE(gbStartRequest);
        EXPECT_EQ(gPressRegCalState, 0);
        EXPECT_EQ(gbKeepThickness, keepThickness_);
        EXPECT_FALSE(gbDiagDisplay);
        const QByteArray log = TestLog();
        EXPECT_FALSE(log.contains("Test Start Button Hit"));
        EXPECT_FALSE(log.contains("EnterInstCalib"));
    }

    static QByteArray TestLog() { return ReadBytes(gsLogPath + "TestLog.txt"); }

    // Runs until the zeroing's next pass begins; false when it ended first.
    bool RunToTheNextPass() {
        short phase = modTcCal::gGaugeWork.phase;
        for (int s = 0; s < 600 && gbCalib && gCalibState == 3; ++s) {
            this->Run(1);
            if (modTcCal::gGaugeWork.phase < phase) return true;
            phase = modTcCal::gGaugeWork.phase;
        }
        return false;
    }
    // The gauged thickness at a pressure, once it has settled.
    float ReadingAt(short psi) {
        modUtils::RefreshCommandToPressRegulator(psi);
        this->Run(5);
        return gGaugedThickness;
    }

    // The shared body: the operator gives the main window everything during the warm-up and
    // during two passes; the zeroing runs through to the ready state with the factors of its last
    // pass.
    void CheckTheZeroingOwnsTheMainWindow() {
        StartUpIntoTheZeroing();
        if (this->HasFatalFailure()) return;
        folder_ = Control(MainCtl::DataFolderCombo).property("currentText").toString();
        file_ = Control(MainCtl::DataFileCombo).property("currentText").toString();
        keepThickness_ = gbKeepThickness;
        {
            SCOPED_TRACE("during the warm-up");
            frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
            ASSERT_NE(warmup, nullptr);
            GiveTheMainWindowEverything();
            this->Run(3);
            ExpectNothingActed();
            ASSERT_EQ(Showing<frmGaugeNullStart>(), warmup) << "the warm-up goes on";
            WindowInput::Click(*warmup->SonicClickStartNowBtn);
            WindowInput::Deliver();
        }
        this->Run(20);
        ASSERT_NE(Showing<frmGaugeNullWait>(), nullptr) << "the passes run";
        {
            SCOPED_TRACE("during the first pass");
            GiveTheMainWindowEverything();
            this->Run(3);
            ExpectNothingActed();
        }
        ASSERT_TRUE(RunToTheNextPass()) << "one pass was enough";
        {
            SCOPED_TRACE("during the second pass");
            this->Run(3);
            GiveTheMainWindowEverything();
            this->Run(3);
            ExpectNothingActed();
        }

        for (int s = 0; s < 1200 && gbCalib; ++s) this->Run(1);
        EXPECT_FALSE(gbCalib) << "the zeroing never ended";
        EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
        EXPECT_TRUE(main_->isEnabled());
        EXPECT_EQ(enablings_->count, 1);
        EXPECT_EQ(main_->SSTab1->currentIndex(), kTabTest);
        EXPECT_FALSE(TestLog().contains("Test Start Button Hit"));
        EXPECT_TRUE(this->prompt_.AllAnswered());
        // The head's compliance is the one the last pass found: the gauge reads alike at the
        // zeroing's two pressures.
        const float low = ReadingAt(modTcCal::GaugeLowPressure());
        const float high = ReadingAt(modTcCal::GaugeHighPressure());
        EXPECT_NEAR(high - low, 0, modTcCal::kGaugeDoneLimit) << low << " at the low pressure, " << high;
    }

    // Runs until the zeroing has ended (calibration mode left), at most the seconds given: what
    // a road leaves is looked at as the tick it ends in leaves it.
    void RunToTheEnd(int seconds) {
        for (int s = 0; s < seconds && gbCalib; ++s) this->Run(1);
    }

    // The road taken from the warm-up to the zeroing's end: the window stays disabled on the way
    // and comes back once at the end, with the zeroing's windows gone.
    void CheckTheRoadOut(Road road) {
        if (road == Road::ThermocouplesDisagree) {
            Sim::SensorErrors errors = Sim::TheInstrument().config().errors;
            errors.tcOffset[1] = 1;
            Sim::TheInstrument().SetErrors(errors);
            this->prompt_.ExpectMsgBox("The thermocouple readings do not agree within 0.5");
        }
        if (road == Road::TableOffered) {
            SysParams[kSp_LDTpts] = 0.0;
            this->prompt_.ExpectMsgBox("Do you want to perform the non-linear gauge calibration now?",
                                       Vb::vbYes);
            CloseTheTableOnceItShows();
        }
        StartUpIntoTheZeroing();
        if (this->HasFatalFailure()) return;
        frmGaugeNullStart* warmup = Showing<frmGaugeNullStart>();
        ASSERT_NE(warmup, nullptr);
        switch (road) {
            case Road::WarmupCancel:
                WindowInput::Click(*warmup->SonicClickCancelBtn);
                break;
            case Road::WarmupCloseBox:
                WindowInput::CloseBox(*warmup);
                break;
            case Road::WarmupEsc:
                WindowInput::Activate(*warmup);
                WindowInput::Key(*warmup, Qt::Key_Escape);
                break;
            case Road::CountdownsEnd:
                for (int s = 0; s < 1000 && Showing<frmGaugeNullStart>(); ++s) this->Run(1);
                break;
            case Road::WarmupCancelAsTheCountdownEnds:
                CancelAsTheCountdownEnds(*warmup, HeldAs::Click);
                break;
            case Road::WarmupCancelPressedAsTheCountdownEnds:
                CancelAsTheCountdownEnds(*warmup, HeldAs::PressedInTheTickReleasedAfter);
                break;
            case Road::BoardFaultInTheWarmup:
                this->prompt_.ExpectMsgBox(this->kBoardFault);
                this->FailTheBoardOnce();
                break;
            default:
                WindowInput::Click(*warmup->SonicClickStartNowBtn);
                break;
        }
        WindowInput::Deliver();
        RunToTheEnd(20);
        if (gbCalib) {
            EXPECT_FALSE(main_->isEnabled()) << "enabled before the end";
        }
        if (road == Road::ProgressCancel) {
            frmGaugeNullWait* progress = Showing<frmGaugeNullWait>();
            ASSERT_NE(progress, nullptr);
            WindowInput::Click(*progress->SonicClickCancelBtn);
            WindowInput::Deliver();
        }
        if (road == Road::ProgressCancelAsItEnds) {
            frmGaugeNullWait* progress = Showing<frmGaugeNullWait>();
            ASSERT_NE(progress, nullptr);
            giveAtTheEnd_ = [progress = QPointer<frmGaugeNullWait>(progress)] {
                if (progress) WindowInput::Click(*progress->SonicClickCancelBtn);
            };
        }
        // The window is enabled by the tick the click was given in, once the click has met it greyed.
        if (road == Road::TabClickedAsItEnds)
            giveAtTheEnd_ = [this] {
                EXPECT_FALSE(main_->isEnabled()) << "not greyed as the click was given";
                QTabBar& tabs = *main_->SSTab1->tabBar();
                WindowInput::Click(tabs, tabs.tabRect(kTabCalibration).center());
            };
        if (road == Road::BoardFaultInThePasses) {
            ASSERT_NE(Showing<frmGaugeNullWait>(), nullptr);
            this->prompt_.ExpectMsgBox(this->kBoardFault);
            this->FailTheBoardOnce();
        }
        RunToTheEnd(1200);
        WindowInput::Deliver();  // the event loop, once the last tick has returned
        EXPECT_EQ(giveAtTheEnd_, nullptr) << "the passes never ended";
        ExpectTheWindowBackOnceAtTheEnd();
    }

    // The warm-up's Cancel given in the tick that ends its countdown, once the tick's readings have
    // ended it: the window still shows the countdown, so the zeroing that tick began is cancelled.
    void CancelAsTheCountdownEnds(frmGaugeNullStart& warmup, HeldAs held) {
        for (int s = 0; s < 1000 && warmup.lblTimeLeft->text() != "Warm-up Left: :01"; ++s) this->Run(1);
        ASSERT_EQ(warmup.lblTimeLeft->text(), "Warm-up Left: :01") << "the countdown's last second";
        WindowInput::Activate(warmup);
        WindowInput::Deliver();
        const QPointer<QWidget> cancel = warmup.SonicClickCancelBtn;
        bool given = false;
        modDasCalls::SetReadSetProcessor([&given, cancel, held] {
            const bool counting = modTcCal::gGaugeWork.firstTick;
            modUtils::ProcessReadSet(gReadSet);
            if (counting && !modTcCal::gGaugeWork.firstTick && !std::exchange(given, true) && cancel)
                GiveInATick(*cancel, held);
        });
        for (int s = 0; s < 3 && !given; ++s) this->Run(1);
        modDasCalls::SetReadSetProcessor([] { modUtils::ProcessReadSet(gReadSet); });
        ASSERT_TRUE(given) << "the countdown did not end";
        ReleaseAfterTheTick(held, cancel);
        EXPECT_FALSE(gbCalib) << "the zeroing was not cancelled";
    }

    // Runs the passes on into a high-pressure phase, its first reading taken.
    void RunIntoAHighPressurePhase() {
        const modTcCal::GaugeWork& w = modTcCal::gGaugeWork;
        for (int s = 0; s < 60 && gbCalib && !(w.phase % 2 == 1 && w.readings > 0); ++s) this->Run(1);
    }

    // The zeroing has ended in the ready state, which gave the window back once, and nothing of the
    // zeroing is left: its windows are gone, it commanded the regulator no more after its end, and
    // no later tick ends it again.
    void ExpectTheWindowBackOnceAtTheEnd() {
        EXPECT_FALSE(gbCalib) << "the zeroing never ended, or the calibration was entered";
        EXPECT_EQ(gCalibState, 10);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_TRUE(main_->isEnabled());
        EXPECT_EQ(enablings_->count, 1);
        EXPECT_EQ(main_->SSTab1->currentIndex(), kTabTest) << "a click on the greyed window changed the tab";
        EXPECT_EQ(Showing<frmGaugeNullStart>(), nullptr);
        EXPECT_EQ(Showing<frmGaugeNullWait>(), nullptr);
        EXPECT_EQ(Showing<frmNonLinLVDTCal>(), nullptr);
        EXPECT_EQ(gPressCmd, readyPressure_) << "the zeroing commanded the regulator after its end";
        this->Run(30);
        EXPECT_EQ(readyEntries_, 1) << "the zeroing ended more than once";
        EXPECT_EQ(enablings_->count, 1);
        EXPECT_TRUE(main_->isEnabled());
    }

    // The operator at the nonlinear table the zeroing offers: its close box once it shows. A table
    // still open after a generous wait is closed, which only ends a hang: the test fails.
    void CloseTheTableOnceItShows() {
        auto* look = new QTimer(main_.get());
        look->start(10);
        QObject::connect(look, &QTimer::timeout, [look] {
            auto* table = qobject_cast<frmNonLinLVDTCal*>(QApplication::activeModalWidget());
            if (!table || !table->isVisible()) return;
            look->stop();
            WindowInput::CloseBox(*table);
            QTimer::singleShot(60000, table, [table] {
                ADD_FAILURE() << "the table took no close";
                table->done(QDialog::Rejected);
            });
        });
    }

    std::unique_ptr<frmMain> main_;
    std::unique_ptr<Enablings> enablings_;
    Windows windows_{this->prompt_};

  private:
    float readyPressure_ = -1;
    int readyEntries_ = 0;
    std::function<void()> giveAtTheEnd_;  // the operator's input, inside the zeroing's last tick
    CalibrationServices* calibrationBefore_ = nullptr;
    MainWindowServices* servicesBefore_ = nullptr;
    QString folder_;
    QString file_;
    bool keepThickness_ = false;
};

}  // namespace ZeroingOwnsTheMainWindow
