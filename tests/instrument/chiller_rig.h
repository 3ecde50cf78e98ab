#pragma once
// A bench for the chiller code: simulated chillers (or scripted devices) on COM
// ports through the serial-port factory, the virtual clock, a fresh data root, a
// scripted operator, the main window's fake and a scripted ambient sensor.
#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "instrument/ambient/ambient_sensor.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_protocols.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/clock.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "sim/sim_chillers.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

// A device that answers every write with the next of a list of replies (then keeps
// silent) and records every write.
class ScriptedPeer : public SerialPeer {
  public:
    explicit ScriptedPeer(QList<QByteArray> replies = {}) : replies_(std::move(replies)) {}
    void Receive(const QByteArray& bytes) override {
        writes.append(bytes);
        if (!replies_.isEmpty()) out_ += replies_.takeFirst();
    }
    QByteArray Send() override { return std::exchange(out_, QByteArray()); }
    QList<QByteArray> writes;

  private:
    QList<QByteArray> replies_;
    QByteArray out_;
};

// Hands on what another peer sends a few bytes per poll, as a slow line would.
class TricklePeer : public SerialPeer {
  public:
    TricklePeer(SerialPeer& inner, int bytesPerPoll) : inner_(inner), step_(bytesPerPoll) {}
    void Receive(const QByteArray& bytes) override { inner_.Receive(bytes); }
    QByteArray Send() override {
        held_ += inner_.Send();
        const QByteArray out = held_.left(step_);
        held_.remove(0, out.size());
        return out;
    }

  private:
    SerialPeer& inner_;
    int step_;
    QByteArray held_;
};

// The ambient sensor with a fixed reading (or none).
class FixedAmbient : public modUtils::AmbientSensorPort {
  public:
    int SetTempUnit(double) override { return 0; }
    int Read() override { return valid ? 0 : 3; }
    double GetTemp() override { return 22.0; }
    double GetDewPt() override { return dewPoint; }
    double GetRH() override { return 40.0; }
    bool valid = true;
    double dewPoint = 5.0;
};

class ChillerRig : public ::testing::Test {
  protected:
    ChillerRig()
        : clockGuard_(&clock), factory_([this] {
              return std::make_unique<PeerSerialPort>([this](int port) -> SerialPeer* {
                  const auto it = peers.find(port);
                  return it == peers.end() ? nullptr : it->second;
              });
          }) {
        frmPeripherals::ReleaseControls();  // the controls come from this rig's factory
        modUtils::SetAmbientSensorPort(&ambient);
        SysParams[kSp_ChillerMin] = 10.0;
        SysParams[kSp_ChillerMax] = 40.0;
        SysParams[kSp_ChillerDefaultTemp] = 18.0;
        SysParams[kSp_ChillerFixedTemp] = 0.0;
        SysParams[kSp_ChillerControl] = 1.0;
        SysParams[kSp_NoFlowSensorSwitch] = 1.0;  // no flow switch unless a test fits one
        gChillerDefaultSetPt = 0;
    }
    ~ChillerRig() override {
        frmPeripherals::ReleaseControls();
        modUtils::SetAmbientSensorPort(nullptr);
        ResetChillerControl();
    }

    // A simulated chiller of the model on COM n, with the program set up to use it.
    Sim::SimChiller& Chiller(Sim::ChillerModel model, int port = 3,
                             const Sim::SimChiller::Params& params = Sim::SimChiller::Params()) {
        chillers_.push_back(std::make_unique<Sim::SimChiller>(model, params));
        peers[port] = chillers_.back().get();
        gChillerComPort = short(port);
        gChillerType = short(model);
        return *chillers_.back();
    }
    // A device that never answers on COM n.
    void SilentPort(int port) {
        silent_.push_back(std::make_unique<ScriptedPeer>());
        peers[port] = silent_.back().get();
    }

    QStringList LogLines(const QString& name) const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + name, lines);
        return lines;
    }
    bool Logged(const QString& name, const QString& text) const {
        for (const QString& line : LogLines(name))
            if (line.contains(text)) return true;
        return false;
    }
    double Seconds() const { return clock.MonotonicMs() / 1000.0; }

    TempDataRoot data;
    VirtualClock clock;
    ScriptedPrompt operatorPrompt;
    FakeMainWindow window;
    FixedAmbient ambient;
    std::map<int, SerialPeer*> peers;

  private:
    ScopedClock clockGuard_;
    ScopedSerialPortFactory factory_;
    std::vector<std::unique_ptr<Sim::SimChiller>> chillers_;
    std::vector<std::unique_ptr<ScriptedPeer>> silent_;
};

inline QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }
