// The temperature wait window: shown and refreshed through the prompt port, one window
// whatever the number of refreshes; Abort hides it and ends the test on the next tick, also when
// given as the tick hides it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/globals.h"
#include "platform/tick_mark.h"
#include "sequencer/forms/frmResistWaitForTemp.h"
#include "tests/support/test_env.h"
#include "tests/support/window_grab.h"
#include "tests/support/window_input.h"
#include "ui/qt_prompt.h"

namespace {

frmResistWaitForTemp* OpenWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<frmResistWaitForTemp*>(w); form && form->isVisible()) return form;
    return nullptr;
}

TEST(ResistWaitForm, ShowsTheGatesTextsAndAbortEndsTheTest) {
    ReferenceLook look;
    const QVariantMap first{{"HeaterTempFld", "70.0"},
                            {"StageTempFld", "20.0"},
                            {"lblTargetTemp", QString::fromUtf8("(Core Target < 68°C)")},
                            {"Visible", true}};
    frmResistWaitForTemp::Run(nullptr, first);
    frmResistWaitForTemp* form = OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Waiting for Cooling or Heating");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form->HeaterTempFld->text(), "70.0");
    EXPECT_EQ(form->lblTargetTemp->text(), QString::fromUtf8("(Core Target < 68°C)"));
    EXPECT_TRUE(MatchesReference(*form, QStringLiteral(FIXTURES_DIR "/windows/frmResistWaitForTemp.png")));

    frmResistWaitForTemp::Run(nullptr, {{"HeaterTempFld", "69.5"}, {"Visible", true}});
    EXPECT_EQ(OpenWindow(), form) << "a refresh reuses the window";
    EXPECT_EQ(form->HeaterTempFld->text(), "69.5");
    EXPECT_EQ(form->StageTempFld->text(), "20.0");

    gCalibState = 10;
    gbTerminatePending = false;
    form->SonicClickAbortBtn->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(gbTerminatePending);

    frmResistWaitForTemp::Run(nullptr, first);
    frmResistWaitForTemp::Run(nullptr, {{"Visible", false}});
    EXPECT_EQ(OpenWindow(), nullptr);
    gbTerminatePending = false;
}

// Abort clicked while the tick that hides the window runs (the window system holding the click):
// the click means what the window showed, so it aborts, and only then is the window hidden.
TEST(ResistWaitForm, AbortClickedAsTheTickHidesTheWindowAborts) {
    RegisterResistWaitForTempForm();
    QtPrompt port;
    port.ShowModeless("frmResistWaitForTemp", {{"HeaterTempFld", "70.0"}, {"Visible", true}});
    frmResistWaitForTemp* form = OpenWindow();
    ASSERT_NE(form, nullptr);
    WindowInput::Activate(*form);
    WindowInput::Deliver();
    gCalibState = 10;
    gbTerminatePending = false;
    {
        const TickMark tick;
        WindowInput::Click(*form->SonicClickAbortBtn);
        port.ShowModeless("frmResistWaitForTemp", {{"Visible", false}});
        EXPECT_TRUE(form->isVisible()) << "hidden inside the tick";
    }
    RunPostedCalls();  // the event loop, once the tick has returned
    WindowInput::Deliver();
    EXPECT_TRUE(gbTerminatePending) << "the Abort given on the window the tick hid was lost";
    EXPECT_FALSE(form->isVisible());
    gbTerminatePending = false;
}

}  // namespace
