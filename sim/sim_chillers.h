#pragma once
// Simulated chillers, one per protocol family, answering the program's commands as
// the chillers do. The bath runs to the set point while the chiller is on and drifts
// to the room while it is off; its temperature and whether the coolant flows go to a
// sink (the simulated instrument's coolant). A chiller can be attached to the
// program's serial interface directly (PeerSerialPort) or served on a
// pseudo-terminal from a thread of its own (ChillerOnPty), so the program's real
// serial port talks to it. Named faults change every reply.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/serial_peer.h"
#include "sim/pty_peer_server.h"

namespace Sim {

// The numbers are the program's chiller types.
enum class ChillerModel { MerlinM25 = 0, Thermoflex900 = 1, LytronKodiak = 2, PolyScience = 3 };

enum class ChillerFault {
    None,
    NoReply,        // silent
    Garbled,        // every reply byte changed, the length kept
    WrongChecksum,  // framed replies with a wrong last byte; text replies garbled as above
    LateReply,      // replies come lateReplyMs after the command, past every wait
    QuestionMark,   // every reply is "?" CR
};

// "merlin", "thermoflex", "lytron", "polyscience" or the type number 0..3.
std::optional<ChillerModel> ChillerModelFromText(const QString& text);
// "none", "no reply", "garbled", "wrong checksum", "late reply", "question mark".
std::optional<ChillerFault> ChillerFaultFromText(const QString& text);

class SimChiller : public SerialPeer {
  public:
    struct Params {
        double bathTemp = 18;       // °C at the start
        double roomTemp = 22;       // where the bath drifts while the chiller is off
        double setPoint = 20;       // °C until the program sends one
        double onTauS = 90;         // time constant towards the set point while on
        double offTauS = 1800;      // towards the room while off
        qint64 replyDelayMs = 20;   // a chiller's own answer time
        qint64 lateReplyMs = 8000;  // LateReply: past the wait, and the next exchange
        // Where a protocol leaves a reply's form open, the other forms a chiller may use.
        bool lytronBareOnOff = false;           // Lytron on/off answered by the command alone, no LF or CR
        bool lytronPaddedReading = false;       // Lytron temperature with a blank before its CR (nine bytes)
        bool polyScienceStatusUnknown = false;  // PolyScience status answered "?" CR
    };

    explicit SimChiller(ChillerModel model);
    SimChiller(ChillerModel model, const Params& params);

    // Called by the link (any thread).
    void Receive(const QByteArray& bytes) override;
    QByteArray Send() override;
    bool ReplyPending() override;

    ChillerModel model() const { return model_; }
    void SetFault(ChillerFault fault);
    // Changes each reply before it goes out (tests of replies of the right length and the wrong form).
    void SetReplyTransform(std::function<QByteArray(const QByteArray&)> transform);
    // Receives the coolant temperature and flow whenever the bath moves or the chiller switches.
    void SetCoolantSink(std::function<void(double celsius, bool flowing)> sink);

    // Moves the bath on to the program clock's present time.
    void Step();
    struct State {
        bool on = false;
        double setPoint = 0;
        double bathTemp = 0;
    };
    State Now();
    // Every write the chiller received, one entry per write, oldest first.
    QList<QByteArray> Received();
    void ClearReceived();

  private:
    void StepLocked(qint64 nowMs);
    void HandleFramed();
    void HandleLytron();
    void HandlePolyScience();
    void Command(const QByteArray& command);
    void Reply(QByteArray reply);
    void Feed(double temp, bool flowing);

    struct Pending {
        qint64 dueMs;
        QByteArray bytes;
    };

    const ChillerModel model_;
    const Params params_;
    std::recursive_mutex mutex_;
    QByteArray input_;
    QList<Pending> pending_;
    QList<QByteArray> received_;
    ChillerFault fault_ = ChillerFault::None;
    std::function<QByteArray(const QByteArray&)> transform_;
    std::function<void(double, bool)> sink_;
    bool on_ = false;
    double setPoint_;
    double bathTemp_;
    qint64 lastMs_ = -1;
};

// A simulated chiller served on a pseudo-terminal that a COM number of the port map stands for.
class ChillerOnPty {
  public:
    ChillerOnPty(ChillerModel model, int comPort, const SimChiller::Params& params = SimChiller::Params());
    bool ok() const { return server_.Ok(); }
    int comPort() const { return comPort_; }
    SimChiller& chiller() { return chiller_; }

  private:
    SimChiller chiller_;
    PtyPeerServer server_;
    int comPort_;
};

// --simulate: the chiller of "Simulator.ini" ([Chiller] Type, Port, Fault; framed
// byte protocol by default) on a free COM number, driving the simulated instrument's
// coolant. Nothing when the pseudo-terminal could not be made.
std::unique_ptr<ChillerOnPty> StartSimulatedChiller();

}  // namespace Sim
