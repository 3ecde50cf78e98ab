#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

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

// Without a display nobody answers: the message goes to stderr under the title its box would
// show, the program's own for a box without one, never under an empty title.
TEST(HeadlessPrompt, TellsStderrUnderTheTitleTheBoxWouldShow) {
    struct Case {
        const char* program;
        const char* title;
        const char* line;
    };
    const Case cases[] = {
        {"Orvalis_MC", "Fault", "[Fault] Error in X\n"},
        {"Orvalis_MC", "", "[Orvalis_MC] Error in X\n"},
    };
    const QString program = QCoreApplication::applicationName();
    SetPromptPort(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QCoreApplication::setApplicationName(QString::fromLatin1(c.program));
        testing::internal::CaptureStderr();
        EXPECT_EQ(MsgBox("Error in X", Vb::vbOKOnly, QString::fromLatin1(c.title)), Vb::vbOK);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    QCoreApplication::setApplicationName(program);
}
