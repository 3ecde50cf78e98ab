// A simulated run talks to its simulated chiller and calibrator, and to the ports
// PortMap.ini names, never to a serial port the machine lists: on a bench PC that
// port may be a real chiller, which a simulation must not command.
#include <sys/inotify.h>
#include <unistd.h>

#include "core/globals.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "platform/profile.h"
#include "platform/serial_port_map.h"
#include "sim/sim_calibrators.h"
#include "sim/sim_switch.h"
#include "sim/simulation.h"
#include "tests/instrument/chiller_rig.h"
#include "tests/instrument/fast_clock.h"

namespace {

// Every opening of the files watched, whoever opens them.
class OpenWatch {
  public:
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Watch(const QString& path) {
        return fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN) >= 0;
    }
    int Openings() {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_OPEN) ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

  private:
    int fd_;
};

class SimulatedRunPorts : public ::testing::Test {
  protected:
    SimulatedRunPorts() {
        // The machine's own serial ports, as the system lists them: stand-ins that record
        // every opening.
        for (const char* name : {"ttyS0", "ttyUSB0"}) {
            const QString path = data_.file(name);
            WriteBytes(path, "");
            machinePorts_ << path;
        }
        SerialPortMap::SetSystemPortLister([this] { return machinePorts_; });
        ResetChillerControl();
        modChiller::ResetChillerProtocolState();
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();  // the program's real serial ports
        modUtils::SetAmbientSensorPort(&ambient_);
        SysParams[kSp_ChillerControl] = 1.0;
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    }
    ~SimulatedRunPorts() override {
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        Sim::SetEnabled(false);
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }

    TempDataRoot data_;
    FastClock clock_;
    ScopedClock clockGuard_{&clock_};
    ScriptedPrompt operator_;
    FakeMainWindow window_;
    FixedAmbient ambient_;
    QStringList machinePorts_;
};

TEST_F(SimulatedRunPorts, TheSearchesFindTheSimulatedDevicesAndOpenNoListedPort) {
    OpenWatch watch;
    for (const QString& port : machinePorts_) ASSERT_TRUE(watch.Watch(port));
    Profile::WriteString(Sim::ConfigPath(), "Calibrator", "Type", "3");

    // As --simulate starts: the simulation, its chiller and calibrator, then the searches.
    const Sim::ScopedSimulation simulation;
    const auto chiller = Sim::StartSimulatedChiller();
    const auto calibrator = Sim::StartSimulatedCalibrator();
    ASSERT_TRUE(chiller);
    ASSERT_TRUE(calibrator);
    EXPECT_EQ(chiller->comPort(), 1) << "the first number is free: no listed port takes it";
    EXPECT_EQ(calibrator->comPort(), 2);
    for (int n = 1; n <= SerialPortMap::kMaxComPort; ++n)
        EXPECT_FALSE(machinePorts_.contains(SerialPortMap::DevicePath(n))) << "COM" << n;

    operator_.AllowModeless("frmChillerSerialPortWait");
    modChiller::InitialSerialPortTests();
    EXPECT_EQ(gComPorts, (QList<short>{1, 2}));
    EXPECT_EQ(gChillerComPort, 1);
    gTcCalType = modTcComm::kTcCalAdditel221A;
    QString text;
    EXPECT_TRUE(modTcComm::InitTCCalibrator(text)) << text.toStdString();
    EXPECT_EQ(gTcCalComPort, 2);
    EXPECT_EQ(watch.Openings(), 0) << "a listed port was opened";

    // The watch sees an opening: the count above is no blind one.
    QFile look(machinePorts_.first());
    ASSERT_TRUE(look.open(QIODevice::ReadOnly));
    EXPECT_EQ(watch.Openings(), 1);
}

// The port map under the simulation: the simulated peers' numbers and PortMap.ini's own
// entries stand for devices; the numbers the listed ports would take stand for none.
TEST_F(SimulatedRunPorts, OnlyExplicitEntriesStandForDevices) {
    const QString mapped = data_.file("ttyMapped");
    WriteBytes(mapped, "");
    Profile::WriteString(SerialPortMap::MapFile(), "Ports", "COM7", mapped);
    EXPECT_EQ(SerialPortMap::DevicePath(1), machinePorts_[0]) << "a real run follows the system's list";
    EXPECT_EQ(SerialPortMap::AvailablePorts(), (QList<int>{1, 2, 7}));

    Sim::SetEnabled(true);
    SerialPortMap::SetOverride(3, mapped + "Peer");  // a simulated peer
    WriteBytes(mapped + "Peer", "");
    EXPECT_EQ(SerialPortMap::AvailablePorts(), (QList<int>{3, 7}));
    EXPECT_EQ(SerialPortMap::DevicePath(7), mapped);
    EXPECT_EQ(SerialPortMap::DevicePath(1), "");
    EXPECT_EQ(SerialPortMap::DevicePath(2), "");

    Sim::SetEnabled(false);
    SerialPortMap::SetOverride(3, "");
    EXPECT_EQ(SerialPortMap::AvailablePorts(), (QList<int>{1, 2, 7}));
}

}  // namespace
