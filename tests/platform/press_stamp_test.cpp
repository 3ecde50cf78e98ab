// A press is stamped with the program's state the windows showed when it was given; an abort's
// message holds every start back until it is answered. (Input held during a tick, through real
// windows: tests/ui/press_stamp_test.cpp.)
#include "platform/press_stamp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/support/test_env.h"

namespace {

using PressStamp::Seen;
using PressStamp::WhatTheInputSaw;

int gState = 0;  // the program's state a press acts on

class PressStamps : public testing::Test {
  protected:
    void SetUp() override {
        gState = 0;
        PressStamp::SetProgramState([] { return QByteArray::number(gState); });
    }
    void TearDown() override { PressStamp::SetProgramState(nullptr); }

    ScriptedPrompt prompt_;
};

TEST_F(PressStamps, APressGivenOutsideATickActsOnTheStateItSaw) {
    InputGiven(PressStamp::Input::Press, Qt::Key_F12);
    EXPECT_EQ(WhatTheInputSaw(), Seen::AsItIsNow);
    InputGiven(PressStamp::Input::Press, -Qt::LeftButton);
    InputGiven(PressStamp::Input::Release, -Qt::LeftButton);
    EXPECT_EQ(WhatTheInputSaw(), Seen::AsItIsNow);
    // The state moved by the press's own handler, outside a tick, is shown at once.
    gState = 2;
    InputGiven(PressStamp::Input::Press, Qt::Key_F12);
    EXPECT_EQ(WhatTheInputSaw(), Seen::AsItIsNow);
}

TEST_F(PressStamps, APressHeldWhileTheStateMovedIsNoLongerCurrent) {
    InputGiven(PressStamp::Input::Press, -Qt::LeftButton);
    gState = 3;  // a tick changed it; the button is still down
    InputGiven(PressStamp::Input::Release, -Qt::LeftButton);
    EXPECT_EQ(WhatTheInputSaw(), Seen::BeforeShown);
}

// A key held down repeats: each repeat is its first press again, stamped as that press was, however
// long the key is held; the second press of a double click, its first press released, is a press of
// its own.
TEST_F(PressStamps, ARepeatCarriesItsPresssStamp) {
    InputGiven(PressStamp::Input::Press, Qt::Key_F12);
    gState = 5;
    InputGiven(PressStamp::Input::Repeat, Qt::Key_F12);
    EXPECT_EQ(WhatTheInputSaw(), Seen::BeforeShown)
        << "a held key's repeat acts on a state its press never saw";
    InputGiven(PressStamp::Input::Release, Qt::Key_F12);
    InputGiven(PressStamp::Input::Press, -Qt::LeftButton);
    InputGiven(PressStamp::Input::Release, -Qt::LeftButton);
    gState = 6;
    InputGiven(PressStamp::Input::Repeat, -Qt::LeftButton);  // the double click's second press
    EXPECT_EQ(WhatTheInputSaw(), Seen::AsItIsNow);
}

// Once its window has taken it, a press is over: what runs later (a tick, a call of the program's
// own) acts for no press, whatever the press saw.
TEST_F(PressStamps, APressIsOverOnceItsWindowHasTakenIt) {
    InputGiven(PressStamp::Input::Press, -Qt::LeftButton);
    gState = 4;
    InputGiven(PressStamp::Input::Release, -Qt::LeftButton);
    ASSERT_EQ(WhatTheInputSaw(), Seen::BeforeShown);
    QCoreApplication::processEvents();
    EXPECT_EQ(WhatTheInputSaw(), Seen::NoInput);
}

// Input sent to a window by code, past the window system, is nobody's the stamp can vouch for, until
// the window has taken it; sent inside a stamped input's own handling (the shortcut its key fires),
// it is part of that input.
TEST_F(PressStamps, InputSentPastTheWindowSystemIsUnvouched) {
    PressStamp::SentPastTheWindowSystem();
    EXPECT_EQ(WhatTheInputSaw(), Seen::Unvouched);
    QCoreApplication::processEvents();
    EXPECT_EQ(WhatTheInputSaw(), Seen::NoInput);
    InputGiven(PressStamp::Input::Press, Qt::Key_F12);
    PressStamp::SentPastTheWindowSystem();
    EXPECT_EQ(WhatTheInputSaw(), Seen::AsItIsNow);
    QCoreApplication::processEvents();
}

TEST_F(PressStamps, AnAbortsMessageIsUnansweredFromItsKeepingToItsAnswer) {
    std::optional<bool> unansweredWhileShowing;
    prompt_.ExpectMsgBox("Heater Watch Abort text", Vb::vbOK);
    prompt_.onPrompt = [&](const SeenPrompt&) { unansweredWhileShowing = AbortMessageUnanswered(); };
    {
        const TickMark tick;
        AbortMsgBoxAfterTick("Heater Watch Abort text", Vb::vbExclamation, "Heater Watch Abort");
        EXPECT_TRUE(AbortMessageUnanswered());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(unansweredWhileShowing, true);
    EXPECT_FALSE(AbortMessageUnanswered());
}

}  // namespace
