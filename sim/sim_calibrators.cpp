/*
 * Simulated calibrators sit at the device end of a serial link. Receive logs each write and feeds
 * its bytes one at a time to the model's Take, all under the mutex. Models queue answers through
 * Reply, which applies the fault and stamps a due time; Send hands over those whose time has come.
 * StartSimulatedCalibrator builds the configured model, serves it on a pseudo-terminal under a COM
 * number and plugs its lead into the simulated instrument's thermocouple inputs.
 */
#include "sim/sim_calibrators.h"

#include <QString>

#include "calibration/tc_calibration.h"
#include "platform/clock.h"
#include "platform/serial_port_map.h"
#include "sim/instrument.h"
#include "sim/sim_config.h"

namespace Sim {

namespace {

qint64 NowMs() { return AppClock().MonotonicMs(); }

// The add wraps through unsigned char, so "OK\r\n" becomes "PL\r\n".
QByteArray Garbled(QByteArray bytes) {
    for (char& c : bytes)
        if (c != '\r' && c != '\n') c = char(static_cast<unsigned char>(c) + 1);
    return bytes;
}

}  // namespace

// Writes "OUT" and "?\r" join to "OUT?\r".
QByteArray SimCalibrator::Received() const {
    std::lock_guard lock(mutex_);
    QByteArray all;
    for (const Write& w : writes_) all += w.bytes;
    return all;
}

void SimCalibrator::Receive(const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    writes_.append({NowMs(), bytes});
    // The lock stays held through Take, which is why Reply and the models touch their state
    // without locking.
    for (const char byte : bytes) Take(byte);
}

QByteArray SimCalibrator::Send() {
    std::lock_guard lock(mutex_);
    QByteArray out;
    const qint64 now = NowMs();
    while (!pending_.isEmpty() && pending_.first().dueMs <= now) out += pending_.takeFirst().bytes;
    return out;
}

// Called only from Take, with the mutex already held.
void SimCalibrator::Reply(const QByteArray& bytes, bool checksumEcho) {
    QByteArray out = bytes;
    qint64 delay = replyDelayMs_;
    switch (fault_) {
        case CalibratorFault::None:
            break;
        case CalibratorFault::NoReply:
            return;
        case CalibratorFault::GarbledReply:
            out = Garbled(out);
            break;
        case CalibratorFault::WrongChecksum:
            if (checksumEcho && !out.isEmpty()) out.back() = char(static_cast<unsigned char>(out.back()) + 1);
            break;
        case CalibratorFault::LateReply:
            delay = lateDelayMs_;
            break;
        case CalibratorFault::Refusal:
            // A reply ending in LF marks a text model, which gets "?" + CR LF; the Unical gets a
            // bare "?".
            out = bytes.endsWith('\n') ? QByteArray("?\r\n") : QByteArray("?");
            break;
    }
    // With the clock at 1000 ms and the default delay of 20, the reply is due at 1020.
    pending_.append({NowMs() + delay, out});
}

// ---- EuroTron Unical -----------------------------------------------------------------------

void SimUnical::SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void SimUnical::Take(char byte) {
    // A stray byte outside a frame is refused and dropped.
    if (frame_.isEmpty() && byte != 0x01) {
        Reply("?");  // not the start of a frame
        return;
    }
    frame_.append(byte);
    const QByteArray answer = answer_ == Answer::Echo ? QByteArray(1, byte) : QByteArray("\x06");
    if (frame_.size() < 7) {
        Reply(answer);
        return;
    }
    const auto at = [this](int i) { return static_cast<unsigned char>(frame_[i]); };
    // Data bytes 0x00 0xFA 0x00 0x00 sum to 250, and 250 & 0x7F gives 122 as the expected
    // checksum.
    const int sum = (at(2) + at(3) + at(4) + at(5)) & 0x7F;
    if (at(6) != sum) {
        Reply("?");
    } else {
        Reply(answer, true);
        // d1 0xFF and d2 0xCE read as signed 16-bit -50, which sets -5.0 °C.
        if (at(1) == 27) temperature_ = static_cast<qint16>((at(2) << 8) | at(3)) / 10.0;
    }
    // Cleared after the seventh byte whether the checksum matched or not, so the next byte must
    // start a new frame.
    frame_.clear();
}

// ---- Martel 8001 -----------------------------------------------------------------------------

void SimMartel8001::Take(char byte) {
    const char previous = lastKey_;
    lastKey_ = byte;
    // The key after "S" is swallowed even when it is a digit, so it never reaches the set point.
    if (previous == 'S') return;  // the thermocouple type after "S"
    if ((byte >= '0' && byte <= '9') || byte == '-' || byte == '.') {
        typed_.append(byte);
    } else if (byte == '\r') {
        bool ok = false;
        // An empty or unparsable entry leaves the temperature unchanged.
        const double value = QString::fromLatin1(typed_).toDouble(&ok);
        if (ok) temperature_ = value;
        typed_.clear();
    } else if (byte == 't') {
        temperature_ = 0;  // thermocouple output starts at 0.0
        typed_.clear();
    } else if (byte == 'd') {
        Reply(QString::number(temperature_, 'f', 1).toLatin1() + "\r\n");
    }
}

// ---- Line-based models -------------------------------------------------------------------------

void SimLineCalibrator::Take(char byte) {
    // LF is dropped so CR LF also ends one line; a partial line is kept across writes.
    if (byte != '\r') {
        if (byte != '\n') line_.append(byte);
        return;
    }
    const QByteArray line = line_;
    line_.clear();
    Line(line);
}

void SimMartel8010::SetIdentity(const QByteArray& identity) {
    std::lock_guard lock(mutex_);
    identity_ = identity;
}

void SimMartel8010::Line(const QByteArray& line) {
    static const QList<QByteArray> setupLines = {"OUT", "TSENS_TYPE TC", "TC_TYPE T", "CJC_STATE ON"};
    // Set-up lines are accepted with no reply at all.
    if (setupLines.contains(line)) return;
    if (line == "*IDN?") {
        Reply(identity_ + "\r\n");
    } else if (line == "OUT?") {
        Reply(QString::asprintf("%.6E", temperature_).toLatin1() + "\r\n");
    } else if (line.startsWith("OUT ") && line.endsWith("CEL")) {
        bool ok = false;
        // "OUT 50CEL" has 9 bytes, so mid(4, 2) takes "50".
        const double value = QString::fromLatin1(line.mid(4, line.size() - 7)).toDouble(&ok);
        if (ok)
            temperature_ = value;
        else
            Refuse();
    } else {
        Refuse();
    }
}

void SimAdditel221A::Line(const QByteArray& line) {
    if (line == "255:W:STC:7:0:0:0") {
        Reply("OK\r\n");
        return;
    }
    if (line.startsWith("255:W:SVAL:")) {
        bool ok = false;
        // "255:W:SVAL:50" yields "50"; an unparsable value falls through to the refusal.
        const double value = QString::fromLatin1(line.mid(11)).toDouble(&ok);
        if (ok) {
            temperature_ = value;
            Reply("OK\r\n");
            return;
        }
    }
    Refuse();
}

std::unique_ptr<SimCalibrator> MakeSimCalibrator(int tcCalType) {
    switch (tcCalType) {
        case 0:
            return std::make_unique<SimUnical>();
        case 1:
            return std::make_unique<SimMartel8001>();
        case 2:
            return std::make_unique<SimMartel8010>();
        case 3:
            return std::make_unique<SimAdditel221A>();
        default:
            return nullptr;
    }
}

CalibratorLead::CalibratorLead(SimCalibrator& calibrator) {
    for (int tc = 1; tc <= 3; ++tc)
        TheInstrument().SetTcSource(tc, [&calibrator, tc]() -> std::optional<double> {
            // While no calibration has its lead on this input, no value is given.
            if (modTcCal::CalibratorLeadChannel() != tc) return std::nullopt;
            return calibrator.Temperature();
        });
}

CalibratorLead::~CalibratorLead() {
    for (int tc = 1; tc <= 3; ++tc) TheInstrument().SetTcSource(tc, nullptr);
}

CalibratorOnPty::CalibratorOnPty(std::unique_ptr<SimCalibrator> calibrator, int comPort)
    : calibrator_(std::move(calibrator)), server_(*calibrator_), comPort_(comPort), lead_(*calibrator_) {
    server_.ServeAs(comPort_);
}

CalibratorOnPty::~CalibratorOnPty() = default;

std::unique_ptr<CalibratorOnPty> StartSimulatedCalibrator() {
    const CalibratorSpec spec = LoadConfig(ConfigPath()).calibrator;
    std::unique_ptr<SimCalibrator> sim = MakeSimCalibrator(spec.type);
    if (!sim) return nullptr;
    const int port = PtyPeerServer::ComPortFor(spec.comPort);
    // 0 means every COM number is taken.
    if (port == 0) return nullptr;
    // A room-temperature reading until the program sets it.
    sim->SetTemperature(LoadConfig(ConfigPath()).env.roomTemp);
    auto served = std::make_unique<CalibratorOnPty>(std::move(sim), port);
    // If the pseudo-terminal failed, destroying the object unplugs the lead again.
    if (!served->ok()) return nullptr;
    return served;
}

}  // namespace Sim
