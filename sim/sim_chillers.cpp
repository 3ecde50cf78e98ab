/*
 * Simulates a serial chiller answering the program on its link. Each write reaching Receive is
 * logged, added to an input buffer and split into commands by the model's framing: binary frames
 * for Merlin and Thermoflex, CR-ended text for Lytron and PolyScience. A command changes the on
 * state or set point and queues a reply with a due time, which Send hands out once that time has
 * passed. The bath temperature is advanced lazily on every Receive, Send, Now or Step, and changes
 * go to the coolant sink. One recursive mutex guards all state, because link and test threads both
 * call in.
 */
#include "sim/sim_chillers.h"

#include <cmath>
#include <cstdio>

#include "instrument/chiller/chiller_protocols.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/serial_port_map.h"
#include "sim/instrument.h"
#include "sim/sim_config.h"

namespace Sim {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using namespace ChillerWire;

// One clock serves both the bath steps and the reply due times, so both advance together.
qint64 NowMs() { return AppClock().MonotonicMs(); }

// These two models share the binary framed protocol; every other model speaks CR-ended text.
bool IsFramed(ChillerModel m) { return m == ChillerModel::MerlinM25 || m == ChillerModel::Thermoflex900; }

// The qualifier byte before a framed value: whole degrees or tenths.
constexpr quint8 kWholeDegrees = 0x10;
constexpr quint8 kTenths = 0x11;

// Packs the value big-endian as a signed 16-bit word, so -25 becomes 0xFFE7, sent as FF then E7;
// values outside the int16 range wrap.
QByteArray Word(int value) {
    const quint16 v = quint16(qint16(value));
    QByteArray b;
    b.append(char(v >> 8)).append(char(v & 0xFF));
    return b;
}

}  // namespace

// Names match by prefix after trimming and lowercasing, so "Merlin M25" and "ThermoFlex900" both
// parse, while the digit codes must match exactly; unknown text gives nullopt for the caller to
// default.
std::optional<ChillerModel> ChillerModelFromText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "0" || t.startsWith("merlin")) return ChillerModel::MerlinM25;
    if (t == "1" || t.startsWith("thermoflex") || t == "framed" || t == "thermo")
        return ChillerModel::Thermoflex900;
    if (t == "2" || t.startsWith("lytron")) return ChillerModel::LytronKodiak;
    if (t == "3" || t.startsWith("polyscience")) return ChillerModel::PolyScience;
    return std::nullopt;
}

// Phrases must match exactly; empty text counts as None, so a missing key means no fault.
std::optional<ChillerFault> ChillerFaultFromText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == "none") return ChillerFault::None;
    if (t == "no reply") return ChillerFault::NoReply;
    if (t == "garbled") return ChillerFault::Garbled;
    if (t == "wrong checksum") return ChillerFault::WrongChecksum;
    if (t == "late reply") return ChillerFault::LateReply;
    if (t == "question mark" || t == "?") return ChillerFault::QuestionMark;
    return std::nullopt;
}

SimChiller::SimChiller(ChillerModel model) : SimChiller(model, Params()) {}

// The chiller starts off, and lastMs_ of -1 makes the first step only record the time.
SimChiller::SimChiller(ChillerModel model, const Params& params)
    : model_(model), params_(params), setPoint_(params.setPoint), bathTemp_(params.bathTemp) {}

void SimChiller::SetFault(ChillerFault fault) {
    Lock lock(mutex_);
    fault_ = fault;
}

void SimChiller::SetReplyTransform(std::function<QByteArray(const QByteArray&)> transform) {
    Lock lock(mutex_);
    transform_ = std::move(transform);
}

void SimChiller::SetCoolantSink(std::function<void(double, bool)> sink) {
    Lock lock(mutex_);
    sink_ = std::move(sink);
    // The sink is called at once with the present state, so its consumer starts in step with the
    // bath.
    if (sink_) sink_(bathTemp_, on_);
}

// Takes no lock itself: it is reached only from StepLocked and Command, whose callers already hold
// mutex_.
void SimChiller::Feed(double temp, bool flowing) {
    if (sink_) sink_(temp, flowing);
}

// First-order approach T = target + (T − target)·e^(−dt/τ); for example, on with set point 20,
// bath 18, τ 90 s and dt 1 s gives 20 − 2·0.98895 ≈ 18.022. A first call or a clock that went
// backwards only records the time. The sink hears of a step only when that step alone moves the
// bath by 0.005 K or more.
void SimChiller::StepLocked(qint64 nowMs) {
    if (lastMs_ < 0 || nowMs < lastMs_) {
        lastMs_ = nowMs;
        return;
    }
    const double dt = (nowMs - lastMs_) / 1000.0;
    lastMs_ = nowMs;
    if (dt <= 0) return;
    const double target = on_ ? setPoint_ : params_.roomTemp;
    const double tau = on_ ? params_.onTauS : params_.offTauS;
    const double before = bathTemp_;
    bathTemp_ = target + (bathTemp_ - target) * std::exp(-dt / tau);
    if (std::abs(bathTemp_ - before) >= 0.005) Feed(bathTemp_, on_);
}

void SimChiller::Step() {
    Lock lock(mutex_);
    StepLocked(NowMs());
}

// Steps first so the returned state is the one at the present time.
SimChiller::State SimChiller::Now() {
    Lock lock(mutex_);
    StepLocked(NowMs());
    return {on_, setPoint_, bathTemp_};
}

QList<QByteArray> SimChiller::Received() {
    Lock lock(mutex_);
    return received_;
}

void SimChiller::ClearReceived() {
    Lock lock(mutex_);
    received_.clear();
}

// Stepping before parsing makes an on/off or set-point command act on the bath reached at the
// command's time. received_ keeps each write whole for tests, while input_ carries a partial
// command over to the next write.
void SimChiller::Receive(const QByteArray& bytes) {
    Lock lock(mutex_);
    StepLocked(NowMs());
    received_.append(bytes);
    input_ += bytes;
    if (IsFramed(model_))
        HandleFramed();
    else if (model_ == ChillerModel::LytronKodiak)
        HandleLytron();
    else
        HandlePolyScience();
}

// Replies leave in queue order once due; a due reply behind one that is not yet due waits for a
// later Send.
QByteArray SimChiller::Send() {
    Lock lock(mutex_);
    const qint64 now = NowMs();
    StepLocked(now);
    QByteArray out;
    while (!pending_.isEmpty() && pending_.front().dueMs <= now) out += pending_.takeFirst().bytes;
    return out;
}

// True even when nothing is due yet, such as a LateReply answer waiting out lateReplyMs.
bool SimChiller::ReplyPending() {
    Lock lock(mutex_);
    return !pending_.isEmpty();
}

// Runs with mutex_ held by the caller. The fault is applied first, then the transform, so the
// transform sees the faulted bytes. NoReply drops the reply. WrongChecksum flips the lowest bit of
// a framed reply's last byte, and on text replies falls through to Garbled, which XORs every byte
// with 0xA5 and keeps the length.
void SimChiller::Reply(QByteArray reply) {
    switch (fault_) {
        case ChillerFault::None:
            break;
        case ChillerFault::NoReply:
            return;
        case ChillerFault::QuestionMark:
            reply = "?\r";
            break;
        case ChillerFault::WrongChecksum:
            if (IsFramed(model_)) {
                reply.back() = char(quint8(reply.back()) ^ 0x01);
                break;
            }
            [[fallthrough]];
        case ChillerFault::Garbled:
            for (char& c : reply) c = char(quint8(c) ^ 0xA5);
            break;
        case ChillerFault::LateReply:
            break;
    }
    if (transform_) reply = transform_(reply);
    // LateReply only changes the delay, not the bytes.
    const qint64 delay = fault_ == ChillerFault::LateReply ? params_.lateReplyMs : params_.replyDelayMs;
    pending_.append({NowMs() + delay, reply});
}

// Frames start at the lead byte; anything else on the line is noise and is skipped.
void SimChiller::HandleFramed() {
    // Each pass drops everything before the next lead byte, then waits for more input while
    // FrameLength gives 0 or the frame is not all there. A frame that fails FrameOk loses only its
    // lead byte, so a real lead byte inside it is still found.
    for (;;) {
        const qsizetype lead = input_.indexOf(char(kLead));
        if (lead < 0) {
            input_.clear();
            return;
        }
        input_.remove(0, lead);
        const int length = FrameLength(input_);
        if (length == 0 || input_.size() < length) return;
        const QByteArray frame = input_.left(length);
        if (!FrameOk(frame, quint8(frame[3]))) {
            input_.remove(0, 1);  // not a frame after all: look for the next lead byte
            continue;
        }
        input_.remove(0, length);
        Command(frame);
    }
}

// Lytron commands are LF, text, CR; text without its LF is noise.
void SimChiller::HandleLytron() {
    // Each CR ends a line, and only the text after the line's last LF is a command: "xx\nT\r"
    // gives "T", while "T\r" alone is dropped.
    qsizetype cr;
    while ((cr = input_.indexOf('\r')) >= 0) {
        const QByteArray line = input_.left(cr);
        input_.remove(0, cr + 1);
        const qsizetype lf = line.lastIndexOf('\n');
        if (lf >= 0) Command(line.mid(lf + 1));
    }
}

// Unlike Lytron, the LF is optional: "\nRT\r" and "RT\r" both give "RT".
void SimChiller::HandlePolyScience() {
    qsizetype cr;
    while ((cr = input_.indexOf('\r')) >= 0) {
        QByteArray line = input_.left(cr);
        input_.remove(0, cr + 1);
        const qsizetype lf = line.lastIndexOf('\n');
        if (lf >= 0) line = line.mid(lf + 1);
        Command(line);
    }
}

// A framed command has its code at byte 3, the data length at byte 4 and the data from byte 5.
// Thermoflex sends values in tenths and Merlin in whole degrees: a bath of 18.26 becomes 183
// (0x00B7, qualifier 0x11) or 18 (0x0012, qualifier 0x10). Unknown framed commands get no reply.
void SimChiller::Command(const QByteArray& c) {
    const bool thermoflex = model_ == ChillerModel::Thermoflex900;
    switch (model_) {
        case ChillerModel::MerlinM25:
        case ChillerModel::Thermoflex900: {
            const quint8 command = quint8(c[3]);
            const QByteArray data = c.mid(5, quint8(c[4]));
            const quint8 qualifier = thermoflex ? kTenths : kWholeDegrees;
            auto value = [&](double t) {
                return thermoflex ? int(std::lround(t * 10)) : int(std::lround(t));
            };
            if (command == kCmdStatus) {
                // Only the first status byte is set, to the on flag; the rest stay zero.
                QByteArray status(thermoflex ? 5 : 2, 0);
                status[0] = char(on_ ? 1 : 0);
                Reply(Frame(kCmdStatus, status));
            } else if (command == kCmdOnOff && !data.isEmpty()) {
                // Only a first data byte of 1 switches the chiller on; any other value switches it
                // off. The reply echoes the data.
                on_ = data[0] == 1;
                Feed(bathTemp_, on_);
                Reply(Frame(kCmdOnOff, data));
            } else if (command == kCmdRequestSetPt) {
                Reply(Frame(kCmdRequestSetPt, char(qualifier) + Word(value(setPoint_))));
            } else if (command == kCmdSetSetPt && data.size() == 2) {
                const int v = qint16(quint16((quint8(data[0]) << 8) | quint8(data[1])));
                setPoint_ = thermoflex ? v / 10.0 : v;
                Reply(Frame(kCmdSetSetPt, char(qualifier) + data));
            } else if (command == kCmdReadTemp) {
                Reply(Frame(kCmdReadTemp, char(qualifier) + Word(value(bathTemp_))));
            }
            return;
        }
        case ChillerModel::LytronKodiak: {
            if (c == "R") {
                // The status is eight digits whose last one is 1 while the chiller is on.
                Reply(LytronCommand("R " + QByteArray(on_ ? "00000001" : "00000000")));
            } else if (c == "W80" || c == "W40") {
                on_ = c == "W80";
                Feed(bathTemp_, on_);
                Reply(params_.lytronBareOnOff ? c : LytronCommand(c));
            } else if (c.startsWith("P") && c.size() == 5) {
                bool ok = false;
                const int v = c.mid(1).toInt(&ok, 16);
                if (ok) setPoint_ = v / 100.0;
            } else if (c == "T") {
                // The reading is clamped at zero and sent in hundredths as uppercase hex padded to
                // four digits: 18.5 becomes 1850, sent as "073A".
                const int v = int(std::lround(std::max(0.0, bathTemp_) * 100));
                const QByteArray digits = QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
                Reply(LytronCommand("T " + digits + (params_.lytronPaddedReading ? " " : "")));
            } else {
                // Any other text, including a P command of the wrong length, is answered LF "?"
                // CR.
                Reply("\n?\r");
            }
            return;
        }
        case ChillerModel::PolyScience: {
            if (c == "RW") {
                Reply(params_.polyScienceStatusUnknown ? "?\r" : on_ ? "1\r" : "0\r");
            } else if (c == "SO1" || c == "SO0") {
                on_ = c == "SO1";
                Feed(bathTemp_, on_);
                Reply("!\r");
            } else if (c.startsWith("SS")) {
                bool ok = false;
                // "SS20.5" sets 20.5 and answers "!"; text that does not parse keeps the set point
                // and answers "?".
                const double v = c.mid(2).toDouble(&ok);
                if (ok) setPoint_ = v;
                Reply(ok ? "!\r" : "?\r");
            } else if (c == "RT") {
                char text[32];
                // The reading has a sign, one decimal and is zero-padded to six characters: 18.26
                // gives "+018.3" CR.
                std::snprintf(text, sizeof text, "%+06.1f\r", bathTemp_);
                Reply(text);
            } else {
                Reply("?\r");
            }
            return;
        }
    }
}

// ---- On a pseudo-terminal ------------------------------------------------------------------

ChillerOnPty::ChillerOnPty(ChillerModel model, int comPort, const SimChiller::Params& params)
    : chiller_(model, params), server_(chiller_), comPort_(comPort) {
    // chiller_ is declared before server_, so it is built before the server that refers to it
    // starts serving.
    server_.ServeAs(comPort_);
}

// The model defaults to Thermoflex when Type is missing or unknown, and [Faults] NoChillerReply
// overrides any named Fault. The result is null when no COM number is available or the
// pseudo-terminal fails.
std::unique_ptr<ChillerOnPty> StartSimulatedChiller() {
    const QString ini = ConfigPath();
    const Config config = LoadConfig(ini);
    const ChillerModel model = ChillerModelFromText(Profile::GetString(ini, "Chiller", "Type"))
                                   .value_or(ChillerModel::Thermoflex900);
    ChillerFault fault =
        ChillerFaultFromText(Profile::GetString(ini, "Chiller", "Fault")).value_or(ChillerFault::None);
    if (config.faults.noChillerReply) fault = ChillerFault::NoReply;

    // The configured COM number, else the first that stands for no device.
    const int port = PtyPeerServer::ComPortFor(Profile::GetString(ini, "Chiller", "Port").toInt());
    if (port == 0) return nullptr;

    SimChiller::Params params;
    params.bathTemp = config.env.coolantTemp;
    params.roomTemp = config.env.roomTemp;
    auto chiller = std::make_unique<ChillerOnPty>(model, port, params);
    if (!chiller->ok()) return nullptr;
    chiller->chiller().SetFault(fault);
    // A chiller that cannot reach its set point (a failing compressor, a bath too small for the
    // load): while it runs, its coolant stays at this temperature.
    const QString held = Profile::GetString(ini, "Chiller", "HeldAt").trimmed();
    bool number = false;
    const double heldAt = held.toDouble(&number);
    // HeldAt is used only when it is a finite number from −20 to 100; otherwise the sink passes
    // the bath temperature through.
    const bool holds = number && std::isfinite(heldAt) && heldAt >= -20 && heldAt <= 100;
    // Because SetCoolantSink calls the sink at once, the instrument receives the starting bath
    // state here.
    chiller->chiller().SetCoolantSink([holds, heldAt](double celsius, bool flowing) {
        TheInstrument().SetCoolantTemp(holds && flowing ? heldAt : celsius);
        TheInstrument().SetCoolantFlowing(flowing);
    });
    return chiller;
}

}  // namespace Sim
