// The calibrator search and a set over a real serial port: the simulated Unical on
// a pseudo-terminal, reached through the port map, on the real clock.
#include <QCoreApplication>

#include "instrument/chiller/serial_ports.h"
#include "platform/serial_port_map.h"
#include "sim/pty_peer_server.h"
#include "tests/instrument/tc_calibrator_rig.h"

namespace {

class TcCalibratorOnPty : public ::testing::Test {
  protected:
    TcCalibratorOnPty() {
        // Only the simulated device shows up, whatever ports the machine has.
        SerialPortMap::SetSystemPortLister([] { return QStringList(); });
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();
    }
    ~TcCalibratorOnPty() override {
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }

    TempDataRoot data;
    ScriptedPrompt prompts;
    FakeCalibration calibration;
};

TEST_F(TcCalibratorOnPty, FindsTheUnicalAndSetsIt) {
    Sim::SimUnical unical;
    {
        Sim::PtyPeerServer server(unical);
        ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
        server.ServeAs(4);
        gTcCalType = modTcComm::kTcCalUnical;

        QString text;
        ASSERT_TRUE(modTcComm::InitTCCalibrator(text)) << gTcCommErrText.toStdString();
        EXPECT_EQ(text, "Unical TC Calibrator found on COM Port #4");
        EXPECT_TRUE(modTcComm::SetTCCalTemp(100, text)) << gTcCommErrText.toStdString();
    }
    EXPECT_DOUBLE_EQ(unical.Temperature(), 100.0);
    EXPECT_EQ(unical.Received().toHex(' '), QByteArray::fromHex("011A2A0000002A"
                                                                "01190200000002"
                                                                "011B03E800006B")
                                                .toHex(' '));
}

}  // namespace
