// The simulated module of the older models: its digital-output port drives the heater
// power stage, and the values written to it are kept only while a test asks for them, so
// the program under --simulate holds no record of its writes however long it runs.
#include "sim/dt_module.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "sim/instrument.h"
#include "sim/simulation.h"

namespace {

class SimulatedDtPort : public ::testing::Test {
  protected:
    static Sim::Config Model9100() {
        Sim::Config c;
        c.instrument.model = 9100;
        return c;
    }
    static Sim::SimulatedDtModule& Module() { return Sim::TheSimulatedDtModule(); }

    VirtualClock clock_;
    ScopedClock useClock_{&clock_};
    Sim::ScopedSimulation sim_{clock_, Model9100()};
};

TEST_F(SimulatedDtPort, KeepsItsWritesOnlyWhileATestAsksForThem) {
    EXPECT_EQ(Module().LastPortValue(), -1) << "nothing written yet";
    // A day of ticks with the status lamp (bit 2) blinking, the heater lines off.
    for (int tick = 0; tick < 86400; ++tick) Module().WriteDigitalPort(tick % 2 == 0 ? 20 : 16);
    EXPECT_TRUE(Module().PortWrites().empty()) << Module().PortWrites().size() << " writes kept";
    EXPECT_EQ(Module().LastPortValue(), 16);

    // Asked for, the writes are kept in order; the stage follows bits 0 and 1.
    Module().KeepPortWrites();
    for (int port : {17, 19, 18}) Module().WriteDigitalPort(unsigned(port));
    EXPECT_EQ(Module().PortWrites(), (std::vector<int>{17, 19, 18}));
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
    Module().KeepPortWrites();  // afresh
    Module().WriteDigitalPort(16);
    EXPECT_EQ(Module().PortWrites(), std::vector<int>{16});
    EXPECT_EQ(Module().LastPortValue(), 16);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
}

}  // namespace
