#pragma once
// A heater-current fault found at the start of a tick, checked alike in both programs' rigs:
// the heater current reading over its limit (at two ticks in a row, as the check counts it)
// ends a running test, or at rest finds none to end, and leaves for the Calibration tab. Each
// fault is told once, with the heater safe, and nothing of the test runs after the first, in
// that tick or in the tab's: the drive stays at 0 V and the test log records no step of a test
// (the tab's own entry aside). While the heater heats, the reading puts the computed heater
// temperature over its limit at once: the test ends told as that, and the reading that lasts
// into the ready state is then told as the heater-current fault; nothing tells either again.
//
// The road class (a rig with the main window's logic and the calibration installed) provides:
// prompt_, StageOn(), HeaterDrive(), TestLogLines(), ReachState(state) (a test started, up to
// its first tick in state) and RunUntilDone(done, seconds) (lets the program run until done()
// holds between two ticks or the seconds have passed).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "sequencer/safety_checks.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"

namespace HeaterCurrent {

struct FaultCase {
    const char* name;
    std::optional<short> state;  // the test's state when the fault comes; none: at rest
    QStringList told;            // what the operator is told, in order
};

inline void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const testing::TestParamInfo<FaultCase>& info) { return info.param.name; }

const QString kCurrentFault = QStringLiteral("Excessive heater current:");

inline const FaultCase kCases[] = {
    {"AtRest", std::nullopt, {kCurrentFault}},
    // The power stage is on, the drive not yet.
    {"WhileTheTestWaitsToHeat", 0, {kCurrentFault}},
    {"WhileTheTestHeats",
     2,
     {QStringLiteral("Error: Computed Tj temperature exceeds maximum limit!"), kCurrentFault}},
};

template <class Road>
class FaultTest : public Road, public testing::WithParamInterface<FaultCase> {
  protected:
    void TearDown() override {
        Sim::TheInstrument().SetHeaterSenseErrors({});
        Road::TearDown();
    }

    void CheckEachIsToldOnceAndNothingOfTheTestRunsAfter() {
        const FaultCase& c = this->GetParam();
        if (c.state) this->ReachState(*c.state);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->prompt_.AllAnswered());

        struct AtMessage {
            bool stageOn;
            double drive;
            qsizetype logLines;  // the test log's lines, the message's own the last
        };
        std::vector<AtMessage> told;
        this->prompt_.onPrompt = [this, &told, &c](const SeenPrompt&) {
            told.push_back({this->StageOn(), this->HeaterDrive(), this->TestLogLines().size()});
            if (told.size() == size_t(c.told.size())) Sim::TheInstrument().SetHeaterSenseErrors({});
        };
        for (const QString& text : c.told) this->prompt_.ExpectMsgBox(text);
        // Half an ampere over the limit whatever the heater draws.
        Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, modUtils::HeaterCurrentLimit() + 0.5});
        int drivenTicks = 0;
        this->RunUntilDone(
            [this, &told, &drivenTicks] {
                drivenTicks += !told.empty() && std::fabs(this->HeaterDrive()) > 0.001;
                return false;
            },
            30);
        EXPECT_TRUE(this->prompt_.AllAnswered()) << "not told";
        ASSERT_EQ(told.size(), size_t(c.told.size()));
        for (const AtMessage& m : told) {
            EXPECT_FALSE(m.stageOn);
            EXPECT_LT(std::fabs(m.drive), 0.001);
        }
        EXPECT_EQ(drivenTicks, 0) << "ticks with the heater driven after the fault was told";
        EXPECT_TRUE(gbCalib) << "the Calibration tab";
        for (const QString& line :
             this->TestLogLines().mid(told[0].logLines).filter("Teststate changed from"))
            EXPECT_TRUE(line.contains("to -2") || line.contains("EnterInstCalib")) << line.toStdString();
    }
};

}  // namespace HeaterCurrent
