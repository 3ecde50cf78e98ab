#pragma once
// Simulated thermocouple calibrators, one per serial model, as devices at the far
// end of a serial link (PeerSerialPort, or a pseudo-terminal through PtyPeerServer).
// Each keeps the temperature it was set to and answers as the model does:
//   EuroTron Unical   answers every byte of a frame 01 cmd d1 d2 d3 d4 sum with an
//                     acknowledgement (06), or with its echo; a frame whose checksum is
//                     wrong gets "?" in place of the last answer; command 27 sets tenths
//                     of a degree (d1 high byte, d2 low byte).
//   Martel 8001       keystrokes: digits, "-" and "." typed, CR enters the set point;
//                     "t", "S3" and "C" choose the thermocouple output (display 0.0);
//                     "d" answers the display, as "-5.0" + CR LF.
//   Martel 8010       command lines ending in CR: "OUT 50CEL" sets, "OUT?" answers
//                     "5.000000E+01" + CR LF, "*IDN?" answers its identity (by default
//                     "MARTEL,8010,108765,2.14" + CR LF);
//                     the set-up lines are taken silently, anything else gets "?".
//   Additel 221A      "255:W:STC:7:0:0:0" and "255:W:SVAL:50" answer "OK" + CR LF;
//                     anything else gets "?".
// Replies leave after the reply delay, measured on AppClock(), and are subject to
// the fault chosen. A calibrator may be served from another thread (PtyPeerServer)
// while the test or the simulator looks at it.
#include <QByteArray>
#include <QList>
#include <memory>
#include <mutex>

#include "platform/serial_peer.h"
#include "sim/pty_peer_server.h"

namespace Sim {

enum class CalibratorFault {
    None,
    NoReply,        // keeps silent
    GarbledReply,   // every reply byte but CR and LF moved up by one: same length, wrong text
    WrongChecksum,  // Unical: the echo of the checksum byte is off by one (text models: no effect)
    LateReply,      // replies leave after the late delay instead of the reply delay
    Refusal,        // every reply is "?" ("?" + CR LF for the text models)
};

class SimCalibrator : public SerialPeer {
  public:
    struct Write {
        qint64 atMs;  // AppClock().MonotonicMs() when it came in
        QByteArray bytes;
    };

    void SetFault(CalibratorFault fault) {
        std::lock_guard lock(mutex_);
        fault_ = fault;
    }
    CalibratorFault Fault() const { return fault_; }
    void SetReplyDelayMs(qint64 ms) {
        std::lock_guard lock(mutex_);
        replyDelayMs_ = ms;
    }
    void SetLateDelayMs(qint64 ms) {
        std::lock_guard lock(mutex_);
        lateDelayMs_ = ms;
    }

    // The temperature the calibrator is set to (°C).
    double Temperature() const {
        std::lock_guard lock(mutex_);
        return temperature_;
    }
    void SetTemperature(double t) {
        std::lock_guard lock(mutex_);
        temperature_ = t;
    }

    // Everything the program wrote, each write as it came, and all of it joined.
    QList<Write> Writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    QByteArray Received() const;
    void ClearWrites() {
        std::lock_guard lock(mutex_);
        writes_.clear();
    }

    void Receive(const QByteArray& bytes) override;
    QByteArray Send() override;
    bool ReplyPending() override {
        std::lock_guard lock(mutex_);
        return !pending_.isEmpty();
    }

  protected:
    // The model's handling of one byte the program wrote (called with the lock held).
    virtual void Take(char byte) = 0;
    // Queues a reply; the fault is applied here. checksumEcho marks the reply that
    // carries a frame's checksum.
    void Reply(const QByteArray& bytes, bool checksumEcho = false);
    // The text models' refusal of a line they do not know.
    void Refuse() { Reply("?\r\n"); }

    double temperature_ = 0;
    mutable std::mutex mutex_;

  private:
    struct Pending {
        qint64 dueMs;
        QByteArray bytes;
    };
    CalibratorFault fault_ = CalibratorFault::None;
    qint64 replyDelayMs_ = 20;
    qint64 lateDelayMs_ = 12000;
    QList<Write> writes_;
    QList<Pending> pending_;
};

class SimUnical : public SimCalibrator {
  public:
    enum class Answer { Acknowledge, Echo };
    void SetAnswer(Answer answer);

  protected:
    void Take(char byte) override;

  private:
    QByteArray frame_;
    Answer answer_ = Answer::Acknowledge;
};

class SimMartel8001 : public SimCalibrator {
  protected:
    void Take(char byte) override;

  private:
    QByteArray typed_;
    char lastKey_ = 0;
};

// Line-based models: each CR-terminated line goes to Line().
class SimLineCalibrator : public SimCalibrator {
  protected:
    void Take(char byte) override;
    virtual void Line(const QByteArray& line) = 0;

  private:
    QByteArray line_;
};

class SimMartel8010 : public SimLineCalibrator {
  public:
    // The answer to "*IDN?" without its CR LF.
    void SetIdentity(const QByteArray& identity);

  protected:
    void Line(const QByteArray& line) override;

  private:
    QByteArray identity_ = "MARTEL,8010,108765,2.14";
};

class SimAdditel221A : public SimLineCalibrator {
  protected:
    void Line(const QByteArray& line) override;
};

// A calibrator's lead on the simulated instrument, where the operator puts it: on the
// thermocouple input that a running thermocouple calibration has them connect, and off
// it again when that calibration's channel ends or is quit. Every other input, and every
// input outside a thermocouple calibration, reads the head.
class CalibratorLead {
  public:
    explicit CalibratorLead(SimCalibrator& calibrator);
    ~CalibratorLead();  // unplugged
    CalibratorLead(const CalibratorLead&) = delete;
    CalibratorLead& operator=(const CalibratorLead&) = delete;
};

// A simulated calibrator served on a pseudo-terminal that a COM number stands for, with
// its lead.
class CalibratorOnPty {
  public:
    CalibratorOnPty(std::unique_ptr<SimCalibrator> calibrator, int comPort);
    ~CalibratorOnPty();
    CalibratorOnPty(const CalibratorOnPty&) = delete;
    CalibratorOnPty& operator=(const CalibratorOnPty&) = delete;
    bool ok() const { return server_.Ok(); }
    int comPort() const { return comPort_; }
    SimCalibrator& calibrator() { return *calibrator_; }

  private:
    std::unique_ptr<SimCalibrator> calibrator_;
    PtyPeerServer server_;
    int comPort_;
    CalibratorLead lead_;
};

// --simulate: the calibrator of "Simulator.ini" ([Calibrator] Type and ComPort) on
// the configured or the first free COM number. Nothing for type -1 or when the
// pseudo-terminal could not be made.
std::unique_ptr<CalibratorOnPty> StartSimulatedCalibrator();

// The simulated calibrator of a type as gTcCalType numbers them (0 to 3); nullptr
// for the manual calibrator and unknown types.
std::unique_ptr<SimCalibrator> MakeSimCalibrator(int tcCalType);

}  // namespace Sim
