// The main window's tool buttons on the real window: where the operator finds them,
// their looks through a test's life, and what a click on each opens.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QTabWidget>
#include <QUrl>
#include <functional>

#include "core/globals.h"
#include "core/help.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/daq/acquisition_timer.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/test_env.h"
#include "ui/frmMain.h"
#include "ui/main_window_logic.h"

namespace {

// The ready state on the Test tab of the program's own window, as start-up leaves it.
class ToolButtons : public ::testing::Test {
  protected:
    ToolButtons() {
        SetUpInstrumentParams();
        gbFullOperation = true;
        SysParams[kSp_ChillerDefaultTemp] = 18.0;
        gChillerSetPt = 18;  // the chiller at its set point: entering the tab asks nothing
        modDasCalls::InitializeDAS();
        SetMainWindowServices(&w());
        gTestState = -2;
        w().Form_Load();
        w().Frame().Form_Activate();
        w().SetWindowEnabled(true);
        w().EnterTest();
    }
    ~ToolButtons() override {
        SetMainWindowServices(nullptr);
        modHelp::SetUrlOpener(nullptr);
        TheAcquisitionTimer().SetEnabled(false);
        modDasCalls::ResetDasState();
    }

    MainWindowLogic& w() { return window.Logic(); }
    QAbstractButton* Button(MainCtl c) const { return qobject_cast<QAbstractButton*>(window.Widget(c)); }
    // The operator clicks the button, which must be there and enabled.
    void Click(MainCtl c) {
        QAbstractButton* button = Button(c);
        ASSERT_NE(button, nullptr) << qPrintable(CtlName(c));
        ASSERT_TRUE(button->isEnabled()) << qPrintable(CtlName(c)) << " is greyed";
        button->click();
    }

    TempDataRoot root;
    ScriptedPrompt prompt;
    SimulatedBoards boards;
    frmMain window;
};

TEST_F(ToolButtons, TheyAreOnTheTestTabAndTheConverterInTheTestData) {
    const struct {
        MainCtl button;
        const char* caption;
        const char* toolTip;
        const char* frame;  // the frame that holds it, empty: the tab itself
    } cases[] = {
        {MainCtl::SonicClickBrowseDataBtn, "Browse Data", "", ""},
        {MainCtl::SonicClickAboutBtn, "About", "", ""},
        {MainCtl::CmdBtnDocs, "", "Manuals, Documentation, and Utilities", ""},
        {MainCtl::btnCalc, "", "Units Conversion Calculator", "Test Data"},
    };
    QWidget* testTab = window.SSTab1->widget(kTabTest);
    ASSERT_NE(testTab, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(CtlName(c.button)));
        QAbstractButton* button = Button(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(testTab->isAncestorOf(button));
        EXPECT_TRUE(button->isVisibleTo(testTab));
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_EQ(button->toolTip(), c.toolTip);
        if (*c.caption == '\0') {
            EXPECT_FALSE(button->icon().isNull()) << "a picture button";
        }
        auto* frame = qobject_cast<QGroupBox*>(button->parentWidget());
        EXPECT_EQ(frame ? frame->title() : QString(), c.frame);
    }
}

// Browse Data, About and the Test tab's help go with Start, the manuals with Stop's
// opposite: all enabled when no test runs, all greyed while one runs or a repeating test
// waits for its next loop. The converter stays available.
TEST_F(ToolButtons, TheirLooksFollowTheTestsLife) {
    struct Case {
        const char* state;
        std::function<void()> reach;
        bool tools;
    };
    const Case cases[] = {
        {"ready", [] {}, true},
        {"test running",
         [this] {
             w().StartButtonEnable(-1, false);
             w().StopButtonEnable(true);
             gTestState = 3;
         },
         false},
        {"repeating test waiting for its next loop",
         [] {
             gLoopCount = 1;
             gTestState = -2;
             frmMainSvc().StopButtSetup();
         },
         false},
        {"test ended",
         [] {
             gLoopCount = 0;
             gTestState = -2;
             frmMainSvc().StopButtSetup();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.reach();
        for (MainCtl tool : {MainCtl::SonicClickBrowseDataBtn, MainCtl::SonicClickAboutBtn,
                             MainCtl::CmdBtnDocs, MainCtl::SonicClickTestTabHelpBtn}) {
            ASSERT_NE(Button(tool), nullptr);
            EXPECT_EQ(Button(tool)->isEnabled(), c.tools) << qPrintable(CtlName(tool));
        }
        EXPECT_TRUE(Button(MainCtl::btnCalc)->isEnabled());
    }
}

TEST_F(ToolButtons, TheManualsAndTheAboutBoxOpen) {
    prompt.ExpectForm("frmSystemDocumentation");
    Click(MainCtl::CmdBtnDocs);
    EXPECT_TRUE(prompt.AllAnswered());
    prompt.ExpectModeless("frmAbout");
    Click(MainCtl::SonicClickAboutBtn);
    EXPECT_TRUE(prompt.AllAnswered());
}

// Browse Data asks for a file in the data folder and opens the chosen one in its
// desktop program; a cancelled dialog opens nothing.
TEST_F(ToolButtons, BrowseDataOpensTheChosenFile) {
    QList<QUrl> opened;
    modHelp::SetUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const QString chosen = gsDataFolder + "Tests/Sample A_TIM.txt";
    prompt.ExpectForm("CommonDialog1", chosen).ExpectForm("CommonDialog1", QString());
    Click(MainCtl::SonicClickBrowseDataBtn);
    Click(MainCtl::SonicClickBrowseDataBtn);
    EXPECT_TRUE(prompt.AllAnswered());
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(chosen)});
    ASSERT_FALSE(prompt.Seen().empty());
    const QVariantMap args = prompt.Seen().front().args;
    EXPECT_EQ(args.value("InitDir").toString(), gsDataFolder);
    EXPECT_EQ(args.value("Filter").toString(),
              "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|PDF Files (*.pdf)|*.pdf|");
    EXPECT_EQ(args.value("FilterIndex").toInt(), 1);
}

// Where no program on the machine opens the chosen file, the operator is told which file
// it was, not left with a click that did nothing.
TEST_F(ToolButtons, BrowseDataSaysWhenNoProgramOpensTheFile) {
    modHelp::SetUrlOpener([](const QUrl&) { return false; });
    const QString chosen = gsDataFolder + "Tests/Sample A_TIM.txt";
    prompt.ExpectForm("CommonDialog1", chosen)
        .ExpectMsgBox("No program on this computer could open the file " + chosen, Vb::vbOK,
                      Vb::vbExclamation, "Browse Data");
    Click(MainCtl::SonicClickBrowseDataBtn);
    EXPECT_TRUE(prompt.AllAnswered());
}

// The converter's button asks the ready tick to show the converter, unless it shows.
TEST_F(ToolButtons, TheConverterButtonAsksForTheConverterOnlyWhenItIsHidden) {
    for (bool showing : {false, true}) {
        SCOPED_TRACE(showing ? "showing" : "hidden");
        gbConverterVisible = showing;
        gbShowConverter = false;
        Click(MainCtl::btnCalc);
        EXPECT_EQ(gbShowConverter, !showing);
    }
}

}  // namespace
