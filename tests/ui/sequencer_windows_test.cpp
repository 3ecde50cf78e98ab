// The sequencer's windows: what they show, what their buttons do, and their pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <utility>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "sequencer/forms/frmCompressionWizard.h"
#include "sequencer/forms/frmConverterWindow.h"
#include "sequencer/forms/frmPressureRange.h"
#include "sequencer/forms/frmTsampEstimator.h"
#include "sequencer/sequencer_globals.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"

namespace {

// Builds a reference picture's path, e.g. "frmPressureRange" gives
// FIXTURES_DIR/windows/frmPressureRange.png.
QString Reference(const char* name) { return QStringLiteral(FIXTURES_DIR "/windows/") + name + ".png"; }

// Each test runs against tester model 9121, demo mode and English units, with its own temporary
// data root, fake main window, scripted prompt and reference look, all set up before the test body
// runs.
class SequencerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SysParams[kSp_TesterModel] = 9121.0;
        // Called after the model is stored so that the constants are those of model 9121.
        ModGlobals::SetModelConstants();
        gbDemoMode = true;  // no acquisition behind the windows
        gbEnglishUnits = true;
    }

    TempDataRoot root_;
    FakeMainWindow window_;
    ScriptedPrompt prompt_;
    ReferenceLook look_;
};

}  // namespace

TEST_F(SequencerWindowTest, CompressionWizardComputesThenBegins) {
    gThickness = 0.1f;
    gCompressionRatio = 20;
    frmCompressionWizard form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Thickness Compression-Ratio Wizard");
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form.CompressionRatio->text(), "20");
    EXPECT_EQ(form.GentleGaugedThickness->text(), ".1000");
    EXPECT_EQ(form.Label3->text(), "inch");
    EXPECT_FALSE(form.Label1->isVisible());
    // Down then up leaves the ratio at 20, so the thickness computed below is for the same ratio
    // the form opened with.
    form.UpDownCompRatioDown->click();
    EXPECT_EQ(form.CompressionRatio->text(), "19");
    form.UpDownCompRatioUp->click();

    // The button has two roles: the first click computes the thickness, shows the instruction and
    // renames itself "Begin Test"; the second click hides the form and leaves the test running.
    form.SonicClickComputeThicknessBtn->click();
    EXPECT_TRUE(form.Label1->isVisible());
    EXPECT_EQ(form.Label1->text(),
              "Set gauged sample-thickness to .0820 inch using the manual hand-wheel and 'Begin Test'.");
    EXPECT_EQ(form.SonicClickComputeThicknessBtn->text(), "Begin Test");
    EXPECT_TRUE(MatchesReference(form, Reference("frmCompressionWizard")));

    form.SonicClickComputeThicknessBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(gCompressionRatio, 20);
    EXPECT_FALSE(gbTerminatePending);
}

TEST_F(SequencerWindowTest, CompressionWizardCancelEndsTheTest) {
    gThickness = 0.05f;
    frmCompressionWizard form;
    form.show();
    // Cancel is pressed after computing, so it is tested from the form's second stage.
    form.SonicClickComputeThicknessBtn->click();
    form.SonicClickCancelSmlBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(gbTerminatePending);
}

TEST_F(SequencerWindowTest, TsampEstimatorFillsBothLines) {
    // The estimator's chiller range is read from the main window's set-point boxes when the form
    // is built.
    window_.SetText(MainCtl::SetPtMax, "60");
    window_.SetText(MainCtl::SetPtMin, "10");
    frmTsampEstimator form;
    EXPECT_EQ(form.windowTitle(), "Sample Temperature-Range Estimator");
    EXPECT_EQ(form.ChillerMax->text(), "60");
    EXPECT_EQ(form.ChillerMin->text(), "10");
    for (QLabel* unit : form.c) EXPECT_EQ(unit->text(), "°C");
    form.Rs->setText("0.5");
    // Rs of 0.5 fills all four boxes; with 0.005 only the 9200 line is filled, as the second run
    // shows.
    form.SonicClickRunBtn->click();
    for (QLineEdit* box : {form.TsMin9100, form.TsMax9100, form.TsMin9200, form.TsMax9200})
        EXPECT_FALSE(box->text().isEmpty());
    EXPECT_TRUE(MatchesReference(form, Reference("frmTsampEstimator")));

    form.Rs->setText("0.005");  // a change empties the results; only the second line runs
    for (QLineEdit* box : {form.TsMin9100, form.TsMax9100, form.TsMin9200, form.TsMax9200})
        EXPECT_TRUE(box->text().isEmpty());
    form.SonicClickRunBtn->click();
    EXPECT_TRUE(form.TsMax9100->text().isEmpty());
    EXPECT_FALSE(form.TsMax9200->text().isEmpty());
    // Running the estimator for both models leaves the stored tester model as the fixture set it.
    EXPECT_EQ(SysParamNum(kSp_TesterModel), 9121);
}

TEST_F(SequencerWindowTest, ConverterWindowShowsTheSummary) {
    gFinalRA = 1;
    gKThickness = 0.01f;
    gbShowConverter = true;
    QWidget owner;  // the window goes with its owner
    frmConverterWindow::Run(&owner, {{"Visible", true}});
    auto* form = owner.findChild<frmConverterWindow*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Data Summary and Conversions");
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->RA[0]->text(), "1.000");
    EXPECT_EQ(form->RA[1]->text(), "6.452");
    EXPECT_EQ(form->RA[4]->text(), "0.394");
    EXPECT_TRUE(MatchesReference(*form, Reference("frmConverterWindow")));

    // Exit only takes back the request; the window stays up until a Run with Visible false, as the
    // ready tick sends.
    form->SonicClickExitSmlBtn->click();
    EXPECT_FALSE(gbShowConverter);
    EXPECT_TRUE(form->isVisible()) << "the next ready tick hides it";
    // This Run stands for the next ready tick, which sees the request cleared and hides the
    // window.
    frmConverterWindow::Run(&owner, {{"Visible", false}});
    EXPECT_FALSE(form->isVisible());
}

// Escape and the desktop's close box close the summary at once and take the request back,
// so the ready tick does not bring it up again.
TEST_F(SequencerWindowTest, ConverterWindowClosesOnEscapeAndItsCloseBox) {
    gFinalRA = 1;
    gKThickness = 0.01f;
    // Escape is sent as a key press to the form, while the close box is the widget's own close().
    const std::pair<const char*, std::function<void(QWidget*)>> ways[] = {
        {"Escape",
         [](QWidget* w) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &escape);
         }},
        {"close box", [](QWidget* w) { w->close(); }},
    };
    // Each way gets a fresh owner and a fresh request flag, so a failure in one way cannot pass
    // for the other.
    for (const auto& [way, closeIt] : ways) {
        SCOPED_TRACE(way);
        gbShowConverter = true;
        QWidget owner;
        frmConverterWindow::Run(&owner, {{"Visible", true}});
        auto* form = owner.findChild<frmConverterWindow*>();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isVisible());
        closeIt(form);
        // The window must be hidden at once and the request cleared, unlike Exit, which waits for
        // the tick.
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(gbShowConverter);
    }
}

TEST_F(SequencerWindowTest, PressureRangeInstallsAnotherKit) {
    // Kit 1 starts out as the installed kit, so choosing kit 3 counts as a change.
    gPressKit = 1;
    SysParams[kSp_CylinderArea] = 1.75;
    frmPressureRange form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Contact Pressure Range Selection");
    EXPECT_TRUE(form.KitBtn[1]->isChecked());
    EXPECT_EQ(form.KitBtn[3]->text(), "Kit 3  (Contact Pressure 20 - 380 psi)");
    EXPECT_TRUE(MatchesReference(form, Reference("frmPressureRange")));

    form.KitBtn[3]->click();
    // The install alert is scripted before OK is clicked, because the click raises it while it
    // runs.
    prompt_.ExpectMsgBox("You must now install Pressure Range Kit 3", Vb::vbOK, Vb::vbOKOnly,
                         "Install Kit Alert");
    form.SonicClickOKBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(gPressKit, 3);
    // Installing kit 3 replaces the stored cylinder area of 1.75 with 7.069.
    EXPECT_FLOAT_EQ(float(SysParamNum(kSp_CylinderArea)), 7.069f);
    // OK sets gbUserAbort whether or not the kit changed, as the next test also checks.
    EXPECT_TRUE(gbUserAbort);
}

TEST_F(SequencerWindowTest, PressureRangeOkWithTheSameKitChangesNothing) {
    gPressKit = 1;
    SysParams[kSp_CylinderArea] = 1.75;
    // Metric units change the kit labels to kPa, as the first button's text shows.
    gbEnglishUnits = false;
    frmPressureRange form;
    form.show();
    EXPECT_EQ(form.KitBtn[0]->text(), "Kit 0  (Contact Press.  40 - 330 kPa)");
    // OK with kit 1 still chosen shows no alert, and the kit and cylinder area stay as they were.
    form.SonicClickOKBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(gPressKit, 1);
    EXPECT_FLOAT_EQ(float(SysParamNum(kSp_CylinderArea)), 1.75f);
    EXPECT_TRUE(gbUserAbort);
}
