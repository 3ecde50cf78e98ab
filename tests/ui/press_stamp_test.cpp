// Input held during a tick is delivered once the tick has returned, before the tick's changes are
// shown: a press delivered then saw the program's state of before the tick. A button pressed then
// and released later holds the tick's changes back until its release (for two ticks at most), so
// the release acts on the window as it was pressed. Real window-system input on a real window.
#include "platform/press_stamp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "sequencer/start_gate.h"
#include "tests/support/click_sent_by_code.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"

namespace {

int gState = 0;  // the program's state a press acts on

struct Seen {
    bool givenBefore = false;
    QStringList shown;  // the tick's changes made when the input reached its handler
};

class HeldPresses : public testing::Test {
  protected:
    void SetUp() override {
        gState = 0;
        PressStamp::SetProgramState([] { return QByteArray::number(gState); });
        auto* layout = new QVBoxLayout(&window_);
        button_ = new QPushButton(QStringLiteral("Go"), &window_);
        box_ = new QLineEdit(&window_);
        layout->addWidget(button_);
        layout->addWidget(box_);
        QObject::connect(button_, &QPushButton::clicked, [this] { clicked_ = Now(); });
        box_->installEventFilter(&keys_);
        window_.show();
        box_->setFocus();
        WindowInput::Activate(window_);
        WindowInput::Deliver();
    }
    void TearDown() override { PressStamp::SetProgramState(nullptr); }

    Seen Now() const { return {PressStamp::WhatTheInputSaw() == PressStamp::Seen::BeforeShown, shown_}; }

    // A tick moves the state and changes the window; `given` is what the operator gives meanwhile
    // (on the window system's queue, as a real operator's input waits there).
    void TickMovesTheStateWhile(const std::function<void()>& given) {
        const TickMark tick;
        gState = 1;
        ChangeShownWindow([this] { shown_ << "state 1"; });
        given();
    }

    struct KeyWatch : QObject {
        std::function<void()> onKey;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress && onKey) onKey();
            return false;
        }
    } keys_;

    QWidget window_;
    QPushButton* button_ = nullptr;
    QLineEdit* box_ = nullptr;
    QStringList shown_;
    std::optional<Seen> clicked_;
    ScriptedPrompt prompt_;
};

TEST_F(HeldPresses, AKeyHeldThroughATickThatMovedTheStateWasGivenBeforeItWasShown) {
    std::optional<Seen> key;
    keys_.onKey = [this, &key] { key = Now(); };
    TickMovesTheStateWhile([this] { WindowInput::Key(*box_, Qt::Key_F12, Qt::AltModifier); });
    WindowInput::Deliver();
    ASSERT_TRUE(key) << "the held key never reached its window";
    EXPECT_TRUE(key->givenBefore);
    EXPECT_TRUE(key->shown.isEmpty()) << "the tick's change was shown before the held key was delivered";
    EXPECT_EQ(shown_, QStringList{"state 1"});

    key.reset();
    WindowInput::Key(*box_, Qt::Key_F12, Qt::AltModifier);
    WindowInput::Deliver();
    ASSERT_TRUE(key);
    EXPECT_FALSE(key->givenBefore) << "given on the window that shows the new state";
}

// A key held down while a tick moves the state goes on repeating once the window shows the new
// state: each repeat is its first press again, given before the state was shown.
TEST_F(HeldPresses, AKeyHeldDownThroughATickRepeatsAsItsFirstPress) {
    std::vector<bool> givenBefore;
    keys_.onKey = [this, &givenBefore] { givenBefore.push_back(Now().givenBefore); };
    WindowInput::KeyDown(*box_, Qt::Key_F12);
    WindowInput::Deliver();
    TickMovesTheStateWhile([] {});
    WindowInput::Deliver();
    ASSERT_EQ(shown_, QStringList{"state 1"});
    WindowInput::KeyRepeat(*box_, Qt::Key_F12);
    WindowInput::Deliver();
    WindowInput::KeyUp(*box_, Qt::Key_F12);
    WindowInput::Deliver();
    EXPECT_EQ(givenBefore, (std::vector<bool>{false, true})) << "the press, then its repeat";
}

TEST_F(HeldPresses, AClickHeldThroughATickThatMovedNothingItActsOnIsCurrent) {
    {
        const TickMark tick;
        ChangeShownWindow([this] { shown_ << "a reading"; });
        WindowInput::Click(*button_);
    }
    WindowInput::Deliver();
    ASSERT_TRUE(clicked_);
    EXPECT_FALSE(clicked_->givenBefore);
}

TEST_F(HeldPresses, AButtonPressedInATickAndReleasedAfterItActsOnTheWindowAsItWasPressed) {
    TickMovesTheStateWhile([this] { WindowInput::Press(*button_); });
    WindowInput::Deliver();
    EXPECT_TRUE(shown_.isEmpty()) << "the tick's change was made under the held button";

    WindowInput::Release(*button_);
    WindowInput::Deliver();
    QCoreApplication::processEvents();  // the event loop's next pass takes up the changes
    ASSERT_TRUE(clicked_) << "the release never clicked";
    EXPECT_TRUE(clicked_->givenBefore) << "the release takes its press's stamp";
    EXPECT_TRUE(clicked_->shown.isEmpty()) << "the release reached a window the tick had changed";
    EXPECT_EQ(shown_, QStringList{"state 1"}) << "the change waited past the release";
}

// A button pressed on a tick's changes holds them back for two ticks at most: held while the next
// tick returns, its release still acts on the window as it was pressed and the changes follow it;
// held while two ticks return, the changes are shown as the second returns, and its release still
// acts with its press's stamp.
TEST_F(HeldPresses, AButtonHeldHoldsATicksChangesBackForTwoTicksAtMost) {
    struct Case {
        int ticksHeld;          // ticks returned after the one whose changes wait, the button down
        QStringList shownHeld;  // the changes made by then
    };
    const Case cases[] = {
        {1, {}},
        {2, {"state 1", "tick 2", "tick 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticksHeld << " ticks held");
        gState = 0;
        shown_.clear();
        clicked_.reset();
        TickMovesTheStateWhile([this] { WindowInput::Press(*button_); });
        WindowInput::Deliver();
        for (int tick = 0; tick < c.ticksHeld; ++tick) {
            {
                const TickMark next;
                ChangeShownWindow([this, tick] { shown_ << QStringLiteral("tick %1").arg(tick + 2); });
            }
            WindowInput::Deliver();
        }
        EXPECT_EQ(shown_, c.shownHeld) << "the changes shown with the button still down";
        WindowInput::Release(*button_);
        WindowInput::Deliver();
        QCoreApplication::processEvents();
        ASSERT_TRUE(clicked_) << "the release never clicked";
        EXPECT_TRUE(clicked_->givenBefore) << "its release still acts on what was pressed";
        if (c.shownHeld.isEmpty()) {
            EXPECT_TRUE(clicked_->shown.isEmpty()) << "the release reached a window the ticks had changed";
        }
        EXPECT_EQ(shown_.size(), c.ticksHeld + 1) << "the changes did not follow the release";
    }
}

// Space pressed on the focused button, then released while a tick moves the state: the button acts on
// the release, with what its press saw.
TEST_F(HeldPresses, AKeysReleaseActsWithItsPressStamp) {
    button_->setFocus();
    WindowInput::KeyDown(*button_, Qt::Key_Space);
    WindowInput::Deliver();
    QCoreApplication::processEvents();  // the press is over once its window has taken it
    ASSERT_FALSE(clicked_);
    TickMovesTheStateWhile([this] { WindowInput::KeyUp(*button_, Qt::Key_Space); });
    WindowInput::Deliver();
    ASSERT_TRUE(clicked_) << "Space's release never clicked";
    EXPECT_TRUE(clicked_->givenBefore) << "the release did not act with its press's stamp";
}

// The start gate asked by a button's click: a press given on the window as it is passes, and so
// does the program's own click (a timer's, as a window closing itself); one given before a tick's
// change was shown, or a press and release sent to the button by code past the window system (no
// input the stamp can vouch for), is refused and told.
TEST_F(HeldPresses, TheGatePassesOnlyAPressItCanVouchFor) {
    std::optional<bool> started;
    QObject::connect(button_, &QPushButton::clicked, [&started] {
        started = modUtils::MayStart(modUtils::Starting::Test, modUtils::AskedBy::Operator);
    });
    struct Case {
        const char* name;
        std::function<void()> give;
        const char* told;  // nullptr: it starts
    };
    const Case cases[] = {
        {"clicked on the window as it is", [this] { WindowInput::Click(*button_); }, nullptr},
        {"clicked in a tick that moved the state",
         [this] { TickMovesTheStateWhile([this] { WindowInput::Click(*button_); }); },
         "before the window showed the change"},
        {"pressed and released by code past the window system", [this] { ClickSentByCode(*button_); },
         "did not come from the keyboard or the pointer"},
        {"clicked by the program's own timer",
         [this] { QTimer::singleShot(0, button_, &QPushButton::click); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.reset();
        WindowInput::Deliver();  // the input before is over
        if (c.told) prompt_.ExpectMsgBox(c.told, Vb::vbOK, Vb::vbExclamation, "Not Started");
        c.give();
        WindowInput::Deliver();
        RunPostedCalls();
        EXPECT_EQ(started, std::optional<bool>(!c.told));
        EXPECT_TRUE(prompt_.AllAnswered()) << "the refusal was not told";
    }
    EXPECT_EQ(prompt_.Seen().size(), 2u) << "a press that passed was told a refusal";
}

// A notch of the wheel acts as it comes (a tab bar changes its tab): given in a tick that moved the
// state, it was given before the state was shown.
TEST_F(HeldPresses, AWheelNotchInATickThatMovedTheStateWasGivenBeforeItWasShown) {
    std::optional<Seen> wheel;
    struct WheelWatch : QObject {
        std::function<void()> onWheel;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Wheel) onWheel();
            return false;
        }
    } watch;
    watch.onWheel = [this, &wheel] { wheel = Now(); };
    button_->installEventFilter(&watch);
    TickMovesTheStateWhile([this] { WindowInput::WheelDown(*button_, button_->rect().center()); });
    WindowInput::Deliver();
    ASSERT_TRUE(wheel) << "the notch never reached its window";
    EXPECT_TRUE(wheel->givenBefore);
    EXPECT_TRUE(wheel->shown.isEmpty()) << "the tick's change was shown before the held notch was delivered";
}

}  // namespace
