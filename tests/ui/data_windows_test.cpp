// The windows of the test data: what they show and what their buttons do.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/forms/frmSurfaceQualResults.h"
#include "platform/prompt.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

class DataWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        modDasCalls::InitializeDAS();  // the results switch the heater off on the simulated boards
        gbEnglishUnits = true;
    }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    SimulatedBoards boards_;
};

TEST_F(DataWindowTest, TheSurfaceDialogShowsTheGradeAndCancelUnticksTheBox) {
    gbBaseLineTest = false;
    gFinalR = 0.056f;
    {
        frmSurfaceQualResults results(true);
        EXPECT_EQ(results.windowTitle(), "Surface-Evaluation Results");
        EXPECT_EQ(results.lblGrade->text(), "Grade: B");
        EXPECT_FALSE(results.SonicClickCancel->isVisibleTo(&results));
        EXPECT_TRUE(results.gradeFrame->isVisibleTo(&results));
    }
    gbBaseLineTest = true;
    gbReTickBaseLine = true;
    frmSurfaceQualResults instructions(false);
    EXPECT_EQ(instructions.windowTitle(), "Baseline Test Instructions");
    EXPECT_EQ(instructions.SonicClickOKBtn->text(), "Start Baseline Test");
    EXPECT_FALSE(instructions.gradeFrame->isVisibleTo(&instructions));
    instructions.SonicClickCancel->click();
    EXPECT_FALSE(gbBaseLineTest);
    EXPECT_FALSE(gbReTickBaseLine);
    EXPECT_EQ(window_.Value(MainCtl::BaseLineCheckBox), 0);
}

}  // namespace
