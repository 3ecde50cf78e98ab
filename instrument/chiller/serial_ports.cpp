/*
 * Keeps the list of COM ports that open and searches them for a chiller. EnumComPorts opens COM1
 * to COM16 in turn on the first serial control and fills gComPorts with those that open.
 * InitialSerialPortTests then probes each listed port on the second control with the Thermo,
 * Lytron and PolyScience families in that order, and stops at the first reply a family's model
 * test accepts; that sets gChillerType and gChillerComPort. Each Family bundles a request, its log
 * texts, a completeness test and a model test, so one Probe routine serves all three. Progress
 * goes to the callback a ChillerSearchProgress installs, or else a modeless notice is shown.
 */
#include "instrument/chiller/serial_ports.h"

#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/settings_file.h"
#include "core/test_log.h"
#include "core/utils.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/chiller/chiller_protocols.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/prompt.h"
#include "platform/serial_port.h"
#include "platform/vb_format.h"

// Filled in ascending order, as EnumComPorts counts up from 1, so the search finds the
// lowest-numbered port that answers.
QList<short> gComPorts;
bool gbComPortsFound;
bool gbChillerTestOpen;

static void ResetSerialPortGlobals() {
    gComPorts.clear();
    gbComPortsFound = false;
    gbChillerTestOpen = false;
}

// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetSerialPortGlobals);

namespace frmPeripherals {

namespace {
// Made on first use by MSComm1 and MSComm2; ReleaseControls resets both, so references taken
// before it must not be used after it.
std::unique_ptr<SerialPort> gMSComm1;
std::unique_ptr<SerialPort> gMSComm2;
}  // namespace

// Later calls return the same object until ReleaseControls drops it.
SerialPort& MSComm1() {
    if (!gMSComm1) gMSComm1 = CreateSerialPort();
    return *gMSComm1;
}

SerialPort& MSComm2() {
    if (!gMSComm2) gMSComm2 = CreateSerialPort();
    return *gMSComm2;
}

void ReleaseControls() {
    gMSComm1.reset();
    gMSComm2.reset();
}

}  // namespace frmPeripherals

namespace {

using modFileUtils::TestLog;

// Empty when no ChillerSearchProgress is alive; InitialSerialPortTests reads an empty callback as
// the utility not being in view.
std::function<void(const QString&)> gSearchProgress;

// Opening errors that mean "no usable port here" rather than a fault.
bool NoPortHere(int number) {
    // Any other error number is rethrown by EnumComPorts and ends the whole enumeration in its
    // outer catch.
    return number == kErrComPortInvalid || number == kErrComPortAlreadyOpen || number == kErrComNoOpen ||
           number == kErrComSetCommStateFailed;
}

// Closes the port when the scope ends, also on an error.
class PortCloser {
  public:
    explicit PortCloser(SerialPort& port) : port_(port) {}
    // In Probe it is built only after SetPortOpen(true) has succeeded, so it closes only a port
    // that actually opened.
    ~PortCloser() { port_.SetPortOpen(false); }
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

  private:
    SerialPort& port_;
};

// One chiller family as the port search knows it.
struct Family {
    QString search;     // shown in the chiller test utility, + port
    QString sending;    // chiller log, after the request
    QString received;   // chiller log, after "A total of " + length
    QString noData;     // chiller log and chiller error
    QString errorName;  // error report, + port
    QByteArray request;
    // Tells PollReply when to stop waiting, given the bytes so far.
    bool (*whole)(const QByteArray&);   // the reply is complete
    // Probe counts any value of 0 or more as a match and stores it in gChillerType.
    short (*model)(const QByteArray&);  // the chiller type a reply shows, or -1
};

// When the reply starts with the lead byte, FrameLength gives the expected total size and the
// reply is whole once that many bytes are in. For example, with an expected length of 8, five
// bytes give false and eight give true. A length of 0 or less keeps the wait going.
bool FrameWhole(const QByteArray& r) {
    // A reply that does not begin like a frame is not waited on any longer.
    if (quint8(r[0]) != ChillerWire::kLead) return true;
    const int length = ChillerWire::FrameLength(r);
    return length > 0 && r.size() >= length;
}

// Only a reply that passes the status check counts; the fixed code is then stored by Probe as
// gChillerType.
short LytronModel(const QByteArray& r) { return ChillerWire::LytronStatusOk(r) ? 2 : -1; }

short PolyScienceModel(const QByteArray& r) { return ChillerWire::PolyScienceStatusOk(r) ? 3 : -1; }

// The function-local static is built on the first call, so the request frame is computed only
// once.
const Family& Thermo() {
    static const Family f{"Searching for Thermo-Fischer Chiller on COM",
                          "Sending Chiller Status Request CMD to Thermo Fischer Chiller",
                          " bytes received from Thermo Fischer Chiller",
                          "No Data Received from Thermo Fischer Chiller",
                          "modIO.ChillerPortThermoOk, ComPort ",
                          ChillerWire::Frame(ChillerWire::kCmdStatus, QByteArray()),
                          FrameWhole,
                          ChillerWire::ThermoStatusModel};
    return f;
}

const Family& Lytron() {
    static const Family f{"Searching for Lytron Chiller on COM",
                          "Sending Chiller Status Request CMD to Lytron Chiller",
                          " bytes received from Lytron Chiller",
                          "No Data Received from Lytron Chiller",
                          "modIO.ChillerPortLytronOk, ComPort ",
                          ChillerWire::LytronCommand("R"),
                          ChillerWire::EndsWithCr,
                          LytronModel};
    return f;
}

const Family& PolyScience() {
    static const Family f{"Searching for PolyScience Chiller on COM",
                          "Sending Chiller Status Request CMD to PolyScience Chiller",
                          " bytes received from PolyScience Chiller",
                          "No Data Received from PolyScience Chiller",
                          "modIO.ChillerPortPolyScienceOk, ComPort ",
                          ChillerWire::PolyScienceCommand("RW"),
                          ChillerWire::EndsWithCr,
                          PolyScienceModel};
    return f;
}

// The control may still be open from the previous probe, so it is closed before port number, mode
// and settings are changed, and opened only after them. The request is sent, and after a 0.5 delay
// PollReply waits up to 3.0 for a reply that the family's completeness test accepts. A reply that
// does not match leaves gChillerType as it was. Library errors are reported and return false, so
// the search moves on to the next family or port.
bool Probe(short p, const Family& f) {
    const QString port = Vb::Str(p);
    try {
        if (gSearchProgress) gSearchProgress(f.search + port);
        SerialPort& com = frmPeripherals::MSComm2();
        com.SetPortOpen(false);
        com.SetInputMode(SerialInputMode::Text);
        com.SetCommPort(p);
        com.SetInputLen(0);
        com.SetSettings(kSerialPortSettings);
        com.SetPortOpen(true);
        PortCloser closer(com);
        // Drops bytes left over from before the request, so only the reply is read back.
        com.ClearInBuffer();
        TestLog(modFileUtils::kTl_ChillerLog, "COM" + port + " has been opened...");

        com.Output(f.request);
        TestLog(modFileUtils::kTl_ChillerLog, f.sending);
        modUtils::Delay(0.5f);
        const QByteArray reply = PollReply(com, 3.0, f.whole);
        if (!reply.isEmpty()) {
            TestLog(modFileUtils::kTl_ChillerLog, "A total of " + Vb::Str(double(reply.size())) + f.received);
        } else {
            TestLog(modFileUtils::kTl_ChillerLog, f.noData);
            TestLog(modFileUtils::kTl_ChillerError, f.noData);
        }
        const short model = f.model(reply);
        // Matches only: an earlier value survives a failed probe, which is why
        // InitialSerialPortTests sets -1 first.
        if (model >= 0) gChillerType = model;
        return model >= 0;
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, f.errorName + port, e.Description());
        return false;
    }
}

void ShowSearchNotice(bool visible) {
    prompt().ShowModeless(QStringLiteral("frmChillerSerialPortWait"), {{QStringLiteral("Visible"), visible}});
}

}  // namespace

// Only one callback is held: a second instance replaces the first, and either destructor clears
// whatever is installed.
ChillerSearchProgress::ChillerSearchProgress(std::function<void(const QString&)> show) {
    gSearchProgress = std::move(show);
}

ChillerSearchProgress::~ChillerSearchProgress() { gSearchProgress = nullptr; }

namespace modIO {

// Each port that opens is closed again straight away and listed. An opening error that NoPortHere
// accepts just skips the port. Any other error leaves the loop; it is reported, and the result is
// false with gComPorts holding the ports found before it.
bool EnumComPorts() {
    try {
        gComPorts.clear();
        SerialPort& com = frmPeripherals::MSComm1();
        com.SetPortOpen(false);
        com.SetSettings(kSerialPortSettings);
        for (short p = 1; p <= 16; ++p) {
            com.SetCommPort(p);
            try {
                com.SetPortOpen(true);
            } catch (const OrvalisError& e) {
                if (NoPortHere(e.Number())) continue;
                throw;
            }
            com.SetPortOpen(false);
            gComPorts.append(p);
            TestLog(modFileUtils::kTl_StatusAlways, "Serial Port COM " + Vb::Str(p) + " found");
        }
        // Also set by InitialSerialPortTests from the return value, so both callers see the same
        // flag.
        gbComPortsFound = !gComPorts.isEmpty();
        return gbComPortsFound;
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "modIO.EnumComPorts", e.Description());
        return false;
    }
}

bool ChillerPortThermoOk(short port) { return Probe(port, Thermo()); }
bool ChillerPortLytronOk(short port) { return Probe(port, Lytron()); }
bool ChillerPortPolyScienceOk(short port) { return Probe(port, PolyScience()); }

}  // namespace modIO

namespace modChiller {

void InitialSerialPortTests() {
    try {
        // Reset first, because a probe sets the type only when it matches; -1 is what
        // ChillerFoundText shows as no chiller.
        gChillerType = -1;
        gbComPortsFound = modIO::EnumComPorts();
        if (!gbComPortsFound) {
            MsgBox("No COM Ports Available", Vb::vbOKOnly, "Comm Port Problem");
            return;
        }
        const BusyPointer busy;
        modUtils::Delay(0.5f);
        // When the utility supplies progress, it is already on screen, so the modeless notice
        // stays hidden.
        const bool utilityShown = bool(gSearchProgress);
        if (!utilityShown) ShowSearchNotice(true);
        gChillerComPort = 0;
        for (const short p : gComPorts) {
            // The || short-circuits: the families are tried in order on a port, and the first
            // match stops both this test and the port loop.
            if (modIO::ChillerPortThermoOk(p) || modIO::ChillerPortLytronOk(p) ||
                modIO::ChillerPortPolyScienceOk(p)) {
                gChillerComPort = p;
                break;
            }
        }
        if (!utilityShown) ShowSearchNotice(false);
        // 0 is the value this search leaves when no port matched.
        if (gChillerComPort == 0) modUtils::ResetChillerToManual();
    } catch (const OrvalisError& e) {
        modUtils::ReportError(modUtils::kReportShow, "InitialSerialPortTests", e.Description());
    }
}

// The type -1 gives the fixed no-chiller text padded with 45 spaces. A type with no driver gives
// the unhandled text. Otherwise the driver's name is joined to the port, formatted with "#": port
// 3 gives "... found on COM port 3".
QString ChillerFoundText(short port) {
    if (gChillerType == -1) return QStringLiteral("No Chiller found on any COM port.") + QString(45, ' ');
    const ChillerDriver* chiller = ChillerDriverOf(gChillerType);
    if (!chiller) return "Unhandled message code: " + Vb::Str(gChillerType);
    return QString::fromLatin1(chiller->foundName) + " found on COM port " + Vb::Format(port, "#");
}

}  // namespace modChiller
