// The Test Duration box of the real window across two tests: the second test's time
// starts from nothing, never from the first test's minutes.
#include <gtest/gtest.h>

#include "platform/vb_format.h"
#include "tests/ui/main_window_rig.h"

namespace {

class TestDuration : public MainWindowRig {
  protected:
    QString Box() const { return main_->Text(MainCtl::TimeKeeper); }
};

TEST_F(TestDuration, TheNextTestCountsFromItsOwnStart) {
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    TickUntil([] { return gTestState == 5; });
    TickUntil([] { return gTestState == -2; });
    ASSERT_EQ(gTestState, -2);
    const double firstMinutes = Vb::Val(Box());
    ASSERT_GT(firstMinutes, 5.0) << "the first test's time stays on the screen";

    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(Vb::Val(Box()), firstMinutes) << "the ready state leaves the box alone";
    prompt_.AllowModeless("frmResistWaitForTemp");  // the head is still hot from the first test
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    const qint64 pressedMs = boards_.clock.MonotonicMs();
    // Starting (-1, 0, 1) and on into heating: the box shows at most the time since Start.
    for (int tick = 0; tick < 600 && gTestState != 3; ++tick) {
        Tick();
        SCOPED_TRACE(testing::Message() << "state " << gTestState << ", tick " << tick);
        const double sinceStart = (boards_.clock.MonotonicMs() - pressedMs) / 60000.0;
        if (gTestState == -1) {
            EXPECT_TRUE(Box().isEmpty()) << Box().toStdString();
        }
        EXPECT_LE(Vb::Val(Box()), sinceStart + 0.05) << Box().toStdString();
    }
    EXPECT_EQ(gTestState, 3);
}

}  // namespace
