/*
 * Speaks the serial protocols of the chiller models. ChillerWire builds and checks bytes without
 * touching a port: Thermo binary frames with a checksum, and Lytron and PolyScience text lines.
 * modChiller sends them over MSComm2, and ChillerLink opens the port for one exchange and closes
 * it afterwards. Thermo commands pass through gChillerPacket: PreparePacket fills the slots, and
 * SendData sends them and keeps a reply only when its checksum holds. The on/off procedures record
 * each acknowledged state per protocol, which RecordedOnOff reads by chiller type, and
 * kChillerDrivers binds each type index to its procedures.
 */
#include "instrument/chiller/chiller_protocols.h"

#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <iterator>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/settings_file.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/serial_port.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"

// Frame bytes as shorts, slot 0 being the lead byte; SendData refuses any slot outside 0..255.
std::array<short, 13> gChillerPacket;

namespace ChillerWire {

// Inverts the low byte of the sum: a sum of 0x1A3 keeps 0xA3 and gives 0x5C.
quint8 Checksum(int sum) { return quint8((sum & 0xFF) ^ 0xFF); }

// The lead byte at index 0 is left out; bytes 1 up to, but not including, end are summed.
quint8 FrameChecksum(const QByteArray& frame, qsizetype end) {
    int sum = 0;
    for (qsizetype i = 1; i < end; ++i) sum += quint8(frame[i]);
    return Checksum(sum);
}

// Lead, the two address bytes, command, data length, data, then the checksum over everything after
// the lead. With no data the frame is five bytes plus the checksum.
QByteArray Frame(quint8 command, const QByteArray& data) {
    QByteArray f;
    f.append(char(kLead)).append(char(kAddrHi)).append(char(kAddrLo));
    f.append(char(command)).append(char(data.size())).append(data);
    return f.append(char(FrameChecksum(f, f.size())));
}

// The declared length sits at index 4, so fewer than five bytes gives 0, meaning the length is not
// yet known.
int FrameLength(const QByteArray& bytes) {
    if (bytes.size() < 5) return 0;
    return kFrameOverhead + quint8(bytes[4]);
}

// A reply passes only when its size equals the length it declares, lead and address match, the
// command is echoed, and the last byte is the checksum of bytes 1 to size-2.
bool FrameOk(const QByteArray& reply, quint8 command) {
    if (reply.size() < kFrameOverhead || reply.size() != FrameLength(reply)) return false;
    if (quint8(reply[0]) != kLead || quint8(reply[1]) != kAddrHi || quint8(reply[2]) != kAddrLo) return false;
    if (quint8(reply[3]) != command) return false;
    return FrameChecksum(reply, reply.size() - 1) == quint8(reply.back());
}

// Tells the model apart by reply size. An 8-byte status frame is type 0 and a longer one is type
// 1, the same indices kChillerDrivers uses; a bad or shorter frame gives -1.
short ThermoStatusModel(const QByteArray& reply) {
    if (!FrameOk(reply, kCmdStatus)) return -1;
    if (reply.size() == 8) return 0;  // Merlin M25
    if (reply.size() > 8) return 1;   // Thermoflex 900
    return -1;
}

// Type 0 takes the on/off byte followed by four zero bytes; any other type takes the single byte.
QByteArray ThermoOnOffData(short chillerType, bool on) {
    const char d = on ? 1 : 0;
    return chillerType == 0 ? QByteArray(1, d) + QByteArray(4, 0) : QByteArray(1, d);
}

// Two data bytes, high first. Type 0 at 20 °C sends 00 14; type 1 at 20 °C sends 200 = 00 C8.
// Negative set points and types other than 0 and 1 give nothing.
std::optional<QByteArray> ThermoSetPointData(short chillerType, int setPoint) {
    int value = 0;
    if (chillerType == 0) {
        // Whole degrees in the low byte.
        value = setPoint;
        if (value < 0 || value > 0xFF) return std::nullopt;
    } else if (chillerType == 1) {
        // Tenths of a degree, high byte first; the chiller reads the word signed.
        value = setPoint * 10;
        if (value < 0 || value > 0x7FFF) return std::nullopt;
    } else {
        return std::nullopt;
    }
    QByteArray data;
    data.append(char(value >> 8)).append(char(value & 0xFF));
    return data;
}

// Byte 4 (the data length) must be at least 3. For type 1, bytes FF 38 read as -200 and give -20.
QString ThermoReading(const QByteArray& reply, short chillerType) {
    // Qualifier in byte 5, the value in bytes 6 and 7.
    if (!FrameOk(reply, kCmdReadTemp) || quint8(reply[4]) < 3) return "--";
    const qint16 value = qint16(quint16((quint8(reply[6]) << 8) | quint8(reply[7])));
    return chillerType == 1 ? Vb::Str(value / 10.0) : Vb::Str(value);
}

// Each Lytron command starts with LF and ends with CR.
QByteArray LytronCommand(const QByteArray& text) { return '\n' + text + '\r'; }

// The reply must end in CR. An optional leading LF is skipped, and every byte between must be
// printable ASCII (0x20..0x7E).
bool LytronTextOk(const QByteArray& reply) {
    if (!EndsWithCr(reply)) return false;
    const qsizetype first = reply.startsWith('\n') ? 1 : 0;
    for (qsizetype i = first; i < reply.size() - 1; ++i)
        if (reply[i] < 0x20 || reply[i] > 0x7E) return false;
    return true;
}

// A status reply counts only when it is longer than nine bytes and is valid text.
bool LytronStatusOk(const QByteArray& reply) { return reply.size() > 9 && LytronTextOk(reply); }

// Any non-empty reply counts as acceptance unless, after an optional leading LF, it starts with
// "?".
bool LytronAckOk(const QByteArray& reply) {
    if (reply.isEmpty()) return false;
    return !(reply.startsWith('\n') ? reply.mid(1) : reply).startsWith('?');
}

// Hundredths of a degree as three uppercase hex digits after "P0": 20 °C is 2000 = 0x7D0, giving
// "P07D0". 40 °C gives "P0FA0"; 41 °C (4100 > 0xFFF) gives nothing.
std::optional<QByteArray> LytronSetPointText(int setPoint) {
    const int v = setPoint * 100;
    if (v < 0 || v > 0xFFF) return std::nullopt;
    return "P0" + QByteArray::number(v, 16).toUpper().rightJustified(3, '0');
}

// Four hex digits from index 3 are hundredths of a degree, rounded half to even into whole
// degrees. "0BB8" is 3000, giving 30; "0992" is 2450, which is 24.5 and gives 24.
QString LytronReading(const QByteArray& reply) {
    if ((reply.size() != 8 && reply.size() != 9) || !LytronTextOk(reply)) return "--";
    const QByteArray digits = reply.mid(3, 4);
    for (const char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "--";
    const int v = digits.toInt(nullptr, 16);
    return Vb::Str(Vb::RoundHalfEven(v / 100.0));
}

QByteArray PolyScienceCommand(const QByteArray& text) { return text + '\r'; }

// 20 gives "SS20.0"; the command adds the CR.
QByteArray PolyScienceSetPointText(int setPoint) { return "SS" + QByteArray::number(setPoint) + ".0"; }

// The status reply must be exactly "0", "1" or "?" followed by CR.
bool PolyScienceStatusOk(const QByteArray& reply) {
    return reply == "0\r" || reply == "1\r" || reply == "?\r";
}

// Only a reply starting with "!" acknowledges a command.
bool PolyScienceAckOk(const QByteArray& reply) { return reply.startsWith('!'); }

QString PolyScienceReading(const QByteArray& reply) {
    // A sign, digits, a point and tenths, then CR: "+023.9" CR. The tenths are not read.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+\\.?[0-9]*\r$"));
    // The reply must be exactly seven bytes. The first five, "+023." in the example, are read by
    // Val, so the result is 23.
    if (reply.size() != 7 || !form.match(QString::fromLatin1(reply)).hasMatch()) return "--";
    return Vb::Str(Vb::RoundHalfEven(Vb::Val(QString::fromLatin1(reply.left(5)))));
}

bool EndsWithCr(const QByteArray& bytes) { return bytes.endsWith('\r'); }

}  // namespace ChillerWire

// In text mode the port gives a string, which is turned back into CP1252 bytes, so every parser
// works on bytes.
QByteArray InputBytes(SerialPort& port) {
    const QVariant in = port.Input();
    if (in.typeId() == QMetaType::QByteArray) return in.toByteArray();
    return TextFile::EncodeCp1252(in.toString());
}

// Gathers input every 10 ms until whole accepts what has arrived or the time is up. It returns
// what came, which may be partial or empty.
QByteArray PollReply(SerialPort& port, double seconds, const std::function<bool(const QByteArray&)>& whole) {
    const Deadline deadline(std::llround(seconds * 1000.0));
    QByteArray got;
    for (;;) {
        // The input is read once more after the time is up, however late this pass came.
        const bool last = deadline.Passed();
        got += InputBytes(port);
        if ((!got.isEmpty() && whole(got)) || last) break;
        modUtils::Delay(0.01f);
    }
    return got;
}

namespace modChiller {

namespace {

using namespace ChillerWire;

// The on/off state each protocol recorded last: 1 on, -1 off, 0 none.
enum Protocol { kPolyScience = 0, kLytron = 1, kThermo = 2 };
// Indexed by Protocol; both Thermo chiller types share the kThermo slot.
std::array<short, 3> gRecordedOnOff;

void Record(Protocol p, bool on) { gRecordedOnOff[p] = on ? 1 : -1; }

// Every on/off procedure ends here.
void EndOnOff(Protocol p) {
    // The main window's chiller-on button is hidden whenever the protocol's last recorded state is
    // on, also on the manual path that sent nothing.
    if (gRecordedOnOff[p] == 1) frmMainSvc().SetVisible(MainCtl::SonicClickChillerOnBtn, false);
}

// Manual control sends no on/off command, unless the chiller test utility is working the chiller.
bool OnOffGuarded() { return SysParamNum(kSp_ChillerControl) == 0 && !gbChillerTestOpen; }

// The chiller's port for one exchange: opened when closed, and closed when the
// exchange ends, also when it fails.
class ChillerLink {
  public:
    // A port found already open is used as it is, with no new settings and no clearing. The
    // destructor still closes it when this link ends.
    explicit ChillerLink(SerialInputMode mode) : port_(frmPeripherals::MSComm2()) {
        if (port_.PortOpen()) return;
        port_.SetInputMode(mode);
        port_.SetCommPort(gChillerComPort);
        port_.SetSettings(kSerialPortSettings);
        port_.SetPortOpen(true);
        // InputLen 0 makes each read take the whole buffer. Clearing drops earlier bytes so a late
        // answer is not taken for this exchange's reply.
        port_.SetInputLen(0);
        port_.ClearInBuffer();
    }
    ~ChillerLink() { port_.SetPortOpen(false); }
    ChillerLink(const ChillerLink&) = delete;
    ChillerLink& operator=(const ChillerLink&) = delete;
    SerialPort& port() { return port_; }

  private:
    SerialPort& port_;
};

// The error handler every operation has: reports under its name and gives the failure value.
template <typename T, typename Body>
T Handled(const char* name, T failure, Body body) {
    try {
        return body();
    } catch (const OrvalisError& e) {
        // A test goes on: the chiller's own checks follow what it does.
        modUtils::ReportErrorAfterTick(QString::fromLatin1(name), e.Description());
        return failure;
    }
}

// For bodies with no result; the success flag is dropped.
template <typename Body>
void Handled(const char* name, Body body) {
    Handled(name, true, [&] {
        body();
        return true;
    });
}

OrvalisError SetPointOutOfRange(short setPoint) {
    return OrvalisError(kErrOverflow, "Set point " + Vb::Str(setPoint) +
                                          QString::fromUtf8("°C cannot be sent to this chiller"));
}

// "Chiller Set to 20°C" in the status bar and the test log.
void ShowSetPoint() {
    const QString text = "Chiller Set to " + Vb::Str(gChillerSetPt) + QString::fromUtf8("°C");
    frmMainSvc().SetStatusText(1, text);
    modFileUtils::TestLog(modFileUtils::kTl_Status, text);
}

// Puts the frame into the packet slots; returns the last slot index.
short PreparePacket(quint8 command, const QByteArray& data) {
    const QByteArray frame = Frame(command, data);
    for (qsizetype i = 0; i < frame.size(); ++i) gChillerPacket[i] = quint8(frame[i]);
    return short(frame.size() - 1);
}

}  // namespace

void ResetChillerProtocolState() {
    gRecordedOnOff.fill(0);
    gChillerPacket.fill(0);
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetChillerProtocolState);

bool ChillerOnPolyScienceOk(bool on) {
    if (OnOffGuarded()) {
        EndOnOff(kPolyScience);
        return true;
    }
    // SO1 switches on and SO0 off; the reply is awaited for up to three seconds until it ends in
    // CR.
    return Handled("ChillerOnPolyScienceOk", false, [&] {
        bool ok = false;
        {
            ChillerLink link(SerialInputMode::Text);
            link.port().Output(PolyScienceCommand(on ? "SO1" : "SO0"));
            ok = PolyScienceAckOk(PollReply(link.port(), 3.0, EndsWithCr));
        }
        // Only an acknowledged command is recorded; the port is closed either way.
        if (ok) Record(kPolyScience, on);
        EndOnOff(kPolyScience);
        return ok;
    });
}

bool ChillerOnLytronOk(bool on) {
    if (OnOffGuarded()) {
        EndOnOff(kLytron);
        return true;
    }
    return Handled("ChillerOnLytronOk", false, [&] {
        bool ok = false;
        {
            // W80 switches on and W40 off. Only what is in the buffer after the wait is read; an
            // empty buffer means failure.
            ChillerLink link(SerialInputMode::Binary);
            link.port().Output(LytronCommand(on ? "W80" : "W40"));
            modUtils::WaitForReply(1, link.port());
            if (link.port().InBufferCount() > 0) {
                ok = LytronAckOk(InputBytes(link.port()));
            }
        }
        if (ok) Record(kLytron, on);
        EndOnOff(kLytron);
        return ok;
    });
}

bool ChillerOnThermoOk(bool on) {
    if (OnOffGuarded()) {
        EndOnOff(kThermo);
        return true;
    }
    return Handled("ChillerOnThermoOk", false, [&] {
        // SendData gives an empty array when there was no reply or the checksum failed, and
        // FrameOk then fails too. A confirmed switch waits 3.1 s before returning.
        const QByteArray reply = SendData(PreparePacket(kCmdOnOff, ThermoOnOffData(gChillerType, on)));
        const bool ok = FrameOk(reply, kCmdOnOff);
        if (ok) {
            Record(kThermo, on);
            modUtils::Delay(3.1f);
        }
        EndOnOff(kThermo);
        return ok;
    });
}

void SetSetPointPolyScience(short setPoint) {
    Handled("SetSetPointPolyScience", [&] {
        {
            // The set point goes out without waiting for any answer, and the status text follows
            // regardless.
            ChillerLink link(SerialInputMode::Text);
            link.port().Output(PolyScienceCommand(PolyScienceSetPointText(setPoint)));
        }
        // ShowSetPoint shows gChillerSetPt, not the argument.
        ShowSetPoint();
    });
}

void SetSetPointLytron(short setPoint) {
    Handled("SetSetPointLytron", [&] {
        const std::optional<QByteArray> text = LytronSetPointText(setPoint);
        // Throws before the port opens, so an out-of-range value sends nothing and is reported as
        // an error.
        if (!text) throw SetPointOutOfRange(setPoint);
        {
            ChillerLink link(SerialInputMode::Binary);
            link.port().Output(LytronCommand(*text));
        }
        ShowSetPoint();
    });
}

void RequestSetPt() {
    // The reply to the set-point request is thrown away.
    Handled("RequestSetPt", [&] { SendData(PreparePacket(kCmdRequestSetPt, QByteArray())); });
}

void SetSetPointThermo(short setPoint) {
    Handled("SetSetPointThermo", [&] {
        const std::optional<QByteArray> data = ThermoSetPointData(gChillerType, setPoint);
        if (!data) throw SetPointOutOfRange(setPoint);
        // The request frame goes first, then the set frame; neither reply is checked.
        RequestSetPt();
        SendData(PreparePacket(kCmdSetSetPt, *data));
        ShowSetPoint();
    });
}

QString ReadChillerPolyScience() {
    // "--" means the chiller gave no reading it could parse; "" means an error was reported.
    return Handled("ReadChillerPolyScience", QString(), [&] {
        ChillerLink link(SerialInputMode::Text);
        link.port().Output(PolyScienceCommand("RT"));
        return PolyScienceReading(PollReply(link.port(), 3.0, EndsWithCr));
    });
}

QString ReadChillerLytron() {
    return Handled("ReadChillerLytron", QString(), [&] {
        ChillerLink link(SerialInputMode::Binary);
        link.port().Output(LytronCommand("T"));
        modUtils::WaitForReply(2, link.port());
        QByteArray reply;
        if (link.port().InBufferCount() > 0) reply = InputBytes(link.port());
        return LytronReading(reply);
    });
}

QString ReadChillerThermo() {
    return Handled("ReadChillerThermo", QString(), [&] {
        return ThermoReading(SendData(PreparePacket(kCmdReadTemp, QByteArray())), gChillerType);
    });
}

// Sends slots 0..n. The result is empty when nothing came back or the checksum did not hold;
// length and address are not checked here.
QByteArray SendData(short n) {
    return Handled("SendData", QByteArray(), [&] {
        if (n < 0 || n >= short(gChillerPacket.size()))
            throw OrvalisError(kErrSubscript, "Subscript out of range");
        QByteArray bytes;
        for (int i = 0; i <= n; ++i) {
            if (gChillerPacket[i] < 0 || gChillerPacket[i] > 255)
                throw OrvalisError(kErrOverflow, "Overflow");
            bytes.append(char(gChillerPacket[i]));
        }
        ChillerLink link(SerialInputMode::Binary);
        link.port().Output(bytes);
        modUtils::WaitForReply(1, link.port());
        if (link.port().InBufferCount() == 0) return QByteArray();
        const QByteArray reply = InputBytes(link.port());
        return VerifyCheckSum(reply) ? reply : QByteArray();
    });
}

// Adds slots 1..c to the incoming sum, then replaces sum with its checksum. With sum 0 and slots
// adding to 0x1A3, sum becomes 0x5C.
void CalculateChecksum(short c, int& sum) {
    Handled("CalculateChecksum", [&] {
        if (c < 1 || c >= short(gChillerPacket.size()))
            throw OrvalisError(kErrSubscript, "Subscript out of range");
        for (int i = 1; i <= c; ++i) sum += gChillerPacket[i];
        sum = Checksum(sum);
    });
}

// Checks only the final checksum byte; a non-byte or empty reply is false.
bool VerifyCheckSum(const QVariant& reply) {
    return Handled("VerifyCheckSum", false, [&] {
        if (reply.typeId() != QMetaType::QByteArray) return false;
        const QByteArray bytes = reply.toByteArray();
        if (bytes.isEmpty()) return false;
        return FrameChecksum(bytes, bytes.size() - 1) == quint8(bytes.back());
    });
}

}  // namespace modChiller

namespace {

// The index is the chiller type: 0 and 1 use the Thermo procedures, 2 Lytron and 3 PolyScience.
// This matches ThermoStatusModel and RecordedOnOff.
constexpr ChillerDriver kChillerDrivers[] = {
    {"Merlin M25 Chiller", "Thermofisher", 35, 10, modChiller::ChillerOnThermoOk,
     modChiller::SetSetPointThermo, modChiller::ReadChillerThermo},
    {"Thermoflex 900 Chiller", "Thermofisher", 40, 10, modChiller::ChillerOnThermoOk,
     modChiller::SetSetPointThermo, modChiller::ReadChillerThermo},
    {"Lytron Kodiak Chiller", "Lytron", 35, 10, modChiller::ChillerOnLytronOk, modChiller::SetSetPointLytron,
     modChiller::ReadChillerLytron},
    {"PolyScience Chiller", "Polyscience", 40, 10, modChiller::ChillerOnPolyScienceOk,
     modChiller::SetSetPointPolyScience, modChiller::ReadChillerPolyScience},
};

}  // namespace

// Out-of-range types give nullptr, which the control code treats as no chiller.
const ChillerDriver* ChillerDriverOf(short chillerType) {
    if (chillerType < 0 || chillerType >= short(std::size(kChillerDrivers))) return nullptr;
    return &kChillerDrivers[chillerType];
}

// Types 0 and 1 read the shared Thermo record; unknown types report 0, meaning no state.
short RecordedOnOff(short chillerType) {
    switch (chillerType) {
        case 0:
        case 1:
            return modChiller::gRecordedOnOff[modChiller::kThermo];
        case 2:
            return modChiller::gRecordedOnOff[modChiller::kLytron];
        case 3:
            return modChiller::gRecordedOnOff[modChiller::kPolyScience];
        default:
            return 0;
    }
}
