#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/qt_serial_port.h"
#include "platform/serial_peer.h"
#include "platform/serial_port_map.h"
#include "tests/support/test_env.h"

namespace {

// The device end of a pseudo-terminal pair; the port under test opens the other end, through a
// device node of the test's own. A closed pseudo-terminal's number is handed to the next one
// opened on the machine at once, and the port's lock file is named after the node it opens:
// through /dev/pts a test running beside this one could open the number this test's port still
// holds (refused as "Port already open"), and a closed device would still have its node.
class Pty {
  public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        char name[128] = {};
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0 &&
            ptsname_r(master_, name, sizeof name) == 0 && node_.isValid() &&
            QFile::link(QString::fromLocal8Bit(name), node_.filePath("ttyORV")))
            slave_ = node_.filePath("ttyORV");
    }
    ~Pty() { Close(); }
    bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
    QString SlavePath() const { return slave_; }
    int fd() const { return master_; }
    // The device unplugged: it goes, and so does its node.
    void Close() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        if (!slave_.isEmpty()) QFile::remove(slave_);
    }
    void Write(const QByteArray& bytes) {
        ASSERT_EQ(::write(master_, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    // What the port sent, once `count` bytes are there (after a minute: a hang).
    QByteArray Read(int count) {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < count && t.elapsed() < 60000) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0) got.append(buf, n);
        }
        return got;
    }

  private:
    QTemporaryDir node_;
    int master_ = -1;
    QString slave_;
};

// Polls the port until `count` bytes have come in (a minute: a hang).
int WaitForCount(SerialPort& port, int count) {
    QElapsedTimer t;
    t.start();
    int n = port.InBufferCount();
    while (n < count && t.elapsed() < 60000) {
        ::usleep(1000);
        n = port.InBufferCount();
    }
    return n;
}

void ExpectSerialError(const std::function<void()>& action, int number, const QString& text) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << number;
    } catch (const OrvalisError& e) {
        EXPECT_EQ(e.Number(), number);
        EXPECT_EQ(e.Description().toStdString(), text.toStdString());
    }
}

const QByteArray kFramedStatus("\xCA\x00\x01\x09\x00\xF5", 6);

// Ports of the machine never show up in these tests.
class NoSystemPorts {
  public:
    NoSystemPorts() {
        SerialPortMap::SetSystemPortLister([] { return QStringList(); });
    }
    ~NoSystemPorts() {
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }
};

class SerialPortOnPty : public ::testing::Test {
  protected:
    // The test program has an application object, as the program does; nothing here
    // runs its event loop, so everything that arrives comes in by polling.
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        SerialPortMap::SetOverride(3, pty.SlavePath());
        port.SetCommPort(3);
    }
    void Open(const QString& settings = "9600,N,8,1") {
        port.SetSettings(settings);
        port.SetPortOpen(true);
    }

    TempDataRoot data;
    NoSystemPorts noSystemPorts;
    Pty pty;
    QtSerialPort port;
};

TEST_F(SerialPortOnPty, WritesTextAndBytesAsGiven) {
    Open();
    ASSERT_TRUE(port.PortOpen());
    port.Output("RW\r");
    EXPECT_EQ(pty.Read(3), QByteArray("RW\r"));
    port.Output(kFramedStatus);  // null bytes go out too
    EXPECT_EQ(pty.Read(6), kFramedStatus);
    port.Output(QString("20") + QChar(0xB0) + "C");  // text leaves in Windows-1252
    EXPECT_EQ(pty.Read(4), QByteArray("20\xB0"
                                      "C"));
}

TEST_F(SerialPortOnPty, ReadsWhatArrivedInTextAndByteMode) {
    Open();
    pty.Write("+023.9\r");
    ASSERT_EQ(WaitForCount(port, 7), 7);
    const QVariant text = port.Input();
    EXPECT_EQ(text.typeId(), QMetaType::QString);
    EXPECT_EQ(text.toString(), "+023.9\r");
    EXPECT_EQ(port.InBufferCount(), 0);

    const QByteArray reply("\xCA\x00\x01\x20\x03\x00\x01\x2C\xAE", 9);
    port.SetInputMode(SerialInputMode::Binary);
    pty.Write(reply);
    ASSERT_EQ(WaitForCount(port, 9), 9);
    const QVariant bytes = port.Input();
    EXPECT_EQ(bytes.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(bytes.toByteArray(), reply);

    // With an input length, a read takes that much and leaves the rest.
    port.SetInputLen(4);
    pty.Write("0123456");
    ASSERT_EQ(WaitForCount(port, 7), 7);
    EXPECT_EQ(port.Input().toByteArray(), "0123");
    EXPECT_EQ(port.Input().toByteArray(), "456");
    EXPECT_EQ(port.Input().toByteArray(), "");
}

TEST_F(SerialPortOnPty, ClearInBufferDropsWhatCameBefore) {
    Open();
    pty.Write("stale");
    ASSERT_EQ(WaitForCount(port, 5), 5);
    port.ClearInBuffer();
    EXPECT_EQ(port.InBufferCount(), 0);
    pty.Write("1\r");
    ASSERT_EQ(WaitForCount(port, 2), 2);
    EXPECT_EQ(port.Input().toString(), "1\r");
}

TEST_F(SerialPortOnPty, SilentPeerPollsToTheDeadlineWithoutBlocking) {
    VirtualClock vc;
    ScopedClock use(&vc);
    Open();
    port.Output("RT\r");
    const qint64 deadline = AppClock().MonotonicMs() + 3000;
    while (port.InBufferCount() == 0 && AppClock().MonotonicMs() < deadline) AppClock().DoEvents();
    EXPECT_EQ(vc.DoEventsCalls(), 300);  // every poll came back and the wait ran out
    EXPECT_EQ(port.Input().toString(), "");
}

TEST_F(SerialPortOnPty, SettingsReachTheDevice) {
    struct Case {
        const char* settings;
        speed_t speed;
        bool twoStop;
    };
    const Case cases[] = {
        {"9600,N,8,1", B9600, false},
        {"19200,N,8,2", B19200, true},
        {"2400,n,8,1", B2400, false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_NO_THROW(port.SetSettings(c.settings));  // applied while open
        termios tio{};
        ASSERT_EQ(tcgetattr(pty.fd(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(bool(tio.c_cflag & CSTOPB), c.twoStop);
    }
    // A pseudo-terminal only carries 8 data bits without parity: the device
    // refuses, the error says so and the settings in force stay.
    ExpectSerialError([&] { port.SetSettings("19200,E,7,2"); }, kErrComSetCommStateFailed,
                      "Could not set comm state");
    EXPECT_EQ(port.Settings(), "2400,N,8,1");
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B2400));
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    port.Output("still\r");
    EXPECT_EQ(pty.Read(6), QByteArray("still\r"));
}

TEST_F(SerialPortOnPty, OpenFailuresCarryTheControlsNumbers) {
    QtSerialPort other;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int number;
        const char* text;
    };
    const Case cases[] = {
        {"no device for the number", [&] { port.SetCommPort(9); }, kErrComPortInvalid, "Invalid port number"},
        {"mapped device missing",
         [&] {
             SerialPortMap::SetOverride(4, "/nonexistent/ttyORV0");
             port.SetCommPort(4);
         },
         kErrComPortInvalid, "Invalid port number"},
        {"held by another port",
         [&] {
             other.SetCommPort(3);
             other.SetPortOpen(true);
             port.SetCommPort(3);
         },
         kErrComPortAlreadyOpen, "Port already open"},
        {"settings the device refuses",
         [&] {
             other.SetPortOpen(false);
             port.SetSettings("9600,E,7,1");
         },
         kErrComSetCommStateFailed, "Could not set comm state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ExpectSerialError([&] { port.SetPortOpen(true); }, c.number, c.text);
        EXPECT_FALSE(port.PortOpen());
        ExpectSerialError([&] { port.InBufferCount(); }, kErrComPortNotOpen,
                          "Operation valid only when the port is open");
    }
    // With settings the device takes, the port opens; opening it twice is refused.
    port.SetSettings("9600,N,8,1");
    port.SetPortOpen(true);
    ExpectSerialError([&] { port.SetPortOpen(true); }, kErrComPortAlreadyOpen, "Port already open");
    EXPECT_TRUE(port.PortOpen());
}

TEST_F(SerialPortOnPty, DeviceGoneWhileOpenGivesErrorsNotHangs) {
    Open();
    pty.Close();  // the device is unplugged
    ExpectSerialError([&] { port.InBufferCount(); }, kErrComReadError, "Error reading comm device");
    ExpectSerialError([&] { port.Output("RT\r"); }, kErrDeviceIO, "Device I/O error");
    port.SetPortOpen(false);
    EXPECT_FALSE(port.PortOpen());
    ExpectSerialError([&] { port.SetPortOpen(true); }, kErrComPortInvalid, "Invalid port number");
}

TEST(SerialSettings, ParsesTheSettingsText) {
    using Stop = SerialSettings::StopBits;
    struct Case {
        const char* text;
        bool valid;
        SerialSettings expected;
    };
    const Case cases[] = {
        {"9600,N,8,1", true, {9600, 'N', 8, Stop::One}},
        {"19200,E,7,2", true, {19200, 'E', 7, Stop::Two}},
        {" 4800 , o , 5 , 1.5 ", true, {4800, 'O', 5, Stop::OneAndHalf}},
        {"110,m,8,1", true, {110, 'M', 8, Stop::One}},
        {"", false, {}},
        {"9600", false, {}},
        {"9600,N,8", false, {}},
        {"9600,N,8,1,1", false, {}},
        {"fast,N,8,1", false, {}},
        {"0,N,8,1", false, {}},
        {"-9600,N,8,1", false, {}},
        {"9600,X,8,1", false, {}},
        {"9600,NE,8,1", false, {}},
        {"9600,N,9,1", false, {}},
        {"9600,N,4,1", false, {}},
        {"9600,N,8,3", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<SerialSettings> s = SerialSettings::Parse(c.text);
        ASSERT_EQ(s.has_value(), c.valid);
        if (!s) continue;
        EXPECT_EQ(*s, c.expected);
        EXPECT_EQ(SerialSettings::Parse(s->ToString()), s);
    }
    EXPECT_EQ(SerialSettings{}.ToString(), "9600,N,8,1");
    EXPECT_EQ((SerialSettings{4800, 'O', 7, Stop::OneAndHalf}).ToString(), "4800,O,7,1.5");
}

// A device that answers every write with "ack:" and what it got.
class AckPeer : public SerialPeer {
  public:
    void Receive(const QByteArray& bytes) override { pending += "ack:" + bytes; }
    QByteArray Send() override { return std::exchange(pending, QByteArray()); }
    QByteArray pending;
};

TEST(SerialPortControl, RulesOfTheControl) {
    AckPeer peer;
    PeerSerialPort port([&](int n) { return n == 2 ? &peer : nullptr; });

    ExpectSerialError([&] { port.SetSettings("9600;N;8;1"); }, kErrInvalidPropertyValue,
                      "Invalid property value");
    EXPECT_EQ(port.Settings(), "9600,N,8,1");  // a bad text changes nothing
    ExpectSerialError([&] { port.SetInputLen(-1); }, kErrInvalidPropertyValue, "Invalid property value");
    ExpectSerialError([&] { port.SetCommPort(0); }, kErrComPortInvalid, "Invalid port number");
    ExpectSerialError([&] { port.SetCommPort(17); }, kErrComPortInvalid, "Invalid port number");

    const std::function<void()> needOpen[] = {[&] { port.InBufferCount(); }, [&] { port.Input(); },
                                              [&] { port.Output("x"); }, [&] { port.ClearInBuffer(); }};
    for (const auto& action : needOpen)
        ExpectSerialError(action, kErrComPortNotOpen, "Operation valid only when the port is open");

    port.SetPortOpen(false);  // closing a closed port is no error
    port.SetCommPort(2);
    port.SetPortOpen(true);
    ExpectSerialError([&] { port.SetCommPort(1); }, kErrComPortOpen,
                      "Operation not valid while the port is opened");

    // Text mode gives one character per byte, null bytes kept, Windows-1252.
    port.Output(QByteArray("\x00\xB0\x80", 3));
    const QString text = port.Input().toString();
    EXPECT_EQ(text, QString("ack:") + QChar(0) + QChar(0xB0) + QChar(0x20AC));

    // What is left unread is gone after closing and opening again.
    port.Output("x");
    EXPECT_EQ(port.InBufferCount(), 5);
    port.SetPortOpen(false);
    port.SetPortOpen(true);
    EXPECT_EQ(port.InBufferCount(), 0);
}

TEST(SerialPortControl, FactoryHandsOutTheSimulatedPortWhileSet) {
    AckPeer peer;
    {
        ScopedSerialPortFactory use(
            [&] { return std::make_unique<PeerSerialPort>([&](int) { return &peer; }); });
        std::unique_ptr<SerialPort> port = CreateSerialPort();
        port->SetPortOpen(true);
        port->Output("SO1\r");
        EXPECT_EQ(port->Input().toString(), "ack:SO1\r");
    }
    EXPECT_NE(dynamic_cast<QtSerialPort*>(CreateSerialPort().get()), nullptr);
}

class SerialPortMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"ttyUSB1", "ttyS10", "ttyS2"}) {
            const QString path = data.file(QString("dev/") + name);
            WriteBytes(path, "");
            listed << path;
        }
        SerialPortMap::SetSystemPortLister([this] { return listed; });
    }
    void TearDown() override {
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }
    QString Dev(const char* name) const { return data.file(QString("dev/") + name); }
    void WriteMap(const QString& body) {
        WriteBytes(SerialPortMap::MapFile(), ("[Ports]\r\n" + body).toLatin1());
        Profile::ClearCache();
    }
    QStringList Ports() const {
        QStringList paths;
        for (int n = 1; n <= SerialPortMap::kMaxComPort; ++n) paths << SerialPortMap::DevicePath(n);
        while (!paths.isEmpty() && paths.last().isEmpty()) paths.removeLast();
        return paths;
    }

    TempDataRoot data;
    QStringList listed;
};

TEST_F(SerialPortMapTest, WithoutMapFileNumbersFollowTheListedPorts) {
    EXPECT_EQ(SerialPortMap::MapFile(), data.file("PortMap.ini"));
    EXPECT_EQ(Ports(), QStringList({Dev("ttyS2"), Dev("ttyS10"), Dev("ttyUSB1")}));
    EXPECT_EQ(SerialPortMap::AvailablePorts(), QList<int>({1, 2, 3}));
    EXPECT_EQ(SerialPortMap::DevicePath(0), "");
    EXPECT_EQ(SerialPortMap::DevicePath(17), "");
}

TEST_F(SerialPortMapTest, MapFileEntriesComeFirstAndMissingKeysTakeTheRest) {
    // COM2 names a listed port, COM5 a bare device name that is not there.
    WriteMap("COM2=" + Dev("ttyUSB1") + "\r\nCOM5 = ttyORVALIS9\r\n");
    EXPECT_EQ(Ports(), QStringList({Dev("ttyS2"), Dev("ttyUSB1"), Dev("ttyS10"), "", "/dev/ttyORVALIS9"}));
    EXPECT_EQ(SerialPortMap::AvailablePorts(), QList<int>({1, 2, 3}));

    // A link to a listed port is that port: it does not get a second number.
    ASSERT_TRUE(QFile::link(Dev("ttyS2"), Dev("chiller")));
    WriteMap("COM4=" + Dev("chiller") + "\r\n");
    EXPECT_EQ(Ports(), QStringList({Dev("ttyS10"), Dev("ttyUSB1"), "", Dev("chiller")}));
}

// No test reaches a device of the machine: without a port of the test's own, no number
// has a device, so a port search finds nothing to write to.
TEST(SerialPortMapInTests, ListsNoPortOfTheMachine) {
    TempDataRoot data;
    EXPECT_TRUE(SerialPortMap::AvailablePorts().isEmpty());
    for (int n = 1; n <= SerialPortMap::kMaxComPort; ++n) EXPECT_EQ(SerialPortMap::DevicePath(n), "") << n;
}

TEST_F(SerialPortMapTest, OverrideWinsOverTheMapFileUntilRemoved) {
    WriteMap("COM2=" + Dev("ttyUSB1") + "\r\n");
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialPortMap::SetOverride(2, pty.SlavePath());
    EXPECT_EQ(Ports(), QStringList({Dev("ttyS2"), pty.SlavePath(), Dev("ttyS10"), Dev("ttyUSB1")}));
    EXPECT_EQ(SerialPortMap::AvailablePorts(), QList<int>({1, 2, 3, 4}));
    SerialPortMap::SetOverride(2, "");
    EXPECT_EQ(SerialPortMap::DevicePath(2), Dev("ttyUSB1"));
}

}  // namespace
