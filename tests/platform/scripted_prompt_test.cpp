#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/test_env.h"

// The responder is what keeps every other test honest about the operator's view:
// a prompt nobody expected, or one that differs from what was expected, must fail.

TEST(ScriptedPrompt, AnswersTheExpectedPromptsInOrder) {
    ScriptedPrompt ui;
    ui.ExpectMsgBox("Chiller", Vb::vbNo, Vb::vbYesNo | Vb::vbQuestion, "Chiller Check")
        .ExpectInput("Serial", "1234")
        .ExpectForm("frmSysparamBackup", 2);
    EXPECT_EQ(MsgBox("Chiller not found. Retry?", Vb::vbYesNo | Vb::vbQuestion, "Chiller Check"), Vb::vbNo);
    EXPECT_EQ(prompt().InputBox("Serial number:", "Setup", ""), "1234");
    EXPECT_EQ(prompt().ShowForm("frmSysparamBackup", {}).toInt(), 2);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST(ScriptedPrompt, FailsOnAPromptNobodyExpected) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt ui;
            EXPECT_EQ(MsgBox("Surprise", Vb::vbOKCancel), Vb::vbCancel);  // the safe answer
        },
        "unexpected message box: \"Surprise\"");
}

TEST(ScriptedPrompt, FailsOnTheWrongTextStyleOrTitle) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt ui;
            ui.ExpectMsgBox("Heater");
            MsgBox("Chiller off");
        },
        "expected message box with \"Heater\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt ui;
            ui.ExpectMsgBox("Heater", Vb::vbOK, Vb::vbCritical, "Fault");
            MsgBox("Heater failure", Vb::vbExclamation, "Fault");
        },
        "style of");
}

TEST(ScriptedPrompt, FailsWhenAnExpectedPromptNeverCame) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedPrompt ui;
            ui.ExpectForm("frmCoolantError");
        },
        "never came: frmCoolantError");
}
