// --simulate's chiller: chosen in Simulator.ini, served on a free COM number, and
// driving the simulated instrument's coolant.
#include <QCoreApplication>

#include "platform/profile.h"
#include "platform/serial_port_map.h"
#include "sim/instrument.h"
#include "sim/sim_config.h"
#include "tests/instrument/chiller_rig.h"

namespace {

// Each test begins with one system port listed (/dev/null, which becomes COM1), fresh chiller and
// protocol state, released controls and a default simulator configuration. The destructor releases
// the controls again and clears the port lister, the port overrides and the configuration, so no
// test sees another's ports or settings.
class SimulatedChillerStart : public ::testing::Test {
  protected:
    SimulatedChillerStart() {
        SerialPortMap::SetSystemPortLister([] { return QStringList{"/dev/null"}; });  // one listed port: COM1
        ResetChillerControl();
        modChiller::ResetChillerProtocolState();
        frmPeripherals::ReleaseControls();
        SysParams[kSp_ChillerControl] = 1.0;
        Sim::TheInstrument().Configure(Sim::Config());
    }
    ~SimulatedChillerStart() override {
        frmPeripherals::ReleaseControls();
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
        Sim::TheInstrument().Configure(Sim::Config());
    }
    // Writes a key into the simulator's ini file at Sim::ConfigPath(). The tests write their keys
    // before StartSimulatedChiller and then check that it follows them.
    void Ini(const QString& section, const QString& key, const QString& value) {
        Profile::WriteString(Sim::ConfigPath(), section, key, value);
    }

    TempDataRoot data_;
    ScriptedPrompt operator_;
    FakeMainWindow window_;
};

TEST_F(SimulatedChillerStart, TakesTheFramedProtocolOnTheFirstFreeNumberByDefault) {
    const auto served = Sim::StartSimulatedChiller();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->chiller().model(), Sim::ChillerModel::Thermoflex900);
    // COM1 is taken by the listed port, so the first free number is 2. AvailablePorts then reports
    // both numbers, 1 and 2.
    EXPECT_EQ(served->comPort(), 2);  // COM1 is the listed port
    EXPECT_EQ(SerialPortMap::AvailablePorts(), (QList<int>{1, 2}));
}

TEST_F(SimulatedChillerStart, FollowsTheSettingsAndDrivesTheCoolant) {
    Ini("Chiller", "Type", "PolyScience");
    Ini("Chiller", "Port", "5");
    Ini("Environment", "CoolantTemp", "17");
    const auto served = Sim::StartSimulatedChiller();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->chiller().model(), Sim::ChillerModel::PolyScience);
    EXPECT_EQ(served->comPort(), 5);
    EXPECT_FALSE(Sim::TheInstrument().Now().coolantFlowing) << "the chiller starts off";

    // The chiller globals are set by hand to the served type and port, as discovery would set
    // them.
    gChillerType = 3;
    gChillerComPort = 5;
    EXPECT_TRUE(modChiller::ChillerOnPolyScienceOk(true));
    EXPECT_TRUE(Sim::TheInstrument().Now().coolantFlowing);
    // The bath reads the configured CoolantTemp of 17, and the text carries no decimal part.
    EXPECT_EQ(modChiller::ReadChillerTemp(), "17");
}

TEST_F(SimulatedChillerStart, TakesTheNamedFault) {
    Ini("Chiller", "Type", "3");
    Ini("Chiller", "Fault", "question mark");
    const auto served = Sim::StartSimulatedChiller();
    ASSERT_TRUE(served);
    gChillerType = 3;
    gChillerComPort = short(served->comPort());
    // The named fault spoils every exchange: the read gives the "--" placeholder and switching on
    // fails.
    EXPECT_EQ(modChiller::ReadChillerTemp(), "--");
    EXPECT_FALSE(modChiller::ChillerOnPolyScienceOk(true));
}

// Model text is matched with surrounding spaces ignored, without regard to case, by a shorter
// name, or by number. Empty fault text means no fault, and unknown text gives std::nullopt.
TEST(SimulatedChillerNames, ModelsAndFaults) {
    EXPECT_EQ(Sim::ChillerModelFromText("Merlin M25"), Sim::ChillerModel::MerlinM25);
    EXPECT_EQ(Sim::ChillerModelFromText(" lytron "), Sim::ChillerModel::LytronKodiak);
    EXPECT_EQ(Sim::ChillerModelFromText("1"), Sim::ChillerModel::Thermoflex900);
    EXPECT_EQ(Sim::ChillerModelFromText("Carrier"), std::nullopt);
    EXPECT_EQ(Sim::ChillerFaultFromText("Late Reply"), Sim::ChillerFault::LateReply);
    EXPECT_EQ(Sim::ChillerFaultFromText(""), Sim::ChillerFault::None);
    EXPECT_EQ(Sim::ChillerFaultFromText("smoke"), std::nullopt);
}

}  // namespace
