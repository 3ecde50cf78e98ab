// A window that tells of something while the test goes on never waits inside a tick: kept, it
// shows from the event loop once the tick has returned, so the next ticks run while it waits;
// asked for outside a tick with none kept before it, it shows at once. One already kept or
// showing is not asked again, and kept ones show one at a time, in the order they came.
#include "platform/windows_after_tick.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/tick_mark.h"
#include "tests/support/test_env.h"

namespace {

bool gHeatedTick = false;

class WindowsAfterTick : public testing::Test {
  protected:
    void SetUp() override {
        gHeatedTick = false;
        SetHeaterDrivenInTick([] { return gHeatedTick && TickMark::InTick(); });
    }
    void TearDown() override { SetHeaterDrivenInTick(nullptr); }

    // A tick that drives the heater asks for the window, then returns.
    static void HeatedTickAsks(const std::function<void()>& ask) {
        gHeatedTick = true;
        TickAsks(ask);
        gHeatedTick = false;
    }
    // A tick with the heater safe asks for it.
    static void TickAsks(const std::function<void()>& ask) {
        const TickMark tick;
        ask();
    }
    static void Tell(const QString& text) { MsgBoxAfterTick(text, Vb::vbExclamation, "Title"); }

    ScriptedPrompt prompt_;
};

TEST_F(WindowsAfterTick, AskedInAHeatedTickShowsFromTheEventLoopOnceTheTickHasReturned) {
    HeatedTickAsks([] {
        Tell("Error in SaveBLCheck: disk full");
        ShowFormAfterTick("frmChillerSetPt", {{"SetPt", 25}});
    });
    EXPECT_TRUE(prompt_.Seen().empty()) << "shown inside the tick";
    EXPECT_EQ(WindowsKeptFromTicks(), 2);

    prompt_.ExpectMsgBox("Error in SaveBLCheck: disk full", Vb::vbOK, Vb::vbExclamation, "Title");
    prompt_.ExpectForm("frmChillerSetPt");
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
    ASSERT_EQ(prompt_.Seen().size(), 2u);
    EXPECT_FALSE(prompt_.Seen()[0].heldHeatedTick);
    EXPECT_EQ(prompt_.Seen()[1].args.value("SetPt").toInt(), 25);
    EXPECT_EQ(WindowsKeptFromTicks(), 0);
}

TEST_F(WindowsAfterTick, AskedInATickWithTheHeaterSafeWaitsForItsReturnToo) {
    TickAsks([this] {
        Tell("Data-to-file Save was Unsuccessful at Test Completion.");
        QCoreApplication::processEvents();  // a wait of the tick that lets events in
        EXPECT_TRUE(prompt_.Seen().empty()) << "shown inside the tick";
    });
    prompt_.ExpectMsgBox("Data-to-file Save was Unsuccessful");
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(WindowsAfterTick, AskedOutsideATickShowsAtOnce) {
    prompt_.ExpectMsgBox("No response from the Chiller!");
    Tell("No response from the Chiller!");
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(WindowsKeptFromTicks(), 0);
}

// The next ticks run while the first window waits, the event loop of its own running what is
// posted: what they keep shows after it, not over it, once each.
TEST_F(WindowsAfterTick, TicksUnderAWaitingWindowKeepNoCopyOfItAndTheirOwnShowAfterIt) {
    HeatedTickAsks([] { Tell("spreadsheet error"); });
    int ticksWhileWaiting = 0;
    prompt_.whileWaiting = [this, &ticksWhileWaiting](const SeenPrompt& p) {
        if (p.text != "spreadsheet error") return;
        for (int tick = 0; tick < 3; ++tick) {
            HeatedTickAsks([] {
                Tell("spreadsheet error");
                Tell("Error in SaveBLCheck: disk full");
            });
            QCoreApplication::processEvents();
            ++ticksWhileWaiting;
        }
        EXPECT_EQ(prompt_.Seen().size(), 1u) << "a kept window opened over the one waiting";
        EXPECT_EQ(WindowsKeptFromTicks(), 1);
    };
    prompt_.ExpectMsgBox("spreadsheet error");
    prompt_.ExpectMsgBox("Error in SaveBLCheck");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticksWhileWaiting, 3);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), 2u);
}

// The event loop may run inside a tick that lets events in: the windows wait for that tick's
// return.
TEST_F(WindowsAfterTick, AShowingThatMeetsAnotherTickWaitsForItsReturn) {
    HeatedTickAsks([] { Tell("spreadsheet error"); });
    TickAsks([this] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompt_.Seen().empty());
    });
    prompt_.ExpectMsgBox("spreadsheet error");
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// Asked outside a tick while others still wait to be shown: behind them.
TEST_F(WindowsAfterTick, WindowsShowInTheOrderTheyCame) {
    HeatedTickAsks([] { Tell("first"); });
    Tell("second");
    EXPECT_TRUE(prompt_.Seen().empty());
    prompt_.ExpectMsgBox("first");
    prompt_.ExpectMsgBox("second");
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// While a series that goes on heating saves, a message that asks nothing is kept whether or not
// the heater is driven, and the save goes on at once, answered OK; a question is still asked and
// answered. What was kept shows from the event loop once the save is over, the port being again
// the one that was there before.
TEST_F(WindowsAfterTick, MessagesKeptWhileASeriesSavesShowOnceTheSaveIsOver) {
    HeatedTickAsks([] { Tell("Error in SaveBLCheck: disk full"); });  // its showing is posted
    prompt_.ExpectMsgBox("Go on?", Vb::vbNo, Vb::vbYesNo, "Question");
    {
        const MessagesAfterTick later;
        EXPECT_EQ(MsgBox("Spreadsheet not written", Vb::vbOKOnly | Vb::vbCritical, "File"), Vb::vbOK);
        EXPECT_EQ(MsgBox("Go on?", Vb::vbYesNo, "Question"), Vb::vbNo);
        QCoreApplication::processEvents();  // a save that lets events in shows nothing yet
        Tell("Data-to-file Save was Unsuccessful");
    }
    EXPECT_EQ(&prompt(), &prompt_);
    EXPECT_EQ(WindowsKeptFromTicks(), 3);
    prompt_.ExpectMsgBox("Error in SaveBLCheck: disk full");
    prompt_.ExpectMsgBox("Spreadsheet not written", Vb::vbOK, Vb::vbOKOnly | Vb::vbCritical, "File");
    prompt_.ExpectMsgBox("Data-to-file Save was Unsuccessful");
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt_.AllAnswered());
}

// A port installed while the save runs stays once it is over (the program ending on a signal
// installs its own).
TEST_F(WindowsAfterTick, APortInstalledWhileMessagesAreKeptStays) {
    ScriptedPrompt* installed = nullptr;
    {
        const MessagesAfterTick later;
        installed = new ScriptedPrompt;
    }
    EXPECT_EQ(&prompt(), installed);
    delete installed;
    SetPromptPort(&prompt_);
}

// What a series meets as it moves to its next step is held back the same way (the general message
// form too): taken, it shows only in the window that tells the series' end; a question is still
// asked, and any other form is kept in its turn. What was not taken shows once the scope is over,
// as it was asked and in the order asked, among the windows kept meanwhile.
TEST_F(WindowsAfterTick, WhatASeriesMeetsAtItsStepChangeIsHeldBackAndMayBeTaken) {
    struct Ask {
        const char* name;
        bool taken;
    };
    for (const Ask& c : {Ask{"Taken", true}, Ask{"NotTaken", false}}) {
        SCOPED_TRACE(c.name);
        prompt_.ExpectMsgBox("Go on?", Vb::vbYes, Vb::vbYesNo, "Question");
        QStringList taken;
        {
            MessagesAfterTick met;
            TickAsks([&] {
                EXPECT_EQ(MsgBox("Error from cbDBitOut, SetDoutLine", Vb::vbOKOnly, ""), Vb::vbOK);
                ShowFormAfterTick("frmChillerSetPt", {{"SetPt", 25}});
                EXPECT_EQ(MsgBox("Go on?", Vb::vbYesNo, "Question"), Vb::vbYes);
                Tell("No response from the Chiller!");
                ShowFormAfterTick("frmGeneralMessage",
                                  {{"message", "Testing cannot proceed."}, {"title", "T"}});
            });
            QCoreApplication::processEvents();  // a wait of the step change shows nothing
            if (c.taken) taken = met.Take();
        }
        EXPECT_EQ(&prompt(), &prompt_);
        if (c.taken) {
            EXPECT_EQ(taken, QStringList({"Error from cbDBitOut, SetDoutLine",
                                          "No response from the Chiller!", "Testing cannot proceed."}));
        } else {
            prompt_.ExpectMsgBox("Error from cbDBitOut, SetDoutLine", Vb::vbOK, Vb::vbOKOnly, "");
        }
        prompt_.ExpectForm("frmChillerSetPt");
        if (!c.taken) {
            prompt_.ExpectMsgBox("No response from the Chiller!");
            prompt_.ExpectForm("frmGeneralMessage");
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(WindowsKeptFromTicks(), 0);
    }
}

}  // namespace
