#pragma once
// The three chiller wire protocols: the framed byte protocol of the Thermo Fischer
// chillers (Merlin M25, Thermoflex 900), the Lytron Kodiak text protocol and the
// PolyScience text protocol. Per protocol: switch on or off, send a set point, read
// the bath temperature. Every operation opens the chiller's port (MSComm2), makes
// one exchange and closes it again, whatever happens.
//
// ChillerWire holds the encodings and reply checks alone, so the port search, the
// drivers and the simulated chillers share one definition of every frame.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

class SerialPort;

// The framed packet under construction: 0..2 lead byte and address, 3 command,
// 4 data length n, 5..4+n data, 5+n checksum.
extern std::array<short, 13> gChillerPacket;

namespace ChillerWire {

// ---- Framed byte protocol ------------------------------------------------------------
constexpr quint8 kLead = 0xCA;
constexpr quint8 kAddrHi = 0x00;
constexpr quint8 kAddrLo = 0x01;
constexpr quint8 kCmdReadTemp = 0x20;
constexpr quint8 kCmdStatus = 0x09;
constexpr quint8 kCmdRequestSetPt = 0x70;
constexpr quint8 kCmdOnOff = 0x81;
constexpr quint8 kCmdSetSetPt = 0xF0;
constexpr int kFrameOverhead = 6;  // lead, address (2), command, length, checksum

// The checksum of a running sum: one's complement of its low byte.
quint8 Checksum(int sum);
// The checksum of a frame's bytes after the lead byte, up to (not including) `end`.
quint8 FrameChecksum(const QByteArray& frame, qsizetype end);
// CA 00 01 command n data checksum: every framed packet is built here.
QByteArray Frame(quint8 command, const QByteArray& data);
// The whole length a frame announces, or 0 while its length byte has not come.
int FrameLength(const QByteArray& bytes);
// A whole reply to `command`: lead byte, address, the command echoed, as many bytes
// as its length byte says and a matching checksum.
bool FrameOk(const QByteArray& reply, quint8 command);
// The model a reply to the status request shows: 0 Merlin M25 (8 bytes), 1 Thermoflex
// 900 (more), or -1.
short ThermoStatusModel(const QByteArray& reply);
// The on/off data of chiller type 0 (five status bytes) or 1 (one).
QByteArray ThermoOnOffData(short chillerType, bool on);
// The set point's data bytes (hi, lo) for chiller type 0 (whole degrees) or 1 (tenths,
// a 16-bit word); nothing when the protocol cannot carry the value.
std::optional<QByteArray> ThermoSetPointData(short chillerType, int setPoint);
// The reading of a reply to the temperature request, or "--".
QString ThermoReading(const QByteArray& reply, short chillerType);

// ---- Lytron text protocol --------------------------------------------------------------
QByteArray LytronCommand(const QByteArray& text);  // LF text CR
// A whole Lytron reply: printable characters after an optional LF, ending in CR.
bool LytronTextOk(const QByteArray& reply);
// A reply to the status request: a whole reply longer than nine characters.
bool LytronStatusOk(const QByteArray& reply);
// On and off are taken unless the reply (after its LF) begins with "?"; its form is
// not known beyond that.
bool LytronAckOk(const QByteArray& reply);
// "P0" and three hexadecimal digits of hundredths of a degree; nothing above 40.95 °C
// or below 0 °C, which the command cannot carry.
std::optional<QByteArray> LytronSetPointText(int setPoint);
QString LytronReading(const QByteArray& reply);

// ---- PolyScience text protocol ---------------------------------------------------------
QByteArray PolyScienceCommand(const QByteArray& text);  // text CR
QByteArray PolyScienceSetPointText(int setPoint);       // "SS20.0"
// A reply to the status request: "0", "1" or "?", then CR.
bool PolyScienceStatusOk(const QByteArray& reply);
// On and off are acknowledged by "!"; "?" means the chiller did not take the command.
bool PolyScienceAckOk(const QByteArray& reply);
QString PolyScienceReading(const QByteArray& reply);

// ---- Both text protocols -----------------------------------------------------------------
bool EndsWithCr(const QByteArray& bytes);

}  // namespace ChillerWire

// Reads what has arrived on the port (text or byte input mode) as bytes.
QByteArray InputBytes(SerialPort& port);
// Reads until `whole` says the reply is complete or `seconds` have passed since the call,
// letting window events in between reads. Returns what arrived.
QByteArray PollReply(SerialPort& port, double seconds, const std::function<bool(const QByteArray&)>& whole);

// One chiller model as the program drives it. The framed models share their protocol's
// operations; the model's own encodings follow gChillerType inside them.
struct ChillerDriver {
    const char* foundName;    // "Thermoflex 900 Chiller", for the search result
    const char* description;  // "Thermofisher", for the test log
    short maxSetPt;           // the set points the model takes, °C
    short minSetPt;
    bool (*switchOn)(bool on);
    void (*setSetPoint)(short setPoint);
    QString (*readTemp)();
};
// The driver of a chiller type (gChillerType), or nullptr for none and unknown types.
const ChillerDriver* ChillerDriverOf(short chillerType);
// The state the chiller type's protocol last switched it to: 1 on, -1 off, 0 none yet.
short RecordedOnOff(short chillerType);

namespace modChiller {

// on False = off. True when the chiller acknowledged; under manual control (and the
// chiller test utility closed) nothing is sent and the result is True.
bool ChillerOnPolyScienceOk(bool on);
bool ChillerOnLytronOk(bool on);
bool ChillerOnThermoOk(bool on);

// Sends a set point in whole degrees C; nothing is read back.
void SetSetPointPolyScience(short setPoint);
void SetSetPointLytron(short setPoint);
void SetSetPointThermo(short setPoint);
// The framed set-point request that goes before a framed set point; its reply is discarded.
void RequestSetPt();

// The bath temperature as text, or "--".
QString ReadChillerPolyScience();
QString ReadChillerLytron();
QString ReadChillerThermo();

// Sends slots 0..n of gChillerPacket, waits 1 s and returns the reply, or nothing
// when none came or its checksum is wrong.
QByteArray SendData(short n);
// Adds slots 1..c to sum and turns it into the checksum of those slots.
void CalculateChecksum(short c, int& sum);
// A byte-array reply whose last byte is the checksum of the bytes between the first and the last.
bool VerifyCheckSum(const QVariant& reply);

// Forgets the on/off states the protocols recorded (tests).
void ResetChillerProtocolState();

}  // namespace modChiller
