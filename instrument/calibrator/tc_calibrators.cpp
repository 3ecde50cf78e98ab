#include "instrument/calibrator/tc_calibrators.h"

#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <thread>

#include "core/calibration_services.h"
#include "core/globals.h"
#include "core/settings_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/serial_ports.h"
#include "platform/clock.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/serial_port.h"
#include "platform/vb_format.h"

short gTcCalComPort;
QString gTcCommErrText;

namespace modTcComm {

namespace {

constexpr float kKeyGapS = 0.75f;           // between keystrokes and set-up commands
constexpr float kReplyS = 3.0f;             // for a text reply to come in
constexpr qint64 kFirstReplyMs = 3000;      // Martel 8001's first display reply
constexpr qint64 kUnicalReplyMs = 10000;    // for the answer to one Unical byte
constexpr int kSetAttempts = 3;             // Martel 8010 and Additel 221A sets
constexpr double kConfirmTolerance = 0.05;  // half the tenth of a degree the calibrators show

// Why the last Unical exchange failed, for the set procedure's error text.
QString gLastExchangeProblem;

// MSComm1 of frmPeripherals, open only during one search step or one set exchange.
SerialPort& Link() { return frmPeripherals::MSComm1(); }

void Send(const QString& text) { Link().Output(text); }
QString ReadInput() { return Link().Input().toString(); }

// ---- The wire formats ------------------------------------------------------------------

// Unical: 01, command, four data bytes, then the data's sum AND 7F.
QByteArray UnicalFrame(short cmd, const std::array<short, 4>& data) {
    QByteArray frame;
    frame.append(char(0x01)).append(char(cmd & 0xFF));
    int sum = 0;
    for (const short d : data) {
        frame.append(char(d & 0xFF));
        sum += d & 0xFF;
    }
    return frame.append(char(sum & 0x7F));
}

// Martel 8001: the keys that type a set point, the last one entered with CR; a text of
// more than three characters cannot be typed (nothing).
QStringList Keystrokes(const QString& typed) {
    if (typed.isEmpty() || typed.size() > 3) return {};
    QStringList keys;
    for (const QChar c : typed) keys.append(QString(c));
    keys.last() += '\r';
    return keys;
}

// Martel 8010 and Additel 221A: a command line ends in CR.
QString CommandLine(const QString& text) { return text + '\r'; }

QString DegreesText(float t) { return Vb::StrSingle(t); }
QString PortText(int port) { return Vb::Format(port, "#"); }

// One pass of a wait that lets window events in.
void PassWithEvents() {
    Clock& clock = AppClock();
    const qint64 before = clock.MonotonicMs();
    clock.DoEvents();
    if (clock.MonotonicMs() == before) std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// One pass of a wait that lets no window events in.
void PassWithoutEvents() { AppClock().PassTime(); }

// Reads the whole input until some text has come or the full time has passed.
QString ReadFirstReply(qint64 ms, bool events) {
    const Deadline deadline(ms);
    for (;;) {
        // The input is read once more after the time is up, however late this pass came.
        const bool last = deadline.Passed();
        const QString reply = ReadInput();
        if (!reply.isEmpty() || last) return reply;
        events ? PassWithEvents() : PassWithoutEvents();
    }
}

bool IsRefusal(const QString& reply) { return reply.trimmed() == "?"; }

// The reply without its line end; nothing when it holds more than one line.
std::optional<QString> SingleLine(const QString& reply) {
    QString line = reply;
    while (line.endsWith('\r') || line.endsWith('\n')) line.chop(1);
    if (line.isEmpty() || line.contains('\r') || line.contains('\n')) return std::nullopt;
    return line;
}

QString LastLine(const QString& reply) {
    const QStringList lines = reply.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].trimmed().isEmpty()) return lines[i].trimmed();
    return {};
}

bool Confirms(const std::optional<double>& shown, float t) {
    return shown && std::fabs(*shown - double(t)) < kConfirmTolerance;
}

bool IsChillerPort(int port) { return gChillerType >= 0 && gChillerComPort > 0 && port == gChillerComPort; }

// Runs a set-up exchange whose errors show a message box and count as no answer.
bool SetupWithMessage(const char* procedure, const std::function<bool()>& exchange) {
    try {
        return exchange();
    } catch (const OrvalisError& e) {
        MsgBox(QString("Error in ") + procedure + ": " + e.Description(), Vb::vbOKOnly);
        return false;
    }
}

// Runs a set exchange on the remembered port; errors land in gTcCommErrText.
bool SetOnPort(const QString& model, const std::function<bool()>& exchange) {
    if (gTcCalComPort < 1) return false;
    try {
        if (!OpenCommPort(true, gTcCalComPort)) return false;
        const bool ok = exchange();
        OpenCommPort(false, 0);
        return ok;
    } catch (const OrvalisError& e) {
        gTcCommErrText = "Error in " + model + " SetTCCalTemp: " + e.Description();
        OpenCommPort(false, 0);
        return false;
    }
}

}  // namespace

// ---- Link -------------------------------------------------------------------------------

bool OpenCommPort(bool open, short port) {
    SerialPort& link = Link();
    try {
        link.SetPortOpen(false);
    } catch (const OrvalisError& e) {
        gTcCommErrText = "Error in OpenCommPort: " + e.Description();
        return false;
    }
    if (!open) return true;
    try {
        link.SetInputMode(SerialInputMode::Text);
        link.SetCommPort(port);
        link.SetSettings(kSerialPortSettings);
        link.SetInputLen(0);
        link.SetPortOpen(true);
        // What came in while the port was closed answers none of the commands to come.
        link.ClearInBuffer();
        return true;
    } catch (const OrvalisError& e) {
        // Whatever the reason, nothing may be sent on a port that did not open.
        gTcCommErrText = "Error in OpenCommPort: " + e.Description();
        return false;
    }
}

bool WaitTcCalReply(QString& reply) {
    reply.clear();
    reply = ReadFirstReply(kUnicalReplyMs, false);
    return !reply.isEmpty();
}

bool SendTCCmd(short cmd, short d1, short d2, short d3, short d4) {
    try {
        for (const char byte : UnicalFrame(cmd, {d1, d2, d3, d4})) {
            Link().Output(QByteArray(1, byte));
            // Each byte is answered before the next goes; what the answer says is not known
            // for every calibrator (an echo, an acknowledgement), so any answer will do.
            QString reply;
            if (!WaitTcCalReply(reply)) {
                gLastExchangeProblem = "No reply from the calibrator";
                return false;
            }
        }
        return true;
    } catch (const OrvalisError& e) {
        gTcCommErrText = "Error in SendTCCmd: " + e.Description();
        gLastExchangeProblem = e.Description();
        return false;
    }
}

// ---- Search -------------------------------------------------------------------------------

bool InitTCCalibrator(QString& text) {
    if (gTcCalType == kTcCalManual) return true;
    try {
        QList<short> range;
        if (modIO::EnumComPorts()) {
            // The chiller's port is never sent calibrator commands.
            for (const auto port : gComPorts)
                if (!IsChillerPort(port)) range.append(short(port));
        }
        if (range.isEmpty()) {
            text = "No comm ports available!";
            return false;
        }
        if (gTcCalComPort >= 1 && range.contains(gTcCalComPort)) range = {gTcCalComPort};

        const BusyPointer busy;
        for (const short port : range) {
            calibrationSvc().WriteTcCalTextMsg("  ... searching for Tc Calibrator on COM port #" +
                                               PortText(port) + " ...");
            const TcCalibratorDriver* calibrator = TcCalibratorDriverOf(gTcCalType);
            const bool answered = OpenCommPort(true, port) && calibrator && calibrator->setup();
            OpenCommPort(false, 0);
            if (answered) {
                gTcCalComPort = port;
                modIO::ReadWriteOrvalisIni(false);
                text = QString::fromLatin1(calibrator->foundName) + "found on COM Port #" + PortText(port);
                return true;
            }
        }
        gTcCalComPort = 0;
        text =
            "Tc Calibrator not found on COM Ports " + PortText(range.first()) + "-" + PortText(range.last());
        return false;
    } catch (const OrvalisError& e) {
        gTcCommErrText = "Error in InitTCCalibrator: " + e.Description();
        text = gTcCommErrText;  // the caller shows the text: say why
        OpenCommPort(false, 0);
        return false;
    }
}

// ---- Set-up exchanges (the link is open) ----------------------------------------------------

bool SetupTcCalibratorUnical() {
    if (!SendTCCmd(26, 42, 0, 0, 0) || !SendTCCmd(25, 2, 0, 0, 0)) return false;
    gTcCalType = kTcCalUnical;
    return true;
}

bool SetupTcCalibratorMartel8001() {
    return SetupWithMessage("SetupTcCalibratorMartel8001", [] {
        Send("d");
        const QString first = ReadFirstReply(kFirstReplyMs, true);
        if (first.isEmpty() || IsRefusal(first)) return false;
        for (const char* key : {"t", "S3", "C", "d"}) {
            modUtils::Delay(kKeyGapS);
            Send(key);
        }
        modUtils::WaitForReply(kReplyS, Link());
        // The display after the set-up keys: a reading that shows 0.0.
        const QString reply = ReadInput();
        if (!Martel8001Display(reply) || !LastLine(reply).contains("0.0")) return false;
        gTcCalType = kTcCalMartel8001;
        return true;
    });
}

bool SetupTcCalibratorMartel8010() {
    return SetupWithMessage("SetupTcCalibratorMartel8010", [] {
        modUtils::Delay(kKeyGapS);
        modUtils::Delay(kKeyGapS);
        for (const char* command : {"OUT", "TSENS_TYPE TC", "TC_TYPE T", "CJC_STATE ON"}) {
            Send(CommandLine(command));
            modUtils::Delay(kReplyS);
        }
        Send(CommandLine("*IDN?"));
        modUtils::WaitForReply(kReplyS, Link());
        if (!Martel8010Identity(ReadInput())) return false;
        gTcCalType = kTcCalMartel8010;
        return true;
    });
}

bool SetupTcCalibratorAdditel221A() {
    return SetupWithMessage("SetupTcCalibratorAdditel221A", [] {
        modUtils::Delay(kKeyGapS);
        modUtils::Delay(kKeyGapS);
        Send(CommandLine("255:W:STC:7:0:0:0"));
        modUtils::WaitForReply(kReplyS, Link());
        if (!Additel221AOk(ReadInput(), true)) return false;
        gTcCalType = kTcCalAdditel221A;
        return true;
    });
}

// ---- Set exchanges ------------------------------------------------------------------------------

bool SetTCCalTemp(float t, QString& text) {
    const TcCalibratorDriver* calibrator = TcCalibratorDriverOf(gTcCalType);
    const bool ok = calibrator && calibrator->set(t);
    text = QString(ok ? "TC Calibrator command sent successfully: "
                      : "Problem sending Tc Calibrator command: ") +
           DegreesText(t) + QChar(0x00B0) + "C";
    modFileUtils::TestLog(modFileUtils::kTl_Timed, text);
    return ok;
}

bool SetTCCalTempUnical(float t) {
    return SetOnPort("Unical", [t] {
        // Tenths of a degree as a 16-bit number, high byte first.
        const int tenths = Vb::CInt(t * 10.0f);
        const bool ok = SendTCCmd(27, short((tenths >> 8) & 0xFF), short(tenths & 0xFF), 0, 0);
        if (!ok) gTcCommErrText = "Error in Unical SetTCCalTemp: " + gLastExchangeProblem;
        return ok;
    });
}

bool SetTCCalTempMartel8001(float t) {
    return SetOnPort("Martel 8001", [t] {
        const QStringList keys = Keystrokes(DegreesText(t));
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0) modUtils::Delay(kKeyGapS);
            Send(keys[i]);
        }
        // A single key gets its pause after it.
        if (keys.size() == 1) modUtils::Delay(kKeyGapS);
        Link().ClearInBuffer();
        Send("d");
        modUtils::WaitForReply(kReplyS, Link());
        const bool ok = Confirms(Martel8001Display(ReadInput()), t);
        modUtils::Delay(kReplyS);
        return ok;
    });
}

bool SetTCCalTempMartel8010(float t) {
    return SetOnPort("Martel 8010", [t] {
        for (int attempt = 0; attempt < kSetAttempts; ++attempt) {
            Send(CommandLine("OUT " + DegreesText(t) + "CEL"));
            modUtils::Delay(kReplyS);
            Link().ClearInBuffer();
            Send(CommandLine("OUT?"));
            modUtils::WaitForReply(kReplyS, Link());
            if (Confirms(Martel8010Output(ReadInput()), t)) return true;
        }
        return false;
    });
}

bool SetTCCalTempAdditel221A(float t) {
    return SetOnPort("Additel 221A", [t] {
        for (int attempt = 0; attempt < kSetAttempts; ++attempt) {
            // A reply left over from an earlier attempt confirms nothing.
            Link().ClearInBuffer();
            Send(CommandLine("255:W:SVAL:" + DegreesText(t)));
            modUtils::WaitForReply(kReplyS, Link());
            if (Additel221AOk(ReadInput(), false)) return true;
        }
        return false;
    });
}

// ---- Replies ------------------------------------------------------------------------------------

std::optional<double> Martel8001Display(const QString& reply) {
    static const QRegularExpression reading("^([-+]?)\\s*(\\d+\\.\\d+)$");
    const QRegularExpressionMatch m = reading.match(LastLine(reply));
    if (!m.hasMatch()) return std::nullopt;
    const double value = m.captured(2).toDouble();
    return m.captured(1) == "-" ? -value : value;
}

std::optional<double> Martel8010Output(const QString& reply) {
    static const QRegularExpression number("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$");
    const std::optional<QString> line = SingleLine(reply);
    if (!line || !number.match(line->trimmed()).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = line->trimmed().toDouble(&ok);  // always the C locale
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool Martel8010Identity(const QString& reply) { return reply.startsWith("MARTEL"); }

bool Additel221AOk(const QString& reply, bool caseSensitive) {
    const std::optional<QString> line = SingleLine(reply);
    if (!line) return false;
    const QString last = line->split(':').last().trimmed();
    return last.compare("OK", caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

namespace {

constexpr TcCalibratorDriver kTcCalibratorDrivers[] = {
    {"Unical TC Calibrator ", SetupTcCalibratorUnical, SetTCCalTempUnical},
    {"Martel 8001 Calibrator ", SetupTcCalibratorMartel8001, SetTCCalTempMartel8001},
    {"Martel 8010 Calibrator ", SetupTcCalibratorMartel8010, SetTCCalTempMartel8010},
    {"Additel 221A Calibrator ", SetupTcCalibratorAdditel221A, SetTCCalTempAdditel221A},
};

}  // namespace

const TcCalibratorDriver* TcCalibratorDriverOf(short tcCalType) {
    if (tcCalType < 0 || tcCalType >= short(std::size(kTcCalibratorDrivers))) return nullptr;
    return &kTcCalibratorDrivers[tcCalType];
}

namespace {
void ResetTcCommGlobals() {
    gTcCalComPort = 0;
    gTcCommErrText.clear();
    gLastExchangeProblem.clear();
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetTcCommGlobals);
}  // namespace

void ResetTcComm() {
    OpenCommPort(false, 0);
    ResetTcCommGlobals();
}

}  // namespace modTcComm
