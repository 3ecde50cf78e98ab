// The chiller test utility's window shows the utility's state and passes the clicks on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/globals.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_protocols.h"
#include "instrument/chiller/forms/frmChillerTest.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/serial_peer.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"
#include "tests/support/window_input.h"

namespace {

// A PolyScience chiller as far as the window needs one.
class PolyScience : public SerialPeer {
  public:
    // Gathers bytes until a carriage return, handles each complete command and keeps any partial
    // tail for the next call. "RW" is answered "0\r", "SO0" and "SO1" are answered "!\r", and any
    // "SS…" command is recorded: "SS25.0\r" stores "SS25.0". Other commands get no reply.
    void Receive(const QByteArray& bytes) override {
        line += bytes;
        qsizetype cr;
        while ((cr = line.indexOf('\r')) >= 0) {
            const QByteArray c = line.left(cr);
            line.remove(0, cr + 1);
            if (c == "RW") out += "0\r";
            if (c == "SO0" || c == "SO1") out += "!\r";
            if (c.startsWith("SS")) setPoints.append(c);
        }
    }
    // Hands over the queued replies and empties the queue, so each reply is sent only once.
    QByteArray Send() override { return std::exchange(out, QByteArray()); }
    QByteArray line, out;
    QList<QByteArray> setPoints;
};

// An ambient sensor port whose readings are all 0; its Read returns 2.
class NoSensor final : public modUtils::AmbientSensorPort {
  public:
    int SetTempUnit(double) override { return 0; }
    int Read() override { return 2; }
    double GetTemp() override { return 0; }
    double GetDewPt() override { return 0; }
    double GetRH() override { return 0; }
};

// Counts as disabled only when the button is disabled and its style sheet also carries the gray
// #808080.
bool LooksDisabled(const QPushButton* b) {
    return !b->isEnabled() && b->styleSheet().contains("#808080", Qt::CaseInsensitive);
}

// The utility's surroundings: a virtual clock, no ambient sensor, the chiller's state reset.
class ChillerTestForm : public ::testing::Test {
  protected:
    // The sensor port is installed before the globals and chiller control are reset; the
    // destructor removes it and resets chiller control again.
    ChillerTestForm() {
        modUtils::SetAmbientSensorPort(&sensor);
        ResetCoreGlobals();
        ResetChillerControl();
    }
    ~ChillerTestForm() override {
        modUtils::SetAmbientSensorPort(nullptr);
        ResetChillerControl();
    }
    TempDataRoot data;
    VirtualClock clock;
    // Declared after the clock, so it is built after the clock and destroyed before it, while the
    // clock still exists.
    ScopedClock clockGuard{&clock};
    ScriptedPrompt operatorPrompt;
    FakeMainWindow window;
    NoSensor sensor;
};

}  // namespace

TEST_F(ChillerTestForm, FindsSendsAndCloses) {
    modChiller::ResetChillerProtocolState();
    modFileUtils::ResetTestLogState();
    SysParams[kSp_ChillerControl] = 0.0;
    SysParams[kSp_NoFlowSensorSwitch] = 1.0;
    SysParams[kSp_ChillerMin] = 10.0;
    PolyScience chiller;
    // Every serial port opened in this test reaches the chiller only on COM port 2, which is the
    // port the status line must name.
    ScopedSerialPortFactory factory([&chiller] {
        return std::make_unique<PeerSerialPort>(
            [&chiller](int port) { return port == 2 ? &chiller : nullptr; });
    });
    frmPeripherals::ReleaseControls();

    frmChillerTest form;
    int closes = 0;
    // Counts finished signals, so the test can check that Exit closes the dialog exactly once.
    QObject::connect(&form, &QDialog::finished, [&](int) { ++closes; });
    form.show();
    EXPECT_EQ(form.windowTitle(), "Chiller Test Utility");
    EXPECT_TRUE(gbChillerTestOpen);
    EXPECT_EQ(form.SonicClickChillerActionBtn->text(), "Find Chiller");
    EXPECT_EQ(form.TextSetpointFld->text(), "18");
    EXPECT_EQ(form.TextChillerTempFld->text(), "--");
    EXPECT_TRUE(LooksDisabled(form.SonicClickReadBtn));
    EXPECT_TRUE(LooksDisabled(form.SonicClickSendBtn));
    EXPECT_FALSE(form.UpDownSetpoint->isEnabled());
    EXPECT_TRUE(form.SonicClickExitBtn->isEnabled());

    form.SonicClickChillerActionBtn->click();
    EXPECT_EQ(form.TextStatus->text(), "PolyScience Chiller found on COM port 2");
    EXPECT_EQ(form.SonicClickChillerActionBtn->text(), "Chiller ON");
    EXPECT_TRUE(form.SonicClickSendBtn->isEnabled());
    EXPECT_EQ(form.UpDownSetpoint->maximum(), 40);

    // The up-down value is copied into the setpoint field, and Send issues it with one decimal: 25
    // gives "SS25.0".
    form.UpDownSetpoint->setValue(25);
    EXPECT_EQ(form.TextSetpointFld->text(), "25");
    form.SonicClickSendBtn->click();
    EXPECT_EQ(chiller.setPoints, QList<QByteArray>{"SS25.0"});

    form.SonicClickExitBtn->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(gbChillerTestOpen);
    // Leaving the utility sets kSp_ChillerControl from 0 to 1.
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);

    frmPeripherals::ReleaseControls();
}

// The utility owns the instrument while it is open: its close box leaves it as Exit does.
TEST_F(ChillerTestForm, TheCloseBoxLeavesAsExitDoes) {
    frmChillerTest form;
    int closes = 0;
    QObject::connect(&form, &QDialog::finished, [&](int) { ++closes; });
    form.show();
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "no close box shown";
    EXPECT_TRUE(gbChillerTestOpen);
    // The close box must take the same path as Exit, which asks for the on/off form; the prompt
    // fails the test if that form is not requested.
    operatorPrompt.ExpectForm("frmChillerOnOff");  // Exit leaves the chiller off: asked by hand
    WindowInput::CloseBox(form);
    WindowInput::Deliver();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(gbChillerTestOpen);
    EXPECT_TRUE(operatorPrompt.AllAnswered());
}
