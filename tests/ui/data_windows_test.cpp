// The windows of the test data: what they show and what their buttons do.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/data_services.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/forms/data_forms.h"
#include "data/forms/frmMacroDataCompare.h"
#include "data/forms/frmSurfaceQualResults.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/prompt.h"
#include "sequencer/sequencer_globals.h"
#include "tests/instrument/das_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

// Each test starts with the instrument parameters set, the simulated boards initialised, English
// units, and data file Sample1 under a temporary root.
class DataWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetUpInstrumentParams();
        modDasCalls::InitializeDAS();  // the results switch the heater off on the simulated boards
        gbEnglishUnits = true;
        gsDataFileName = "Sample1";
        // The comparison report is written beside this path, which is why it is read back from the
        // root as Sample1_MacComp.txt.
        gsDataFilePath = root_.root() + "/Sample1_TIM.txt";
    }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    EndRecorder end_;
    SimulatedBoards boards_;
};

TEST_F(DataWindowTest, TheComparisonShowsTheChosenBatchStep) {
    // The forms are registered first so that FindForm can look the comparison window up by name.
    RegisterDataForms();
    gMacroParams[kMacroPressureBatch] = 1.0;
    const float parent[] = {0.3f, 0.25f, 0.2f};
    for (size_t s = 1; s <= 3; ++s) {
        gBatchResults[1][s][0] = parent[s - 1];
        // Steps 1 to 3 of batch 1 hold 0.3, 0.25 and 0.2 in column 0, and 1.1 times those values
        // in column 1.
        gBatchResults[1][s][1] = parent[s - 1] * 1.1f;
    }
    const char* batch[] = {"10", "20", "40", "0", "0", "0"};
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[size_t(kSp_Batch + i)] = QString(batch[i]);
    // The looked-up form is called with no parent and no arguments and hands back the shown widget
    // in a QVariant. qobject_cast yields null for any other type, hence the ASSERT.
    const QVariant shown = (*FindForm("frmMacroDataCompare"))(nullptr, {});
    auto* form = qobject_cast<frmMacroDataCompare*>(shown.value<QWidget*>());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Comparison of Macro Test Results");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form->isModal());
    // Three steps are offered, matching the three nonzero batch pressures.
    EXPECT_EQ(form->ComboBatchTestNum->count(), 3);
    EXPECT_EQ(form->RA[0]->text(), "0.300");
    EXPECT_EQ(form->RA[6]->text(), "10.0");
    EXPECT_EQ(form->BatPress->text(), "10");
    EXPECT_EQ(form->LabCompFile->text(), "Comparison saved to: Sample1_MacComp.txt");
    const QByteArray report = ReadBytes(root_.root() + "/Sample1_MacComp.txt");

    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a user's
    // choice would. Index 2 is step 3, giving 0.200 and a pressure of 40.
    form->ComboBatchTestNum->setCurrentIndex(2);
    emit form->ComboBatchTestNum->activated(2);
    EXPECT_EQ(form->RA[0]->text(), "0.200");
    EXPECT_EQ(form->BatPress->text(), "40");
    EXPECT_EQ(ReadBytes(root_.root() + "/Sample1_MacComp.txt"), report) << "choosing a step reports nothing";
    form->SonicClickExitBtn->click();
}

TEST_F(DataWindowTest, TheSurfaceDialogShowsTheGradeAndCancelUnticksTheBox) {
    gbBaseLineTest = false;
    gFinalR = 0.056f;
    {
        // true builds the results view. Cancel is hidden there and the grade frame shown.
        // isVisibleTo is used because the dialog itself is never shown. With gFinalR at 0.056 the
        // grade shown is B.
        frmSurfaceQualResults results(true);
        EXPECT_EQ(results.windowTitle(), "Surface-Evaluation Results");
        EXPECT_EQ(results.lblGrade->text(), "Grade: B");
        EXPECT_FALSE(results.SonicClickCancel->isVisibleTo(&results));
        EXPECT_TRUE(results.gradeFrame->isVisibleTo(&results));
        EXPECT_GT(QFontInfo(results.lblTitle->font()).pixelSize(),
                  QFontInfo(results.ConditionMsg->font()).pixelSize())
            << "the title stands out";
    }
    gbBaseLineTest = true;
    gbReTickBaseLine = true;
    // false builds the baseline instructions. Its Cancel clears both baseline flags and unticks
    // the main window's box.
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

namespace {

// The instructions stopped the acquisition when they opened: Escape and the close box act
// as Cancel, so the tick runs again and the declined test is not kept for the next Start.
TEST_F(DataWindowTest, EscapeAndTheCloseBoxOfTheInstructionsActAsCancel) {
    // The flags and the checkbox are set again at the start of each pass, and StopADReads at its
    // end means the next pass's StartADReads starts from a stopped acquisition.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        gbBaseLineTest = false;
        gbSurfaceTest = true;
        gbReTickSurface = true;
        window_.SetValue(MainCtl::SurfaceTestCheckBox, 1);
        modDasCalls::StartADReads();
        frmSurfaceQualResults instructions(false);
        ASSERT_FALSE(TheAcquisitionTimer().Enabled()) << "the instructions stop the acquisition";
        // The dialog is shown so that Escape or close has a visible window to act on. sendEvent
        // delivers the key at once, before the checks.
        instructions.show();
        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&instructions, &key);
        } else {
            instructions.close();
        }
        EXPECT_FALSE(instructions.isVisible());
        EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "the tick runs again";
        EXPECT_FALSE(gbSurfaceTest);
        EXPECT_FALSE(gbReTickSurface);
        EXPECT_EQ(window_.Value(MainCtl::SurfaceTestCheckBox), 0);
        modDasCalls::StopADReads();
    }
}

}  // namespace
