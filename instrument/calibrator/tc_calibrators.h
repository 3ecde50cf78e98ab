#pragma once
// The thermocouple calibrators on a serial port: finding the chosen model on the
// COM ports and setting it to a temperature. Four models speak a protocol of their
// own (EuroTron Unical framed bytes with a checksum, Martel 8001 keystrokes,
// Martel 8010 and Additel 221A command lines); the manual calibrator is set by the
// operator and nothing is sent to it. The link is opened for one search step or one
// set exchange and closed again; it never stays open.
//
// A Unical byte counts as taken when anything answers it (calibrators echo it or
// acknowledge it); the text models must answer in their reply form, and "?" is a refusal.
// The link is cleared whenever it opens, so a late answer never confirms a later command.
#include <QString>
#include <optional>

extern short gTcCalComPort;     // port of the calibrator found since start, 0 when none
extern QString gTcCommErrText;  // the last calibrator link error, for the callers to show

namespace modTcComm {

// One calibrator model, indexed by gTcCalType.
struct TcCalibratorDriver {
    const char* foundName;  // "Unical TC Calibrator ", for the search result
    bool (*setup)();        // answers on the open link
    bool (*set)(float t);   // one set exchange on gTcCalComPort
};
// The driver of a calibrator type, or nullptr for the manual calibrator and unknown types.
const TcCalibratorDriver* TcCalibratorDriverOf(short tcCalType);

constexpr short kTcCalUnical = 0;
constexpr short kTcCalMartel8001 = 1;
constexpr short kTcCalMartel8010 = 2;
constexpr short kTcCalAdditel221A = 3;
constexpr short kTcCalManual = 4;

// Finds the calibrator of gTcCalType. True at once for the manual type (text untouched).
// Searches only the remembered port when it is still listed, else every listed port,
// never the chiller's. Found: gTcCalComPort is set, the settings file written and
// text says where; not found: gTcCalComPort = 0 and text says why.
bool InitTCCalibrator(QString& text);

// Sets the calibrator of gTcCalType to t °C. text is the line also written to the
// test log; True when the calibrator confirmed the temperature.
bool SetTCCalTemp(float t, QString& text);

// Closes the link (MSComm1 of frmPeripherals); with open True opens it on the port, text input, "9600,N,8,1",
// whole-buffer reads. False (with gTcCommErrText) when the link is not as asked.
bool OpenCommPort(bool open, short port);

// One set exchange each, on gTcCalComPort (False without sending when it is 0).
bool SetTCCalTempUnical(float t);
bool SetTCCalTempMartel8001(float t);
bool SetTCCalTempMartel8010(float t);
bool SetTCCalTempAdditel221A(float t);

// Whether the model answers on the open link; sets gTcCalType to it when it does.
bool SetupTcCalibratorUnical();
bool SetupTcCalibratorMartel8001();
bool SetupTcCalibratorMartel8010();
bool SetupTcCalibratorAdditel221A();

// One Unical frame: 01, cmd, d1..d4, checksum (d1+d2+d3+d4) AND 7F, each byte sent
// alone and answered by the calibrator before the next goes.
bool SendTCCmd(short cmd, short d1, short d2, short d3, short d4);

// Waits up to ten seconds, letting no window events in, for any reply text.
bool WaitTcCalReply(QString& reply);

// ---- Reading the replies --------------------------------------------------------------
// Martel 8001 display reply ("-5.0" and the like; a sign may stand apart from the
// digits): the value of its last line, or nothing when that line is not a reading.
std::optional<double> Martel8001Display(const QString& reply);
// Martel 8010 "OUT?" reply ("5.000000E+01"): the number, when the reply is one
// number on one line.
std::optional<double> Martel8010Output(const QString& reply);
// Martel 8010 "*IDN?" reply: begins with the maker's name "MARTEL" (what follows
// differs from one calibrator to the next).
bool Martel8010Identity(const QString& reply);
// Additel 221A acknowledgement: one line whose last ":"-separated field is "OK"
// (any letter case when caseSensitive is False).
bool Additel221AOk(const QString& reply, bool caseSensitive);

// Puts the module state back to its start values and closes the link (tests).
void ResetTcComm();

}  // namespace modTcComm
