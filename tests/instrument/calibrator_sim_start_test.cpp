// --simulate's thermocouple calibrator: chosen in Simulator.ini, served on a free COM
// number, found by the program's search and driving the thermocouple input that a
// thermocouple calibration has the operator connect it to.
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/calibration_globals.h"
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

TEST_F(SimulatedCalibratorStart, IsFoundByTheSearchAndDrivesOnlyTheThermocoupleACalibrationNames) {
    Ini("Calibrator", "Type", "3");
    const auto served = Sim::StartSimulatedCalibrator();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->comPort(), 1);

    gTcCalType = modTcComm::kTcCalAdditel221A;
    QString text;
    ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_EQ(gTcCalComPort, 1);
    ASSERT_TRUE(modTcComm::SetTCCalTemp(60, text)) << text.toStdString();
    EXPECT_EQ(served->calibrator().Temperature(), 60);

    // Through the stock factors (40 °C a volt, no offset) each input reads the head, whose
    // temperatures differ from the calibrator's 60 °C.
    auto reads = [](int tc) { return Sim::TheInstrument().ChannelVolts(2 + tc) * 40; };
    const Sim::Instrument::State head = Sim::TheInstrument().Now();
    const double headTc[] = {head.tc1, head.tc2, head.tc3};
    for (int tc = 1; tc <= 3; ++tc) {
        ASSERT_GT(std::fabs(headTc[tc - 1] - 60), 10);
        EXPECT_NEAR(reads(tc), headTc[tc - 1], 1e-9) << "Tc" << tc << " outside a calibration";
    }
    // The calibration of Tc3 has the operator put the lead on Tc3, for that channel only.
    gbCalib = true;
    gTcCalChannel = 3;
    gCalibState = 4;
    for (short step : {0, 1, 2}) {
        gTcCalStep = step;
        EXPECT_NEAR(reads(3), 60, 1e-9) << "step " << step;
        EXPECT_NEAR(reads(1), headTc[0], 1e-9);
        EXPECT_NEAR(reads(2), headTc[1], 1e-9);
    }
    gTcCalStep = 3;  // finished or aborted
    EXPECT_NEAR(reads(3), headTc[2], 1e-9);
    gTcCalStep = 2;
    gCalibState = 10;  // quit
    EXPECT_NEAR(reads(3), headTc[2], 1e-9);
}

TEST_F(SimulatedCalibratorStart, NoneWhenTheTypeIsMinusOne) {
    Ini("Calibrator", "Type", "-1");
    EXPECT_FALSE(Sim::StartSimulatedCalibrator());
}

}  // namespace
