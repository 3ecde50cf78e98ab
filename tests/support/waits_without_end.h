#pragma once
// A wait that cannot end by itself ends the test after 30 minutes: a sample commanded to the
// coolant's set point, whose head never cools below the temperature the test starts from, and a
// chiller whose bath stays at 28 °C for a set point of 18 °C. The test ends without a result,
// the operator told with the heater safe what it waited for and what to do, and the test log has
// the test's start record once. Both programs' tests run the cases on their own rigs.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <optional>

#include "core/system_file.h"
#include "platform/clock.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "sim/sim_chillers.h"
#include "tests/support/refused_result.h"
#include "tests/support/test_env.h"

namespace WaitsWithoutEnd {

struct Case {
    const char* name;
    double resistance;  // K/W of the sample
    double sampleTemp;  // °C commanded
    std::optional<double>
        bathHeldAt;      // °C the coolant stays at while the chiller runs, whatever its set point
    const char* waited;  // what the message says the test waited for
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

inline const Case kCases[] = {
    {"2.0 K/W commanded to the coolant's set point of 18 °C", 2.0, 18, std::nullopt,
     "of waiting for the head to cool"},
    {"a coolant held at 28 °C for a set point of 18 °C", 0.2, 50, 28.0,
     "of waiting for the coolant to come to the chiller's set point of 18 °C"},
};

// What a rig gives the cases.
struct Rig {
    std::function<void()> pressStart;
    // Lets the program run until its argument holds or the seconds have passed; whether it held.
    std::function<bool(const std::function<bool()>&, int)> runUntil;
    std::function<QStringList()> logLines;
    ScriptedPrompt& prompt;
    Sim::SimChiller& chiller;
    // The program's own main window, which asks for the start record at every tick of the start.
    bool ownWindow;
};

inline void ExpectTheWaitEndsTheTest(const Case& c, const Rig& rig) {
    Sim::SampleSpec sample;
    sample.resistance = c.resistance;
    Sim::TheInstrument().SetSample(sample);
    SysParams[kSp_SampleTemp] = c.sampleTemp;
    // The chiller's bath goes to the instrument's coolant, held where the case holds it.
    const std::optional<double> heldAt = c.bathHeldAt;
    rig.chiller.SetCoolantSink([heldAt](double celsius, bool flowing) {
        Sim::TheInstrument().SetCoolantTemp(heldAt && flowing ? *heldAt : celsius);
        Sim::TheInstrument().SetCoolantFlowing(flowing);
    });
    rig.prompt.AllowModeless("frmResistWaitForTemp");
    // The operator starts the test a while after the launch: a start record follows a quiet spell.
    rig.runUntil([] { return false; }, 30);
    const qint64 startMs = AppClock().MonotonicMs();
    rig.pressStart();
    bool safeAtMessage = false;
    RefusedResult::ExpectToldWithTheHeaterSafe(rig.prompt, safeAtMessage);
    bool started = false;
    const bool ended = rig.runUntil(
        [&] {
            started = started || gTestState != -2;
            return started && gTestState == -2 && rig.prompt.AllAnswered();
        },
        3600);
    const double minutes = (AppClock().MonotonicMs() - startMs) / 60000.0;
    ASSERT_TRUE(ended) << "still in state " << gTestState << " after " << minutes << " minutes";
    EXPECT_GE(minutes, 30);
    EXPECT_LT(minutes, 40);
    EXPECT_TRUE(safeAtMessage) << "the heater safe as the message shows";
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    QString told;
    for (const SeenPrompt& p : rig.prompt.Seen())
        if (p.title == RefusedResult::kTitle) told = p.text;
    EXPECT_TRUE(told.contains("after 30 minutes " + QString::fromUtf8(c.waited))) << told.toStdString();
    EXPECT_TRUE(told.contains("then run the test again")) << told.toStdString();
    const QStringList log = rig.logLines();
    EXPECT_EQ(log.filter("Starting Test: '").size(), rig.ownWindow ? 1 : 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Test ended after 30 minutes waiting").size(), 1);
    EXPECT_TRUE(log.filter("Test Finished").isEmpty());
}

}  // namespace WaitsWithoutEnd
