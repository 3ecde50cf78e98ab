#pragma once
// The serial ports the chiller and the thermocouple calibrator hang on: the two
// serial-port controls, the list of usable COM ports, and the search of those ports
// for a chiller. A probe accepts a chiller only on a whole, well-formed reply.
#include <QList>
#include <QString>
#include <functional>

class SerialPort;

// "9600,N,8,1": every chiller and calibrator link.
inline const QString kSerialPortSettings = QStringLiteral("9600,N,8,1");

extern QList<short> gComPorts;  // usable COM port numbers, ascending
extern bool gbComPortsFound;    // at least one usable port
extern bool gbChillerTestOpen;  // the chiller test utility is open

// The hidden form that holds the serial-port controls: MSComm1 lists the ports and
// talks to the calibrator, MSComm2 talks to the chiller. Each control is made on
// first use and lives until the program ends.
namespace frmPeripherals {
SerialPort& MSComm1();
SerialPort& MSComm2();
// Drops both controls, so the next use makes them afresh from the serial-port factory (tests).
void ReleaseControls();
}  // namespace frmPeripherals

// Shows the port search's progress (the search text of each probe) for as long as it
// lives. The chiller test utility puts one in for its search; the search notice is then
// not shown, as the utility is in view.
class ChillerSearchProgress {
  public:
    explicit ChillerSearchProgress(std::function<void(const QString&)> show);
    ~ChillerSearchProgress();
    ChillerSearchProgress(const ChillerSearchProgress&) = delete;
    ChillerSearchProgress& operator=(const ChillerSearchProgress&) = delete;
};

namespace modIO {

// Tries COM1 to COM16 and lists those that open; logs each. Sets gbComPortsFound;
// False when none opened (or on an unexpected error, reported).
bool EnumComPorts();

// One probe of a port for a chiller family; sets gChillerType on a match.
bool ChillerPortThermoOk(short port);
bool ChillerPortLytronOk(short port);
bool ChillerPortPolyScienceOk(short port);

}  // namespace modIO

namespace modChiller {

// Searches every usable port for a chiller, family by family; the first match
// wins. Sets gChillerComPort (0 when none) and gChillerType (-1 when none); with
// no chiller found the control falls back to manual.
void InitialSerialPortTests();
// The text that names the search result for the chiller test utility.
QString ChillerFoundText(short port);

}  // namespace modChiller
