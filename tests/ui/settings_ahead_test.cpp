// An on-off setting of a widget (enabled, visible) asked inside a tick is shown as every change a
// tick makes to a window is, once the tick has returned; until then it reads as it was last
// asked, also between its own changes still waiting, and once shown it reads as the widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "ui/forms/control_binding.h"

namespace {

constexpr int kKey = 7;

class SettingsAheadTest : public testing::Test {
  protected:
    void Set(QWidget& widget, bool on) {
        ahead_.Set(widget, kKey, on, [on](QWidget& w) { w.setEnabled(on); });
    }
    // The event loop once the tick has returned.
    static void EventLoop() { QCoreApplication::processEvents(); }

    SettingsAhead<int> ahead_;
    QWidget widget_;
};

TEST_F(SettingsAheadTest, ReadsAsLastAskedUntilShownThenAsTheWidget) {
    struct Case {
        const char* name;
        std::vector<bool> asked;  // in the tick, in this order
    };
    const Case cases[] = {
        {"greyed", {false}}, {"greyed then enabled", {false, true}}, {"enabled then greyed", {true, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget_.setEnabled(true);
        const bool last = c.asked.back();
        {
            const TickMark tick;
            for (const bool on : c.asked) Set(widget_, on);
            EXPECT_EQ(ahead_.Of(kKey), std::optional<bool>(last));
            EXPECT_TRUE(widget_.isEnabled()) << "shown inside the tick";
        }
        EXPECT_EQ(ahead_.Of(kKey), std::optional<bool>(last));
        EventLoop();
        EXPECT_EQ(widget_.isEnabled(), last);
        EXPECT_EQ(ahead_.Of(kKey), std::nullopt) << "reads otherwise than the widget shows";
    }
}

// Between a setting shown and a later one still waiting, what reads it (another change made in
// between) reads the later one.
TEST_F(SettingsAheadTest, BetweenItsChangesReadsTheLastAsked) {
    std::optional<bool> readBetween;
    {
        const TickMark tick;
        Set(widget_, false);
        ChangeShownWindow([this, &readBetween] { readBetween = ahead_.Of(kKey); });
        Set(widget_, true);
    }
    EventLoop();
    EXPECT_EQ(readBetween, std::optional<bool>(true)) << "read as the setting shown, not the one asked last";
    EXPECT_TRUE(widget_.isEnabled());
    EXPECT_EQ(ahead_.Of(kKey), std::nullopt);
}

// A widget deleted while its setting waits is left alone; the other settings are shown.
TEST_F(SettingsAheadTest, AWidgetGoneWhileItsSettingWaitsIsLeftAlone) {
    auto gone = std::make_unique<QWidget>();
    bool shownOnGone = false;
    {
        const TickMark tick;
        ahead_.Set(*gone, 1, false, [&shownOnGone](QWidget&) { shownOnGone = true; });
        Set(widget_, false);
    }
    gone.reset();
    EventLoop();
    EXPECT_FALSE(shownOnGone) << "shown on a widget gone";
    EXPECT_FALSE(widget_.isEnabled());
    EXPECT_EQ(ahead_.Of(kKey), std::nullopt);
}

}  // namespace
