// --simulate's thermocouple calibrator: chosen in Simulator.ini, served on a free COM
// number, found by the program's search and driving the thermocouple input it is wired to.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/profile.h"
#include "platform/serial_port_map.h"
#include "sim/instrument.h"
#include "sim/sim_calibrators.h"
#include "sim/sim_config.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

namespace {

class SimulatedCalibratorStart : public ::testing::Test {
  protected:
    SimulatedCalibratorStart() {
        SerialPortMap::SetSystemPortLister([] { return QStringList(); });  // the machine lists no port
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();
        Sim::TheInstrument().Configure(Sim::Config());
    }
    ~SimulatedCalibratorStart() override {
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
        Sim::TheInstrument().Configure(Sim::Config());
    }
    static void Ini(const QString& section, const QString& key, const QString& value) {
        Profile::WriteString(Sim::ConfigPath(), section, key, value);
    }

    TempDataRoot data_;
    ScriptedPrompt operator_;
    FakeCalibration calibration_;
};

TEST_F(SimulatedCalibratorStart, IsFoundByTheSearchAndDrivesItsThermocouple) {
    Ini("Calibrator", "Type", "3");
    Ini("Calibrator", "WiredTc", "3");
    const auto served = Sim::StartSimulatedCalibrator();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->comPort(), 1);

    gTcCalType = modTcComm::kTcCalAdditel221A;
    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_EQ(gTcCalComPort, 1);
    ASSERT_TRUE(modTcComm::SetTCCalTemp(60, text)) << text.toStdString();
    EXPECT_EQ(served->calibrator().Temperature(), 60);
    // Tc3 now reads the calibrator through the stock factors (40 °C a volt, no offset).
    EXPECT_NEAR(Sim::TheInstrument().ChannelVolts(5) * 40, 60, 1e-9);
}

TEST_F(SimulatedCalibratorStart, NoneWhenTheTypeIsMinusOne) {
    Ini("Calibrator", "Type", "-1");
    EXPECT_FALSE(Sim::StartSimulatedCalibrator());
}

}  // namespace
