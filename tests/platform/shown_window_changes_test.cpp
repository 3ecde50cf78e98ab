// A change to a window the operator sees, asked inside a tick, waits until the tick has returned
// and the event loop has delivered what the operator gave meanwhile; changes are made in the order
// asked, whether asked in a tick, outside one while others wait, or by a change as it is made. A
// window gone while its refresh waits is left alone. A change that fails strands none behind it
// and is told once they are made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "tests/support/test_env.h"

namespace {

class ShownWindowChanges : public testing::Test {
  protected:
    void SetUp() override {
        before_ = SetShownWindowChangeFailed(
            [this](const QString& what) { told_ << what + " (" + QString::number(made_.size()) + " made)"; });
    }
    void TearDown() override { SetShownWindowChangeFailed(std::move(before_)); }

    // A change that records its name as it is made.
    std::function<void()> Change(const QString& name) {
        return [this, name] { made_ << name; };
    }
    static void InATick(const std::function<void()>& ask) {
        const TickMark tick;
        ask();
    }
    // The event loop once the tick has returned.
    static void EventLoop() { QCoreApplication::processEvents(); }

    // What was made, and the failures told (each with how many changes were made by then), as
    // one line each.
    std::string Made() const { return made_.join(", ").toStdString(); }
    std::string Told() const { return told_.join(", ").toStdString(); }

    QStringList made_;
    QStringList told_;
    ShownWindowChangeFailed before_;
};

// Who asks for a change, and when.
enum class Asked { InATick, Outside };
struct Order {
    const char* name;
    std::vector<std::pair<Asked, QString>> asked;
    std::string madeAtOnce;  // once all are asked, before the event loop runs
};
void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

class ChangesInOrder : public ShownWindowChanges, public testing::WithParamInterface<Order> {};

// Whatever was made at once, the event loop makes the rest, all in the order asked.
TEST_P(ChangesInOrder, AreMadeInTheOrderAsked) {
    QStringList asked;
    for (const auto& [when, name] : GetParam().asked) {
        asked << name;
        if (when == Asked::InATick)
            InATick([&] { ChangeShownWindow(Change(name)); });
        else
            ChangeShownWindow(Change(name));
    }
    EXPECT_EQ(Made(), GetParam().madeAtOnce);
    EventLoop();
    EXPECT_EQ(Made(), asked.join(", ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Asked, ChangesInOrder,
    testing::Values(Order{"OutsideATick", {{Asked::Outside, "a"}, {Asked::Outside, "b"}}, "a, b"},
                    Order{"InATick", {{Asked::InATick, "a"}, {Asked::InATick, "b"}}, ""},
                    Order{"OutsideBehindATick", {{Asked::InATick, "a"}, {Asked::Outside, "b"}}, ""},
                    Order{"InTwoTicksAndOutside",
                          {{Asked::InATick, "a"}, {Asked::InATick, "b"}, {Asked::Outside, "c"}},
                          {}}),
    [](const testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

// A change that asks another as it is made: the other is made in its turn, behind those asked
// before it, and never inside a tick the first one runs.
TEST_F(ShownWindowChanges, AChangeThatAsksAChangeHasItMadeInItsTurn) {
    struct Case {
        const char* name;
        bool othersWaiting;  // another change was asked in the tick behind the first
        bool inItsOwnTick;   // the first asks from inside a tick of its own (a modal window's wait)
        std::string order;
    };
    const Case cases[] = {
        {"behind those waiting", true, false, "first, second, asked by first"},
        {"none waiting", false, false, "first, asked by first"},
        {"from a tick inside the change", true, true, "first, second, asked by first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        made_.clear();
        const auto first = [this, &c] {
            made_ << "first";
            const auto ask = [this] { ChangeShownWindow(Change("asked by first")); };
            if (c.inItsOwnTick) {
                InATick([this, &ask] {
                    ask();
                    EventLoop();  // a wait of the tick that lets events in
                    EXPECT_EQ(Made(), "first") << "made inside a tick";
                });
            } else {
                ask();
            }
        };
        InATick([&] {
            ChangeShownWindow(first);
            if (c.othersWaiting) ChangeShownWindow(Change("second"));
        });
        EventLoop();
        EventLoop();
        EXPECT_EQ(Made(), c.order);
    }
}

// The window a refresh belongs to is closed (and deleted) while the refresh waits: nothing is
// done to it, and the changes beside it are made. A window that lives is refreshed in its turn.
TEST_F(ShownWindowChanges, AWindowGoneWhileItsRefreshWaitsIsLeftAlone) {
    auto gone = std::make_unique<QObject>();
    QObject stays;
    const auto refreshGone = RefreshShownWindow(gone.get(), Change("gone refreshed"));
    const auto refreshStays = RefreshShownWindow(&stays, Change("stays refreshed"));
    InATick([&] {
        ChangeShownWindow(Change("before"));
        refreshGone();
        refreshStays();
        ChangeShownWindow(Change("after"));
    });
    gone.reset();
    EventLoop();
    EXPECT_EQ(Made(), "before, stays refreshed, after");

    // Outside a tick, with none waiting, a live window is refreshed at once.
    refreshStays();
    EXPECT_EQ(made_.size(), 4);
}

// A change that throws as it is made after its tick strands none behind it: they are made in
// their order, then each failure is told, once. Nothing is left waiting: the next change asked
// outside a tick is made at once.
TEST_F(ShownWindowChanges, AChangeThatFailsStrandsNoneBehindItAndIsTold) {
    InATick([this] {
        ChangeShownWindow(Change("a"));
        ChangeShownWindow([] { throw std::runtime_error("the caption could not be set"); });
        ChangeShownWindow(Change("b"));
        ChangeShownWindow([] { throw std::runtime_error("the form could not be read"); });
        ChangeShownWindow(Change("c"));
    });
    EventLoop();
    EXPECT_EQ(Made(), "a, b, c");
    EXPECT_EQ(Told(), "the caption could not be set (3 made), the form could not be read (3 made)");

    EventLoop();
    EXPECT_EQ(told_.size(), 2) << "told again";
    ChangeShownWindow(Change("d"));
    EXPECT_EQ(made_.last(), "d") << "a change asked outside a tick waited behind the failed ones";
}

// Made at once, a change fails as the call that asked it.
TEST_F(ShownWindowChanges, AChangeMadeAtOnceFailsAsTheCallThatAskedIt) {
    EXPECT_THROW(ChangeShownWindow([] { throw std::runtime_error("no window"); }), std::runtime_error);
    EXPECT_TRUE(told_.isEmpty());
    ChangeShownWindow(Change("next"));
    EXPECT_EQ(Made(), "next");
}

}  // namespace
