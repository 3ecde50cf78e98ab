#pragma once
// What the operator gives while a tick runs is held on the window system's queue (the tick's
// waits let in no user input) and reaches what it was given to once the tick has returned, before
// any window the tick kept opens over it, as both programs' window tests check it through their
// own main window. A pressure batch whose first step's save meets an error (the spreadsheet's
// name taken by a folder) keeps its message past the step change; a click on Stop or Alt+F12
// given during that tick acts first. What is given in the tick that ends a batch means what the
// window showed then, and the window's own changes come first; the close box's exit question
// outlives a test that finishes under it.
//
// The road class (a rig) provides: prompt_, Main() (the program's main window, shown and
// active), ChoosePressure(psi), UsePressureBatch() (chosen as the operator chooses it, then
// Start pressed), RunUntilDone(done, seconds) (lets the program run until done() holds
// between two ticks or the seconds have passed), the event loop's calls after each tick run, and
// TestLogLines().
#include <gtest/gtest.h>

#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "core/data_services.h"
#include "core/main_window.h"
#include "sequencer/sequencer_globals.h"
#include "tests/support/end_of_test_windows.h"
#include "tests/support/stop_dialog_window_cases.h"
#include "tests/support/window_input.h"
#include "ui/forms/frmTerminateTest.h"
#include "ui/frmMain.h"

namespace InputDuringATick {

struct Given {
    const char* name;
    std::function<void(frmMain&)> give;  // what the operator gives, on the window system's queue
    std::function<bool()> acted;         // it has reached what it was given to
};
inline void PrintTo(const Given& g, std::ostream* os) { *os << g.name; }
inline std::string GivenName(const testing::TestParamInfo<Given>& info) { return info.param.name; }

inline const Given kGiven[] = {
    {"StopClicked", [](frmMain& w) { WindowInput::Click(*w.Widget(MainCtl::SonicClickStopTestBtn)); },
     [] { return gbStopRequest; }},
    // The diagnostic readouts' key.
    {"AltF12Pressed", [](frmMain& w) { WindowInput::Key(w, Qt::Key_F12, Qt::AltModifier); },
     [] { return gbDiagDisplay; }},
};

// A road whose test data services a test may watch for a while (EndOfTest::WatchedSaves): the
// program's own are put back at the end whatever happened. The tests watch a pressure batch's saves.
template <class Road>
class WatchingSaves : public Road {
  protected:
    void TearDown() override {
        if (program_) SetTestDataServices(program_);
        Road::TearDown();
    }
    // A pressure batch at 30 psi then 50 psi, without its report, started.
    void StartPressureBatch() {
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->ChoosePressure(30);
        EndOfTest::UseBatch(0, "50");
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->prompt_.AllowModeless("frmTerminateTest");
        this->UsePressureBatch();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState != -2; }, 60)) << "the batch never started";
    }
    TestDataServices* program_ = nullptr;
};

template <class Road>
class KeptWindowTest : public WatchingSaves<Road>, public testing::WithParamInterface<Given> {
  protected:
    void CheckItReachesItsWidgetBeforeTheKeptWindowOpens() {
        const Given& given = this->GetParam();
        ASSERT_FALSE(given.acted());
        this->StartPressureBatch();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(gbPressBatch);
        ASSERT_TRUE(QDir().mkpath(gsDataFolder + gsDataFileName + ".xls"));

        // The operator gives it as the first step is saved, inside the tick that then changes
        // step.
        this->program_ = &testDataSvc();
        bool givenYet = false;
        EndOfTest::WatchedSaves watched(*this->program_, [this, &given, &givenYet] {
            if (!std::exchange(givenYet, true)) given.give(this->Main());
        });
        SetTestDataServices(&watched);
        std::optional<bool> actedAtTheKeptWindow;
        this->prompt_.ExpectMsgBox(EndOfTest::kSpreadsheet);
        this->prompt_.onPrompt = [&given, &actedAtTheKeptWindow](const SeenPrompt& p) {
            if (p.text.contains(EndOfTest::kSpreadsheet) && !actedAtTheKeptWindow)
                actedAtTheKeptWindow = given.acted();
        };
        this->RunUntilDone([&actedAtTheKeptWindow] { return actedAtTheKeptWindow.has_value(); }, 5 * 3600);
        SetTestDataServices(std::exchange(this->program_, nullptr));
        ASSERT_TRUE(givenYet) << "the first step was never saved";
        ASSERT_TRUE(actedAtTheKeptWindow) << "the kept window never showed";
        EXPECT_TRUE(*actedAtTheKeptWindow)
            << "the kept window opened before what the operator gave reached it";
    }
};

// What the operator gives while the tick that ends a batch runs means what the main window showed
// then: Start was grey, Stop was there to press, the other tabs were grey, the diagnostic readouts
// hidden. The tick changes the window (Start and the tabs enabled, Stop taken away, the readouts
// hidden again as the batch box is cleared) only once what was given has reached the window as it
// was, and makes its changes before those of what was given: Start's click starts nothing, Stop's,
// about a test that has ended, asks nothing, a greyed tab's click leaves the Test tab, and the
// readouts' key shows them. The window is then ready for the next test: Start, and the test-type
// list to choose from.
struct AsTheBatchEnds {
    const char* name;
    std::function<void(frmMain&)> give;   // on the window system's queue, inside the tick
    std::function<bool(frmMain&)> shown;  // what the window showed of it as it was given
    std::function<void(frmMain&)> check;  // once the tick has returned
};
inline void PrintTo(const AsTheBatchEnds& g, std::ostream* os) { *os << g.name; }
inline std::string AsTheBatchEndsName(const testing::TestParamInfo<AsTheBatchEnds>& info) {
    return info.param.name;
}
inline QWidget& Control(frmMain& w, MainCtl c) { return *w.Widget(c); }
inline void ClickTab(frmMain& w, int tab) {
    QTabBar& tabs = *w.SSTab1->tabBar();
    WindowInput::Click(tabs, tabs.tabRect(tab).center());
}
// Two of the diagnostic readouts (Alt+F12).
inline bool ReadoutsShown(frmMain& w) {
    return !Control(w, MainCtl::txtTslope).isHidden() && !Control(w, MainCtl::Press).isHidden();
}
inline const AsTheBatchEnds kGivenAsTheBatchEnds[] = {
    {"StartClicked", [](frmMain& w) { WindowInput::Click(Control(w, MainCtl::SonicClickStartBtn)); },
     [](frmMain& w) { return !Control(w, MainCtl::SonicClickStartBtn).isEnabled(); },
     [](frmMain&) {}},  // nothing started: checked for every case
    {"StopClicked", [](frmMain& w) { WindowInput::Click(Control(w, MainCtl::SonicClickStopTestBtn)); },
     [](frmMain& w) { return Control(w, MainCtl::SonicClickStopTestBtn).isEnabled(); },
     [](frmMain&) {}},  // nothing asked: checked for every case
    {"GreyedTabClicked", [](frmMain& w) { ClickTab(w, kTabSetup); },
     [](frmMain& w) { return !w.SSTab1->isTabEnabled(kTabSetup); },
     [](frmMain& w) {
         EXPECT_EQ(w.SSTab1->currentIndex(), kTabTest) << "the greyed tab's click changed the tab";
     }},
    {"AltF12Pressed", [](frmMain& w) { WindowInput::Key(w, Qt::Key_F12, Qt::AltModifier); },
     [](frmMain& w) { return !ReadoutsShown(w); },
     [](frmMain& w) {
         EXPECT_TRUE(gbDiagDisplay);
         EXPECT_TRUE(ReadoutsShown(w)) << "the key's readouts hidden by the change the tick asked before it";
     }},
};

template <class Road>
class AsTheTickEndsTheTestTest : public WatchingSaves<Road>,
                                 public testing::WithParamInterface<AsTheBatchEnds> {
  protected:
    void CheckItMeansWhatTheWindowShowedWhenGiven() {
        const AsTheBatchEnds& given = this->GetParam();
        this->StartPressureBatch();
        if (this->HasFatalFailure()) return;
        frmMain& main = this->Main();
        QWidget& start = Control(main, MainCtl::SonicClickStartBtn);
        ASSERT_FALSE(start.isEnabled());
        ASSERT_TRUE(Control(main, MainCtl::SonicClickStopTestBtn).isEnabled());
        ASSERT_FALSE(main.SSTab1->isTabEnabled(kTabSetup));

        // The operator gives it as the last step is saved, inside the tick that ends the batch.
        this->program_ = &testDataSvc();
        int saves = 0;
        std::optional<bool> shownAsGiven;
        EndOfTest::WatchedSaves watched(*this->program_, [&] {
            if (++saves < 2) return;
            shownAsGiven = given.shown(main);
            given.give(main);
        });
        SetTestDataServices(&watched);
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == -2; }, 5 * 3600)) << "the batch never ended";
        SetTestDataServices(std::exchange(this->program_, nullptr));
        WindowInput::Deliver();  // the event loop, once the tick has returned
        ASSERT_EQ(saves, 2) << "the batch did not run its two steps";
        ASSERT_EQ(shownAsGiven, true) << "the window had changed before the tick returned";
        const QStringList before = this->TestLogLines();

        this->RunUntilDone([] { return false; }, 30);
        EXPECT_EQ(gTestState, -2) << "a test started";
        EXPECT_FALSE(gbStopRequest);
        EXPECT_FALSE(gbTermDialogShown) << "a stop asked about a test that has ended";
        const QStringList after = this->TestLogLines().mid(before.size());
        EXPECT_FALSE(after.filter("Test Start Button Hit").size() > 0) << after.join('\n').toStdString();
        given.check(main);
        // Ready for the next test.
        EXPECT_TRUE(start.isEnabled()) << "the ready look";
        EXPECT_TRUE(Control(main, MainCtl::ComboTestType).isEnabled()) << "the test-type list greyed";
    }
};

// The close box's exit question, asked while a test runs, is the operator's to answer: the test
// finishing under it (the tick telling the termination dialog that nothing is left to stop) leaves
// it open, asking what it asked. No leaves the program as it was: the main window ready for the
// next test (Start, and the test-type list to choose from), its close box asking again, and Stop
// asking about the next test.
template <class Road>
class ExitQuestionTest : public Road {
  protected:
    void SetUp() override {
        Road::SetUp();
        if (this->HasFatalFailure()) return;
        RegisterTerminateTestForm();
        dialogs_ = std::make_unique<StopAnswer::RealStopDialog>(this->prompt_);
    }
    void TearDown() override {
        dialogs_.reset();
        Road::TearDown();
    }

    // A single test without its report, Start clicked; it runs to its convergence.
    void StartASingleTest() {
        SysParams[kSp_PDFdataWrite] = 0.0;
        this->prompt_.AllowModeless("frmResistWaitForTemp");
        this->prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
        WindowInput::Click(Control(this->Main(), MainCtl::SonicClickStartBtn));
        WindowInput::Deliver();
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == 3; }, 4 * 3600)) << "the test never ran";
    }
    frmTerminateTest* Showing() const {
        return dialogs_->dialog && dialogs_->dialog->isVisible() ? dialogs_->dialog.data() : nullptr;
    }
    // The close box clicked; the exit question shows.
    void AskToExit() {
        WindowInput::CloseBox(this->Main());
        WindowInput::Deliver();
        ASSERT_NE(Showing(), nullptr) << "the close box asked nothing";
        ASSERT_EQ(Showing()->windowTitle(), "Application-Exit Request");
    }
    void AnswerNo() {
        frmTerminateTest& dialog = *Showing();
        WindowInput::Activate(dialog);
        WindowInput::Click(*dialog.SonicClickNoBtn);
        WindowInput::Deliver();
    }

    void CheckATestFinishingLeavesItOpenAndItIsAnswered() {
        StartASingleTest();
        if (this->HasFatalFailure()) return;
        AskToExit();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == -2; }, 4 * 3600))
            << "the test never finished";
        this->RunUntilDone([] { return false; }, 5);
        ASSERT_NE(Showing(), nullptr) << "the test's end closed the exit question unanswered";
        EXPECT_EQ(Showing()->windowTitle(), "Application-Exit Request");
        EXPECT_EQ(Showing()->LabelQuery->text(), "Do you want to exit Orvalis?");

        AnswerNo();
        EXPECT_EQ(Showing(), nullptr);
        this->RunUntilDone([] { return false; }, 5);
        EXPECT_EQ(gTestState, -2);
        EXPECT_TRUE(Control(this->Main(), MainCtl::SonicClickStartBtn).isEnabled()) << "the ready look";
        EXPECT_TRUE(Control(this->Main(), MainCtl::ComboTestType).isEnabled()) << "the test-type list greyed";
        {
            SCOPED_TRACE("the close box again");
            AskToExit();
            if (this->HasFatalFailure()) return;
            AnswerNo();
        }
        SCOPED_TRACE("Stop on the next test");
        StartASingleTest();
        if (this->HasFatalFailure()) return;
        const int shows = dialogs_->shows;
        WindowInput::Click(Control(this->Main(), MainCtl::SonicClickStopTestBtn));
        WindowInput::Deliver();
        this->RunUntilDone([] { return false; }, 2);
        EXPECT_EQ(dialogs_->shows, shows + 1) << "Stop asked nothing";
        ASSERT_NE(Showing(), nullptr);
        EXPECT_EQ(Showing()->windowTitle(), "Test-Termination Request");
        AnswerNo();
    }

    std::unique_ptr<StopAnswer::RealStopDialog> dialogs_;
};

}  // namespace InputDuringATick
