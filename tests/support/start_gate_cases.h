#pragma once
// What the gate refuses (sequencer/start_gate.h), checked alike through both programs' own main
// windows on the simulated instrument, the operator's clicks and keys given through the window
// system:
// - the regulator calibration owns the instrument from Alt+F5 to its end: Start is refused, told,
//   and nothing heats, whether the wizard is open or only asked for; the main window's contact
//   pressure controls and the other tabs are refused and told; its Abort and its close box give the
//   instrument back; cut short by its close box in the second pass, its report says which points
//   were checked. Alt+F5 during a test, or on the Setup tab (no tick opens the wizard there), is refused,
//   told, and no wizard opens.
// - a click on the Calibration tab or on Start given in the ordered end's waits (after a request
//   from outside or the close box's Yes) acts on nothing: no tab changes, calibration mode is not
//   entered, nothing starts and the power stage stays off.
// - Alt+F12 or a heater step's CAL, given while the tick that the heater watch ends the step in is
//   held (the key toggles the readouts and CAL takes the level's reading while the step runs),
//   switches nothing on: the stage and the drive stay off under the "Heater Watch Abort" message
//   and after it, until the operator presses the step again. Alt+F10 given there (on the idle
//   calibration it opens the gauge nonlinear table) is refused the same way: no table opens.
// - a click on the Calibration tab, or a notch of the wheel that turns the tab bar to it, given in
//   the tick that starts a test is refused and told; the test runs on.
// - Alt+F12 given in the tick that ends the voltage step with its reading is refused as given
//   before the window showed the end, and told; given on the shown end, it switches the stage on.
//
// The road class (a rig) provides: prompt_, Main() (the program's main window, shown and active),
// RunUntilDone(done, seconds) (the program's ticks, the event loop after each, until done() holds),
// Clock(), StageOn(), HeaterDrive(), TestLogLines(); for the heater steps also Heating(),
// HoldNextTick(hold) (the next tick held inside by hold()), kSecondsToTell and kSecondsToHeatAgain,
// on a model line that heats in both steps.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "calibration/calibration_globals.h"
#include "calibration/forms/frmPressRegCal.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/program_end.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sim/instrument.h"
#include "tests/support/forwarding_prompt.h"
#include "tests/support/heater_step_cases.h"
#include "tests/support/held_ticks.h"
#include "tests/support/regulator_report.h"
#include "tests/support/shown_refusals.h"
#include "tests/support/stop_answer_cases.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"
#include "tests/support/x_input.h"
#include "ui/frmMain.h"

namespace StartGate {

inline const QString kNotStarted = QStringLiteral("Not Started");
inline const QString kNotChanged = QStringLiteral("Not Changed");

// The operator answers the question every start asks without a baseline.
inline void ExpectTheStartsQuestion(ScriptedPrompt& prompt) {
    prompt.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
}

// ---- The regulator calibration owns the instrument ---------------------------------------

// The prompt port of the test, but for the regulator calibration: the program's own window, over
// the main window, shown once the tick that asked for it has returned.
class RealRegulatorWizard : public ForwardingPrompt {
  public:
    RealRegulatorWizard(PromptPort& rest, QWidget& owner) : ForwardingPrompt(rest), owner_(owner) {}
    void ShowModeless(const QString& formName, const QVariantMap& args) override {
        if (formName != QStringLiteral("frmPressRegCal"))
            return ForwardingPrompt::ShowModeless(formName, args);
        ChangeShownWindow([owner = QPointer<QWidget>(&owner_), args] {
            if (owner) frmPressRegCal::Run(owner, args);
        });
    }

  private:
    QWidget& owner_;
};

// When Start is clicked: the wizard open, or asked for by Alt+F5 and not yet shown by a tick.
struct StartWhile {
    const char* name;
    bool wizardShown;
};
inline void PrintTo(const StartWhile& s, std::ostream* os) { *os << s.name; }
inline std::string StartWhileName(const testing::TestParamInfo<StartWhile>& info) { return info.param.name; }
inline const StartWhile kStartsWhile[] = {{"TheWizardIsOpen", true}, {"TheWizardIsAskedFor", false}};

// How the operator's input reaches the program: queued on the platform's input as the window system
// queues it, or through a real X server (the program on the display's own platform).
enum class Through { WindowSystem, XServer };
// A press on the contact pressure's up-down under the wizard.
struct RefusedPress {
    const char* name;
    bool wheel;  // a notch of the wheel over it, else a click held on its up arrow
    Through through;
};
inline void PrintTo(const RefusedPress& p, std::ostream* os) { *os << p.name; }
inline std::string RefusedPressName(const testing::TestParamInfo<RefusedPress>& info) {
    return info.param.name;
}
// Those through X are run by tests/ui/scripts/refused_presses_under_xvfb.sh (...ThroughX).
inline const RefusedPress kRefusedPresses[] = {
    {"UpArrowHeld", false, Through::WindowSystem},
    {"WheelNotch", true, Through::WindowSystem},
    {"UpArrowHeldThroughX", false, Through::XServer},
    {"WheelNotchThroughX", true, Through::XServer},
};

template <class Road, class Param = StartWhile>
class RegulatorTest : public Road, public testing::WithParamInterface<Param> {
  protected:
    void SetUp() override {
        Road::SetUp();
        if (this->HasFatalFailure()) return;
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        wizards_ = std::make_unique<RealRegulatorWizard>(this->prompt_, this->Main());
    }
    void TearDown() override {
        wizards_.reset();
        Road::TearDown();
    }

    // The wizard shown (one closed before may wait for its deletion).
    frmPressRegCal* Wizard() {
        for (frmPressRegCal* form : this->Main().template findChildren<frmPressRegCal*>())
            if (form->isVisible()) return form;
        return nullptr;
    }
    bool WizardRuns() { return Wizard() && gPressRegCalState == 2; }
    QWidget& StartButton() { return *this->Main().Widget(MainCtl::SonicClickStartBtn); }
    void GiveTheMainWindow() {
        WindowInput::Activate(this->Main());
        WindowInput::Deliver();
    }

    // With the instrument given back, Start starts the test, which heats.
    void ExpectStartToHeat() {
        GiveTheMainWindow();
        ExpectTheStartsQuestion(this->prompt_);
        WindowInput::Click(StartButton());
        WindowInput::Deliver();
        EXPECT_TRUE(this->RunUntilDone([this] { return this->StageOn(); }, 600)) << "the test did not start";
        EXPECT_TRUE(this->prompt_.AllAnswered());
    }

    void CheckStartIsRefusedWhileTheWizardOwnsTheInstrument() {
        const StartWhile& when = this->GetParam();
        WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        if (when.wizardShown) {
            WindowInput::Deliver();
            ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
            GiveTheMainWindow();
        }
        this->prompt_.ExpectMsgBox(
            "the Press Regulator Calibration window is open and controls the instrument", Vb::vbOK,
            Vb::vbExclamation, kNotStarted);
        WindowInput::Click(StartButton());
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
        const float firstPoint = gPressCmd;
        this->RunUntilDone([] { return false; }, 60);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "Start was not refused visibly";
        EXPECT_EQ(gTestState, -2) << "a test started under the wizard";
        EXPECT_FALSE(gbStartRequest);
        EXPECT_FALSE(this->StageOn());
        EXPECT_LT(std::fabs(this->HeaterDrive()), 0.001);
        EXPECT_TRUE(this->TestLogLines().filter("StartTestPrep: ").isEmpty());
        EXPECT_EQ(gPressCmd, firstPoint) << "the wizard's pressure was commanded away";

        // Its Abort gives the instrument back: Start then starts the test, which heats.
        ASSERT_NE(Wizard(), nullptr);
        WindowInput::Activate(*Wizard());
        WindowInput::Click(*Wizard()->btnAbort);
        WindowInput::Deliver();
        EXPECT_EQ(Wizard(), nullptr);
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        ExpectStartToHeat();
    }

    void CheckAltF5IsRefusedDuringATest() {
        ExpectTheStartsQuestion(this->prompt_);
        WindowInput::Click(StartButton());
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([this] { return gTestState != -2 && this->StageOn(); }, 600));
        const float testsPressure = gPressCmd;
        this->prompt_.ExpectMsgBox(
            "The pressure-regulator calibration cannot start while a test or a "
            "calibration runs.",
            Vb::vbOK, Vb::vbExclamation, kNotStarted);
        WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        WindowInput::Deliver();
        this->RunUntilDone([] { return false; }, 10);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "Alt+F5 was not refused visibly";
        EXPECT_EQ(gPressRegCalState, 0);
        EXPECT_EQ(Wizard(), nullptr);
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        EXPECT_NE(gTestState, -2) << "the test ended";
        EXPECT_EQ(gPressCmd, testsPressure) << "the test's pressure was commanded away";
    }

    // Alt+F5 on the Setup tab, where no tick runs to open the wizard: refused and told, nothing is
    // owned, and nothing refuses a start for a window that is not there.
    void CheckAltF5OnTheSetupTabIsRefused(Through through = Through::WindowSystem) {
        const bool x = through == Through::XServer;
        if (x && !XInput::Available()) GTEST_SKIP() << "needs the X window system and xdotool";
        const std::unique_ptr<PostedCallsByTheEventLoop> underX =
            x ? std::make_unique<PostedCallsByTheEventLoop>() : nullptr;
        SysParams[kSp_ChillerControl] = 0.0;  // as the tab shows it: entering it opens no utility
        QTabBar& tabs = *this->Main().SSTab1->tabBar();
        WindowInput::Click(tabs, tabs.tabRect(kTabSetup).center());
        WindowInput::Deliver();
        ASSERT_EQ(this->Main().SSTab1->currentIndex(), int(kTabSetup));
        // Shown as the program shows it, a message box that takes the focus while it is up: one press
        // is told once.
        ShownRefusals shown(prompt(), this->Main(), {kNotStarted});
        this->prompt_.ExpectMsgBox("The pressure-regulator calibration cannot start on this tab", Vb::vbOK,
                                   Vb::vbExclamation, kNotStarted);
        if (x)
            XInput::Key(*this->Main().SSTab1, "alt+F5");
        else
            WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        WindowInput::Deliver(500);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "Alt+F5 was not refused visibly";
        EXPECT_EQ(gPressRegCalState, 0);
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        EXPECT_EQ(modUtils::StartRefusal(modUtils::Starting::Test, modUtils::AskedBy::Program), QString());
        EXPECT_EQ(Wizard(), nullptr);
    }

    // Under the wizard the main window's contact pressure moves nothing: its up-down's arrow, its
    // box left (which commands its entry) and Release are each refused and told, and the regulator keeps the
    // wizard's point.
    void CheckThePressureControlsMoveNothingUnderTheWizard() {
        WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
        GiveTheMainWindow();
        const float point = gPressCmd;
        const double volts = Sim::TheInstrument().Now().analogOut[1];
        QWidget& upDown = *this->Main().Widget(MainCtl::UpDnPress);
        QWidget& box = *this->Main().Widget(MainCtl::ContactPress);
        QWidget& release = *this->Main().Widget(MainCtl::SonicClickReleaseBtn);
        struct Press {
            const char* name;
            std::function<void()> give;
        };
        const Press presses[] = {
            {"the up-down's up arrow",
             [&upDown] { WindowInput::Click(upDown, QPoint(upDown.width() / 2, upDown.height() / 4)); }},
            {"the box left",
             [&box] {
                 WindowInput::Click(box);
                 WindowInput::Key(box, Qt::Key_Tab);
             }},
            {"Release", [&release] { WindowInput::Click(release); }},
        };
        for (const Press& press : presses) {
            SCOPED_TRACE(press.name);
            this->prompt_.ExpectMsgBox(
                "The contact pressure was not changed: the Press Regulator Calibration window is open",
                Vb::vbOK, Vb::vbExclamation, QStringLiteral("Not Changed"));
            press.give();
            WindowInput::Deliver();
            this->RunUntilDone([] { return false; }, 3);
            EXPECT_TRUE(this->prompt_.AllAnswered()) << "not refused visibly";
            EXPECT_EQ(gPressCmd, point) << "the regulator was commanded away from the wizard's point";
            EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], volts, 1e-6);
            EXPECT_TRUE(WizardRuns());
        }
        // Nor does the Test tab, whose readings the wizard works on, give way to another: the
        // refusal says what it refused.
        this->prompt_.ExpectMsgBox(
            "The tab was not changed: the Press Regulator Calibration window is open and controls the "
            "instrument",
            Vb::vbOK, Vb::vbExclamation, kNotChanged);
        QTabBar& tabs = *this->Main().SSTab1->tabBar();
        WindowInput::Click(tabs, tabs.tabRect(kTabSetup).center());
        WindowInput::Deliver(100);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "the tab was left without a word";
        EXPECT_EQ(this->Main().SSTab1->currentIndex(), int(kTabTest));
        EXPECT_TRUE(WizardRuns());
    }

    // A click held on the up-down's arrow, or a notch of the wheel over it, under the wizard: the
    // refusal is shown as the program shows it, a message box that takes the window system's input
    // while it is up (the pointer's button comes up meanwhile). The up-down never steps: the box
    // shows the pressure in force at once and after, the regulator keeps the wizard's point, and the
    // press is told once, however long the button was down. Once the wizard has ended, the next test
    // runs at the pressure in force.
    void CheckARefusedPressChangesNothing() {
        const RefusedPress& given = this->GetParam();
        const bool x = given.through == Through::XServer;
        if (x && !XInput::Available()) GTEST_SKIP() << "needs the X window system and xdotool";
        const std::unique_ptr<PostedCallsByTheEventLoop> underX =
            x ? std::make_unique<PostedCallsByTheEventLoop>() : nullptr;
        auto* upDown = qobject_cast<QSpinBox*>(this->Main().Widget(MainCtl::UpDnPress));
        ASSERT_NE(upDown, nullptr);
        const QPoint upArrow(upDown->width() / 2, upDown->height() / 4);
        // A pressure above the least, so that a notch down would change it.
        WindowInput::Click(*upDown, upArrow);
        WindowInput::Deliver();
        ASSERT_GT(upDown->value(), upDown->minimum());
        const QString inForce = this->Main().Logic().Text(MainCtl::ContactPress);
        const int inForceValue = upDown->value();
        const float commandInForce = gPressCmd;

        WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
        // Beside the main window, where the pointer finds the up-down.
        Wizard()->move(this->Main().frameGeometry().topRight() + QPoint(10, 0));
        GiveTheMainWindow();
        const float point = gPressCmd;
        const double volts = Sim::TheInstrument().Now().analogOut[1];

        ShownRefusals shown(prompt(), this->Main(), {kNotChanged});
        bool down = false;
        shown.whileUp = [&] {
            if (!std::exchange(down, false)) return;
            x ? XInput::Release(*upDown, upArrow) : WindowInput::Release(*upDown, upArrow);
            WindowInput::Deliver(100);
        };
        std::vector<QString> shownValues;
        this->prompt_.onPrompt = [&](const SeenPrompt&) { shownValues.push_back(upDown->text()); };
        this->prompt_.ExpectMsgBox(
            "The contact pressure was not changed: the Press Regulator Calibration window is open", Vb::vbOK,
            Vb::vbExclamation, kNotChanged);
        if (given.wheel) {
            x ? XInput::WheelDown(*upDown, upDown->rect().center())
              : WindowInput::WheelDown(*upDown, upDown->rect().center());
        } else {
            down = true;
            x ? XInput::Press(*upDown, upArrow) : WindowInput::Press(*upDown, upArrow);
        }
        // Longer than the up-down waits before it repeats a held arrow.
        WindowInput::Deliver(1500);
        if (std::exchange(down, false))
            x ? XInput::Release(*upDown, upArrow) : WindowInput::Release(*upDown, upArrow);
        WindowInput::Deliver(300);
        this->prompt_.onPrompt = nullptr;
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not refused visibly";
        EXPECT_EQ(shownValues, std::vector<QString>{QString::number(inForceValue)})
            << "told other than once, or over a value not in force";
        EXPECT_EQ(upDown->value(), inForceValue) << "the up-down kept a refused value";
        EXPECT_EQ(this->Main().Logic().Text(MainCtl::ContactPress), inForce)
            << "the box kept a refused value";
        EXPECT_EQ(gPressCmd, point) << "the regulator was commanded away from the wizard's point";
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], volts, 1e-6);
        ASSERT_TRUE(WizardRuns());

        // The wizard ended by its Abort, the next test runs at the pressure in force.
        WindowInput::Activate(*Wizard());
        WindowInput::Click(*Wizard()->btnAbort);
        WindowInput::Deliver();
        ASSERT_EQ(Wizard(), nullptr);
        ExpectStartToHeat();
        EXPECT_EQ(this->Main().Logic().Text(MainCtl::ContactPress), inForce);
        EXPECT_EQ(gPressCmd, commandInForce) << "the test did not run at " << inForce.toStdString();
    }

    // The wizard shows a close box, and the close box ends it as Abort does: the regulator at its
    // minimum, the instrument free again, and Start then starts the test.
    void CheckTheCloseBoxEndsTheWizardAsAbortDoes() {
        WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
        EXPECT_TRUE(Wizard()->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "no close box shown";
        WindowInput::CloseBox(*Wizard());
        WindowInput::Deliver();
        EXPECT_EQ(Wizard(), nullptr) << "the close box left the wizard open";
        EXPECT_EQ(gPressRegCalState, 0);
        EXPECT_EQ(gPressCmd, 3.0f) << "the regulator was not put back to its minimum";
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        ExpectStartToHeat();
    }

    // The close box in the second pass, after 0, 2 and 5 of its points: the report lists the points
    // checked with their deviations and each other one as not checked, and says where the
    // calibration was cut short.
    void CheckTheCloseBoxInTheSecondPassReportsWhatWasChecked() {
        for (const int checked : {0, 2, 5}) {
            SCOPED_TRACE(checked);
            GiveTheMainWindow();
            WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
            WindowInput::Deliver();
            ASSERT_TRUE(this->RunUntilDone([this] { return WizardRuns(); }, 5)) << "the wizard did not open";
            for (int entry = 0; entry < PressRegCalibration::kNumPoints + checked; ++entry) {
                this->RunUntilDone([] { return false; }, 12);
                ASSERT_NE(Wizard(), nullptr);
                WindowInput::Activate(*Wizard());
                Wizard()->txtEnteredPressure->setText(
                    Vb::Format(Sim::TheInstrument().Now().regulatorPsi, "0.0"));
                WindowInput::Click(*Wizard()->cmdBtnNext);
                WindowInput::Deliver();
            }
            ASSERT_EQ(gPressRegCalState, 0) << "the second pass";
            const PressRegCalibration::Data data = Wizard()->logic().data();
            WindowInput::CloseBox(*Wizard());
            WindowInput::Deliver();
            EXPECT_EQ(Wizard(), nullptr) << "the close box left the wizard open";
            QStringList lines;
            ASSERT_TRUE(TextFile::ReadLines(PressRegCalibration::ReportPath(), lines));
            ASSERT_EQ(lines.size(), RegulatorReport::kCutShortReportLines) << lines.join('\n').toStdString();
            EXPECT_EQ(lines.mid(RegulatorReport::kAfterCalibrationLine, 12).join('\n').toStdString(),
                      RegulatorReport::CutShortEnd(data, checked).join('\n').toStdString());
            EXPECT_TRUE(this->prompt_.AllAnswered());
        }
    }

  private:
    std::unique_ptr<RealRegulatorWizard> wizards_;
};

// ---- An owner window owns every output ---------------------------------------------------

// A window that owns the instrument while it is open: the regulator calibration's wizard, opened
// by Alt+F5 and over the main window; the gauge table and the chiller test utility, modal windows
// whose ownership alone is held here (the rule holds whatever reaches the main window meanwhile).
struct OwnerWindow {
    const char* name;
    const char* window;
    bool wizard;
};
inline void PrintTo(const OwnerWindow& o, std::ostream* os) { *os << o.name; }
inline std::string OwnerWindowName(const testing::TestParamInfo<OwnerWindow>& info) {
    return info.param.name;
}
inline const OwnerWindow kOwnerWindows[] = {
    {"PressRegulatorCalibration", "Press Regulator Calibration", true},
    {"GaugeNonlinearCalibration", "Gauge Nonlinear Calibration", false},
    {"ChillerTestUtility", "Chiller Test Utility", false},
};

// Every control of the main window that moves one of the instrument's outputs, given once by the
// operator: what its refusal names. A control its program does not show is not there to give.
struct OutputControl {
    const char* name;
    MainCtl control;
    const char* what;
    void (*give)(QWidget&);
};
inline void ClickIt(QWidget& w) { WindowInput::Click(w); }
inline void ClickUpArrow(QWidget& w) { WindowInput::Click(w, QPoint(w.width() / 2, w.height() / 4)); }
inline void ClickDownArrow(QWidget& w) { WindowInput::Click(w, QPoint(w.width() / 2, w.height() * 3 / 4)); }
inline void WheelOver(QWidget& w) { WindowInput::WheelDown(w, w.rect().center()); }
inline void UpKey(QWidget& w) {
    w.setFocus();
    WindowInput::Key(w, Qt::Key_Up);
}
// What the up-down's context menu's "Step up" does, a road that steps it without a press on it.
inline void StepUpByItsMenu(QWidget& w) { static_cast<QSpinBox&>(w).stepUp(); }
inline void ClickedAndLeft(QWidget& w) {
    WindowInput::Click(w);
    WindowInput::Key(w, Qt::Key_Tab);
}
inline const OutputControl kOutputControls[] = {
    {"TheUpDownsUpArrow", MainCtl::UpDnPress, "The contact pressure", &ClickUpArrow},
    {"TheUpDownsDownArrow", MainCtl::UpDnPress, "The contact pressure", &ClickDownArrow},
    {"AWheelNotchOverTheUpDown", MainCtl::UpDnPress, "The contact pressure", &WheelOver},
    {"TheUpKeyOnTheUpDown", MainCtl::UpDnPress, "The contact pressure", &UpKey},
    {"TheUpDownsMenuStepUp", MainCtl::UpDnPress, "The contact pressure", &StepUpByItsMenu},
    {"ThePressureBoxLeft", MainCtl::ContactPress, "The contact pressure", &ClickedAndLeft},
    {"Release", MainCtl::SonicClickReleaseBtn, "The contact pressure", &ClickIt},
    {"ChillerOn", MainCtl::SonicClickChillerOnBtn, "The chiller", &ClickIt},
    // The kinds of test give the pressure entry back or take it away, which releases the pressure.
    {"TheBaselineTestBox", MainCtl::BaseLineCheckBox, "The Baseline Test box", &ClickIt},
    {"TheSurfaceTestBox", MainCtl::SurfaceTestCheckBox, "The Surface Test box", &ClickIt},
    {"TheMacrosBox", MainCtl::SelectMacrosCheckBox, "The Macros box", &ClickIt},
};

template <class Road>
class OwnerTest : public RegulatorTest<Road, OwnerWindow> {
  protected:
    // Each control, given under the owner, is refused and told once, and moves nothing: the
    // regulator, the chiller and the test's choices stay, and the window shows what is in force.
    void CheckEveryOutputControlIsRefused() {
        const OwnerWindow& owner = this->GetParam();
        std::optional<modUtils::InstrumentOwner> held;
        if (owner.wizard) {
            WindowInput::Key(this->Main(), Qt::Key_F5, Qt::AltModifier);
            WindowInput::Deliver();
            ASSERT_TRUE(this->RunUntilDone([this] { return this->WizardRuns(); }, 5)) << "no wizard";
        } else {
            held.emplace(QString::fromLatin1(owner.window));
        }
        this->GiveTheMainWindow();
        // The chiller shown off, so that its button is there to press.
        this->Main().Logic().SetVisible(MainCtl::SonicClickChillerOnBtn, true);
        WindowInput::Deliver();
        frmMain& main = this->Main();
        for (const OutputControl& c : kOutputControls) {
            SCOPED_TRACE(c.name);
            QWidget* widget = main.Widget(c.control);
            ASSERT_NE(widget, nullptr);
            // The older program has no surface test.
            if (c.control == MainCtl::SurfaceTestCheckBox && !widget->isVisibleTo(&main)) continue;
            ASSERT_TRUE(widget->isVisibleTo(&main) && widget->isEnabled()) << "not there to give";
            const float command = gPressCmd;
            const double volts = Sim::TheInstrument().Now().analogOut[1];
            const short chiller = gChillerOnState;
            const QString box = main.Logic().Text(MainCtl::ContactPress);
            const int upDown = main.Logic().Value(MainCtl::UpDnPress);
            const int value = main.Logic().Value(c.control);
            const bool kinds[] = {gbBaseLineTest, gbSurfaceTest, gbMacroSelect};
            const auto messages = [this] {
                const auto& seen = this->prompt_.Seen();
                return std::count_if(seen.begin(), seen.end(),
                                     [](const SeenPrompt& p) { return p.kind == ExpectedPrompt::Message; });
            };
            const auto before = messages();
            this->prompt_.ExpectMsgBox(QString::fromLatin1(c.what) + " was not changed: the " + owner.window +
                                           " window is open and controls the instrument.",
                                       Vb::vbOK, Vb::vbExclamation, kNotChanged);
            c.give(*widget);
            WindowInput::Deliver();
            this->RunUntilDone([] { return false; }, 2);
            WindowInput::Deliver();
            EXPECT_TRUE(this->prompt_.AllAnswered()) << "not refused visibly";
            EXPECT_EQ(messages(), before + 1) << "told other than once";
            EXPECT_EQ(gPressCmd, command) << "the regulator was commanded";
            EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], volts, 1e-6);
            EXPECT_EQ(gChillerOnState, chiller) << "the chiller was switched";
            EXPECT_EQ(main.Logic().Text(MainCtl::ContactPress), box);
            EXPECT_EQ(main.Logic().Value(MainCtl::UpDnPress), upDown);
            EXPECT_EQ(main.Logic().Value(c.control), value) << "the control kept a refused value";
            EXPECT_EQ(gbBaseLineTest, kinds[0]);
            EXPECT_EQ(gbSurfaceTest, kinds[1]);
            EXPECT_EQ(gbMacroSelect, kinds[2]);
            if (owner.wizard) {
                EXPECT_TRUE(this->WizardRuns());
            }
            this->GiveTheMainWindow();
        }
    }
};

// ---- The ordered end takes no click ------------------------------------------------------

enum class Clicked { CalibrationTab, Start };
struct EndClick {
    const char* name;
    StopAnswer::EndAsked asked;
    Clicked clicked;
};
inline void PrintTo(const EndClick& c, std::ostream* os) { *os << c.name; }
inline std::string EndClickName(const testing::TestParamInfo<EndClick>& info) { return info.param.name; }
inline const EndClick kEndClicks[] = {
    {"CalibrationTabAfterASignal", StopAnswer::EndAsked::Signal, Clicked::CalibrationTab},
    {"StartAfterASignal", StopAnswer::EndAsked::Signal, Clicked::Start},
    {"CalibrationTabAfterTheCloseBoxsYes", StopAnswer::EndAsked::CloseBox, Clicked::CalibrationTab},
    {"StartAfterTheCloseBoxsYes", StopAnswer::EndAsked::CloseBox, Clicked::Start},
};

template <class Road>
class OrderedEndTest : public Road, public testing::WithParamInterface<EndClick> {
  protected:
    void CheckAClickInTheEndsWaitsActsOnNothing() {
        const EndClick& c = this->GetParam();
        this->RunUntilDone([] { return false; }, 3);
        QTabWidget& tabs = *this->Main().SSTab1;
        ASSERT_EQ(tabs.currentIndex(), kTabTest);
        int tabChanges = 0;
        QObject::connect(&tabs, &QTabWidget::currentChanged, &tabs, [&tabChanges] { ++tabChanges; });
        // The click given in the end's first wait, which lets the event loop in (a relay's step,
        // the chiller's reply); the heater watched from then on.
        bool given = false;
        bool heated = false;
        auto alive = std::make_shared<bool>(true);
        this->Clock().AddListener([&, alive](qint64) {
            if (!*alive || !EndBegun()) return;
            heated = heated || this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
            if (std::exchange(given, true)) return;
            if (c.clicked == Clicked::CalibrationTab)
                WindowInput::Click(*tabs.tabBar(), tabs.tabBar()->tabRect(kTabCalibration).center());
            else
                WindowInput::Click(*this->Main().Widget(MainCtl::SonicClickStartBtn));
            WindowInput::Deliver();
        });
        StopAnswer::AskForTheOrderedEnd(c.asked);
        *alive = false;
        ASSERT_TRUE(given) << "the end made no wait";
        WindowInput::Deliver();
        EXPECT_EQ(tabChanges, 0) << "the click changed the tab";
        EXPECT_FALSE(gbCalib) << "calibration mode entered in the end";
        EXPECT_FALSE(gbStartRequest) << "Start taken in the end";
        EXPECT_FALSE(heated) << "the power stage or the drive came on in the end";
        const QStringList log = this->TestLogLines();
        EXPECT_TRUE(log.filter("EnterInstCalib").isEmpty());
        EXPECT_TRUE(log.filter("Test Start Button Hit").isEmpty());
        EXPECT_TRUE(this->prompt_.AllAnswered());
    }
};

// ---- Input held through the tick whose heater step the watch ends ---------------------------

enum class Given { AltF12, Cal, AltF10 };
struct HeldInput {
    const char* name;
    HeaterSteps::Step step;
    Given given;
};
inline void PrintTo(const HeldInput& h, std::ostream* os) { *os << h.name; }
inline std::string HeldInputName(const testing::TestParamInfo<HeldInput>& info) { return info.param.name; }
inline const HeldInput kHeldInputs[] = {
    {"AltF12InTheVoltageStep", HeaterSteps::Step::Voltage, Given::AltF12},
    {"CalInTheVoltageStep", HeaterSteps::Step::Voltage, Given::Cal},
    {"AltF12InTheCurrentStep", HeaterSteps::Step::Current, Given::AltF12},
    {"CalInTheCurrentStep", HeaterSteps::Step::Current, Given::Cal},
    {"AltF10InTheVoltageStep", HeaterSteps::Step::Voltage, Given::AltF10},
};

// The Calibration tab's heater steps, pressed as the operator presses them.
template <class Road>
class HeaterStepRoad : public Road {
  protected:
    QWidget& CalButtonOf(HeaterSteps::Step step) {
        return *this->Main().Widget(CalButton(HeaterSteps::Button(step)));
    }
    // The step's CAL pressed on the window: its clean-faces prompt answered, the heater driven.
    void Press(HeaterSteps::Step step) {
        this->prompt_.ExpectForm("frmCalCleanTestFaces", true);
        WindowInput::Click(CalButtonOf(step));
        WindowInput::Deliver();
    }
    // The Calibration tab clicked and the step pressed as the operator does, heating.
    void HeatIn(HeaterSteps::Step step) {
        QTabBar& tabs = *this->Main().SSTab1->tabBar();
        WindowInput::Click(tabs, tabs.tabRect(kTabCalibration).center());
        WindowInput::Deliver();
        ASSERT_TRUE(gbCalib) << "calibration mode not entered";
        this->RunUntilDone([] { return false; }, 1);
        Press(step);
        ASSERT_TRUE(this->RunUntilDone(&Road::Heating, 5)) << "the step drives no heater";
        this->RunUntilDone([] { return false; }, 2);
        ASSERT_TRUE(this->Heating());
        ASSERT_TRUE(this->prompt_.AllAnswered());
    }
};

template <class Road>
class HeldThroughTheWatchTest : public HeaterStepRoad<Road>, public testing::WithParamInterface<HeldInput> {
  protected:
    void CheckItSwitchesNothingOnUntilTheOperatorActsAfterTheMessage() {
        const HeldInput& h = this->GetParam();
        this->HeatIn(h.step);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->CalButtonOf(h.step).isEnabled()) << "the step's CAL takes its levels' readings";

        // The tick held past the watch's limit; the operator gives the key or the click meanwhile,
        // on the window that shows the step running. From the look that made the heater safe on,
        // whatever switches the stage or the drive on is seen.
        std::vector<HeldTicks::Look> looks;
        bool heated = false;
        auto watching = std::make_shared<bool>(false);
        this->Clock().AddListener([this, &heated, watching](qint64) {
            if (*watching) heated = heated || this->StageOn() || std::fabs(this->HeaterDrive()) > 0.001;
        });
        this->HoldNextTick([this, &h, &looks, watching] {
            looks = HeldTicks::HoldFor(this->Clock(), 10);
            *watching = true;
            if (h.given == Given::Cal)
                WindowInput::Click(this->CalButtonOf(h.step));
            else
                WindowInput::Key(this->Main(), h.given == Given::AltF12 ? Qt::Key_F12 : Qt::Key_F10,
                                 Qt::AltModifier);
        });
        HeldTicks::ExpectTheMessage(this->prompt_);
        this->prompt_.ExpectMsgBox("switched off by an abort whose message waits for an answer", Vb::vbOK,
                                   Vb::vbExclamation, kNotStarted);
        this->RunUntilDone([&looks, this] { return !looks.empty() && this->prompt_.AllAnswered(); },
                           Road::kSecondsToTell + 2);
        ASSERT_FALSE(looks.empty()) << "the tick was not held";
        HeldTicks::ExpectSafeFromTheWatchsLimit(looks);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "the press was not refused visibly";
        HeldTicks::ExpectToldOnce(this->prompt_, 10, "The calibration step has been ended.");
        this->RunUntilDone([] { return false; }, 5);
        EXPECT_FALSE(heated) << "the held input switched the heater on";
        EXPECT_EQ(gCalibState, 10) << "a step started";
        EXPECT_TRUE(HeldTicks::Safe(HeldTicks::LookNow(this->Clock())));

        // The message answered, the operator presses the step again: it heats.
        *watching = false;
        this->Press(h.step);
        EXPECT_TRUE(this->RunUntilDone(&Road::Heating, Road::kSecondsToHeatAgain));
        EXPECT_TRUE(this->prompt_.AllAnswered());
    }
};

// ---- A key given in the tick that ends a step as it should --------------------------------

// The voltage step's reading taken by its CAL: the next tick reads the level, files the record and
// ends the step. Alt+F12, the readouts' key while the step runs, given during that tick, reaches
// the window after it, when the key would switch the idle calibration's power stage on: it is
// refused as given before the window showed the step's end, and told. Given once the window shows
// the end, it switches the stage on. The refusal shows over the window once it shows the end.
template <class Road>
class KeyInTheStepsLastTickTest : public HeaterStepRoad<Road> {
  protected:
    void CheckTheKeyIsRefusedAsGivenBeforeTheEndShowed() {
        this->HeatIn(HeaterSteps::Step::Voltage);
        if (this->HasFatalFailure()) return;
        auto* entry = qobject_cast<QLineEdit*>(this->Main().Widget(MeterEntry(0)));
        ASSERT_NE(entry, nullptr);
        entry->setText(QString::number(Sim::TheInstrument().Now().heaterVolts, 'f', 3));
        WindowInput::Click(this->CalButtonOf(HeaterSteps::Step::Voltage));
        WindowInput::Deliver();
        ASSERT_EQ(gCalibState, -1) << "the CAL did not ask for the level's reading";

        bool given = false;
        bool heatedAfterTheEnd = false;
        auto alive = std::make_shared<bool>(true);
        this->Clock().AddListener([this, &given, &heatedAfterTheEnd, alive](qint64) {
            if (!*alive) return;
            if (gCalDone[0]) heatedAfterTheEnd = heatedAfterTheEnd || this->StageOn();
            if (given || !TickMark::InTick()) return;
            given = true;
            WindowInput::Key(this->Main(), Qt::Key_F12, Qt::AltModifier);
        });
        this->prompt_.ExpectMsgBox("before the window showed the change", Vb::vbOK, Vb::vbExclamation,
                                   kNotStarted);
        // The refusal asks the operator to look at the window: it shows the step's end by then.
        std::optional<bool> calShownEnabled;
        this->prompt_.onPrompt = [this, &calShownEnabled](const SeenPrompt& p) {
            if (p.title == kNotStarted)
                calShownEnabled = this->CalButtonOf(HeaterSteps::Step::Voltage).isEnabled();
        };
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, Road::kSecondsToTell + 2);
        this->RunUntilDone([] { return false; }, 3);
        this->prompt_.onPrompt = nullptr;
        *alive = false;
        EXPECT_EQ(calShownEnabled, std::optional<bool>(false))
            << "the refusal showed over the step still running";
        ASSERT_TRUE(given) << "no tick ran";
        EXPECT_TRUE(gCalDone[0]) << "the step did not end with its reading";
        EXPECT_EQ(gCalibState, 10);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "the key was not refused visibly";
        EXPECT_FALSE(heatedAfterTheEnd) << "the key switched the power stage on";
        EXPECT_FALSE(this->StageOn());

        WindowInput::Key(this->Main(), Qt::Key_F12, Qt::AltModifier);
        WindowInput::Deliver();
        EXPECT_TRUE(this->StageOn()) << "the key given on the shown end did nothing";
    }
};

// ---- The Calibration tab clicked in the tick that starts a test ---------------------------

// Start clicked; the Calibration tab, still shown enabled, clicked during the tick that starts the
// test (the tabs are greyed once the click has reached the window): calibration mode is not
// entered, the Test tab stays, the operator is told, and the test runs on.
template <class Road>
class TabInTheStartsTickTest : public Road {
  protected:
    // byWheel: a notch of the wheel over the tab bar turns it to the Calibration tab instead.
    void CheckTheCalibrationTabIsRefused(bool byWheel = false) {
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        ExpectTheStartsQuestion(this->prompt_);
        QTabWidget& tabs = *this->Main().SSTab1;
        ASSERT_TRUE(tabs.isTabEnabled(kTabCalibration));
        WindowInput::Click(*this->Main().Widget(MainCtl::SonicClickStartBtn));
        WindowInput::Deliver();
        ASSERT_TRUE(gbStartRequest) << "Start was not taken";
        ASSERT_EQ(gTestState, -2);

        bool given = false;
        auto alive = std::make_shared<bool>(true);
        this->Clock().AddListener([&given, &tabs, alive, byWheel](qint64) {
            if (!*alive || given || !TickMark::InTick()) return;
            given = true;
            if (byWheel)
                WindowInput::WheelDown(*tabs.tabBar(), tabs.tabBar()->tabRect(kTabTest).center());
            else
                WindowInput::Click(*tabs.tabBar(), tabs.tabBar()->tabRect(kTabCalibration).center());
        });
        this->prompt_.ExpectMsgBox("before the window showed the change", Vb::vbOK, Vb::vbExclamation,
                                   kNotStarted);
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, Road::kSecondsToTell + 2);
        *alive = false;
        ASSERT_TRUE(given) << "no tick ran";
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "the click was not refused visibly";
        this->RunUntilDone([] { return false; }, 5);
        EXPECT_FALSE(gbCalib) << "calibration mode entered as the test started";
        EXPECT_EQ(tabs.currentIndex(), kTabTest);
        EXPECT_NE(gTestState, -2) << "the test did not run on";
        EXPECT_TRUE(this->TestLogLines().filter("EnterInstCalib").isEmpty());
    }
};

}  // namespace StartGate
