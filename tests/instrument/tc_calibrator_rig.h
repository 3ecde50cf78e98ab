#pragma once
// A bench for the calibrator drivers: simulated devices on COM ports through the
// serial-port factory, the virtual clock, a fresh data root, a scripted operator and
// the calibration windows' fake.
#include <gtest/gtest.h>

#include <QStringList>
#include <map>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/test_log.h"
#include "instrument/calibrator/tc_calibrators.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/clock.h"
#include "platform/serial_peer.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sim/sim_calibrators.h"
#include "tests/support/fakes.h"
#include "tests/support/test_env.h"

// A device that answers every write with the next of a list of fixed replies
// (after the last one it keeps silent), and records what it got.
class FixedReplyPeer : public SerialPeer {
  public:
    explicit FixedReplyPeer(QList<QByteArray> replies = {}) : replies_(std::move(replies)) {}
    void Receive(const QByteArray& bytes) override {
        received += bytes;
        if (!replies_.isEmpty()) out_ += replies_.takeFirst();
    }
    QByteArray Send() override { return std::exchange(out_, QByteArray()); }
    QByteArray received;

  private:
    QList<QByteArray> replies_;
    QByteArray out_;
};

class TcCalibratorRig : public ::testing::Test {
  protected:
    TcCalibratorRig()
        : clockGuard_(&clock), factory_([this] {
              return std::make_unique<PeerSerialPort>([this](int port) -> SerialPeer* {
                  const auto it = peers.find(port);
                  return it == peers.end() ? nullptr : it->second;
              });
          }) {
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();  // the controls come from this rig's factory
    }
    ~TcCalibratorRig() override {
        modTcComm::ResetTcComm();
        frmPeripherals::ReleaseControls();
    }

    // A simulated calibrator of the type on the port, owned by the rig.
    Sim::SimCalibrator& Put(int port, int type) {
        owned_.push_back(Sim::MakeSimCalibrator(type));
        peers[port] = owned_.back().get();
        return *owned_.back();
    }
    // A calibrator of the type on its own port, found and remembered.
    Sim::SimCalibrator& Found(int port, short type) {
        Sim::SimCalibrator& sim = Put(port, type);
        gTcCalType = type;
        gTcCalComPort = short(port);
        return sim;
    }

    QStringList TestLogLines() const {
        QStringList lines;
        TextFile::ReadLines(gsLogPath + "TestLog.txt", lines);
        return lines;
    }
    qint64 ElapsedMs() const { return clock.MonotonicMs(); }

    TempDataRoot data;
    VirtualClock clock;
    ScriptedPrompt prompts;  // any message box not expected fails the test
    FakeCalibration calibration;
    std::map<int, SerialPeer*> peers;

  private:
    ScopedClock clockGuard_;
    ScopedSerialPortFactory factory_;
    std::vector<std::unique_ptr<Sim::SimCalibrator>> owned_;
};
