// End to end over a real pseudo-terminal: the program's own serial port (QtSerialPort,
// through the port map) against a simulated chiller served on the far end; and when the
// server may sleep.
#include "platform/serial_port_map.h"
#include "sim/sim_calibrators.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/fast_clock.h"

namespace {

class ChillerOnPseudoTerminal : public ::testing::Test {
  protected:
    ChillerOnPseudoTerminal() : clockGuard_(&clock_) {
        SerialPortMap::SetSystemPortLister([] { return QStringList(); });  // the machine's own ports stay out
        ResetCoreGlobals();
        modIO::ResetSettingsGlobals();
        modFileUtils::ResetTestLogState();
        ResetChillerControl();
        modChiller::ResetChillerProtocolState();
        frmPeripherals::ReleaseControls();  // real serial ports
        modUtils::SetAmbientSensorPort(&ambient_);
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerDefaultTemp] = 18.0;
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_ChillerControl] = 1.0;
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
        gChillerDefaultSetPt = 0;
    }
    ~ChillerOnPseudoTerminal() override {
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }

    TempDataRoot data_;
    FastClock clock_;
    ScopedClock clockGuard_;
    ScriptedPrompt operator_;
    FakeMainWindow window_;
    FixedAmbient ambient_;
};

TEST_F(ChillerOnPseudoTerminal, FindSwitchOnSetReadAndSwitchOff) {
    Sim::SimChiller::Params quick;
    quick.onTauS = 20;
    Sim::ChillerOnPty served(Sim::ChillerModel::Thermoflex900, 4, quick);
    ASSERT_TRUE(served.ok());
    QList<double> coolant;
    served.chiller().SetCoolantSink([&coolant](double celsius, bool) { coolant.append(celsius); });

    // Discovery.
    operator_.ExpectModeless("frmChillerSerialPortWait");
    operator_.ExpectModeless("frmChillerSerialPortWait");
    modChiller::InitialSerialPortTests();
    ASSERT_EQ(gComPorts, QList<short>{4});
    ASSERT_EQ(gChillerType, 1);
    ASSERT_EQ(gChillerComPort, 4);

    // On, which applies the default set point, then a new set point.
    EXPECT_TRUE(modChiller::SwitchChiller(true));
    EXPECT_TRUE(served.chiller().Now().on);
    EXPECT_DOUBLE_EQ(served.chiller().Now().setPoint, 18);
    EXPECT_TRUE(modUtils::ChillerSetOk(25));
    EXPECT_DOUBLE_EQ(served.chiller().Now().setPoint, 25);
    EXPECT_EQ(window_.StatusText(1), QString::fromUtf8("Chiller Set to 25°C"));

    // Read back: the bath as the chiller reports it, in tenths, while it warms.
    const double bathBefore = served.chiller().Now().bathTemp;
    const QString reading = modChiller::ReadChillerTemp();
    const double bathAfter = served.chiller().Now().bathTemp;
    bool number = false;
    const double read = reading.toDouble(&number);
    ASSERT_TRUE(number) << reading.toStdString();
    EXPECT_GE(read, bathBefore - 0.05);
    EXPECT_LE(read, bathAfter + 0.05);
    EXPECT_GT(read, 18.2) << "the bath moves towards the set point";
    EXPECT_FALSE(coolant.isEmpty());

    // Off.
    EXPECT_TRUE(modChiller::SwitchChiller(false));
    EXPECT_FALSE(served.chiller().Now().on);
    EXPECT_FALSE(frmPeripherals::MSComm2().PortOpen());
}

}  // namespace

namespace {

// A reply waiting for its time is pending, so the pseudo-terminal's server looks again
// soon; once sent, or with nothing asked, the server may sleep until input comes.
TEST(SimulatedDevices, AReplyWaitingForItsTimeIsPendingUntilSent) {
    VirtualClock clock;
    ScopedClock use(&clock);
    Sim::SimChiller chiller(Sim::ChillerModel::PolyScience);
    const std::unique_ptr<Sim::SimCalibrator> calibrator = Sim::MakeSimCalibrator(3);  // Additel 221A
    ASSERT_TRUE(calibrator);
    const std::pair<SerialPeer*, QByteArray> devices[] = {{&chiller, "RT\r"},
                                                          {calibrator.get(), "255:W:STC:7:0:0:0\r"}};
    for (const auto& [device, command] : devices) {
        SCOPED_TRACE(command.toStdString());
        EXPECT_FALSE(device->ReplyPending());
        device->Receive(command);
        EXPECT_TRUE(device->ReplyPending());
        EXPECT_TRUE(device->Send().isEmpty()) << "not due yet";
        clock.Advance(100);
        EXPECT_FALSE(device->Send().isEmpty());
        EXPECT_FALSE(device->ReplyPending());
    }
}

}  // namespace
