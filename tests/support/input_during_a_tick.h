#pragma once
// What the operator gives while a tick runs is held on the window system's queue (the tick's
// waits let in no user input) and reaches what it was given to once the tick has returned, before
// any window the tick kept opens over it, as both programs' window tests check it through their
// own main window. A pressure batch whose first step's save meets an error (the spreadsheet's
// name taken by a folder) keeps its message past the step change; a click on Stop or Alt+F12
// given during that tick acts first.
//
// The road class (a rig) provides: prompt_, Main() (the program's main window, shown and
// active), ChoosePressure(psi), UsePressureBatch() (chosen as the operator chooses it, then
// Start pressed), RunUntilDone(done, seconds) (lets the program run until done() holds
// between two ticks or the seconds have passed), the event loop's calls after each tick run, and
// TestLogLines().
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "core/data_services.h"
#include "core/main_window.h"
#include "sequencer/sequencer_globals.h"
#include "tests/support/end_of_test_windows.h"
#include "tests/support/window_input.h"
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

// A click given while the tick that ends a batch runs means what the main window showed then: Start
// was grey, Stop was there to press. The tick enables Start and takes Stop away only once the click
// has reached the window as it was: Start's click starts nothing, and Stop's, about a test that
// has ended, asks nothing.
struct Clicked {
    const char* name;
    MainCtl button;
};
inline void PrintTo(const Clicked& c, std::ostream* os) { *os << c.name; }
inline std::string ClickedName(const testing::TestParamInfo<Clicked>& info) { return info.param.name; }
inline const Clicked kClickedAsTheBatchEnds[] = {{"Start", MainCtl::SonicClickStartBtn},
                                                 {"Stop", MainCtl::SonicClickStopTestBtn}};

template <class Road>
class ClickAsTheTickEndsTheTestTest : public WatchingSaves<Road>,
                                      public testing::WithParamInterface<Clicked> {
  protected:
    void CheckItMeansWhatTheWindowShowedWhenGiven() {
        const Clicked& clicked = this->GetParam();
        this->StartPressureBatch();
        if (this->HasFatalFailure()) return;
        QWidget& button = *this->Main().Widget(clicked.button);
        const bool enabledWhileRunning = button.isEnabled();
        ASSERT_EQ(enabledWhileRunning, clicked.button == MainCtl::SonicClickStopTestBtn);

        // The operator clicks as the last step is saved, inside the tick that ends the batch.
        this->program_ = &testDataSvc();
        int saves = 0;
        std::optional<bool> enabledAsGiven;
        EndOfTest::WatchedSaves watched(*this->program_, [&] {
            if (++saves < 2) return;
            enabledAsGiven = button.isEnabled();
            WindowInput::Click(button);
        });
        SetTestDataServices(&watched);
        ASSERT_TRUE(this->RunUntilDone([] { return gTestState == -2; }, 5 * 3600)) << "the batch never ended";
        SetTestDataServices(std::exchange(this->program_, nullptr));
        WindowInput::Deliver();  // the event loop, once the tick has returned
        ASSERT_EQ(saves, 2);
        ASSERT_EQ(enabledAsGiven, enabledWhileRunning);
        const QStringList before = this->TestLogLines();

        this->RunUntilDone([] { return false; }, 30);
        EXPECT_EQ(gTestState, -2) << "a test started";
        EXPECT_FALSE(gbStopRequest);
        EXPECT_FALSE(gbTermDialogShown) << "a stop asked about a test that has ended";
        EXPECT_TRUE(this->Main().Widget(MainCtl::SonicClickStartBtn)->isEnabled()) << "the ready look";
        const QStringList after = this->TestLogLines().mid(before.size());
        EXPECT_FALSE(after.filter("Test Start Button Hit").size() > 0) << after.join('\n').toStdString();
    }
};

}  // namespace InputDuringATick
