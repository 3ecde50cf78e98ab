#pragma once
// Which device a COM port number stands for. Explicit entries come first: an
// override set by the simulator (a pseudo-terminal it serves), then the key
// "COMn" of section [Ports] of "PortMap.ini" in the data root, such as
// COM3=/dev/ttyUSB0 (a bare name such as ttyUSB0 means /dev/ttyUSB0). The numbers
// without an entry take, in order, the serial ports the system lists (sorted by
// device path) that no entry names already: with no map file COM1 is the first
// listed port, COM2 the second, and so on. A listed port never gets a second number,
// so no search talks to one device under two numbers. Under the simulated instrument
// the listed ports take no number at all (SetExplicitPortsOnly).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace SerialPortMap {

constexpr int kMaxComPort = 16;

QString MapFile();  // "PortMap.ini" in the data root (Paths::DataRoot)

// The device path of COM n, or "" when it has none.
QString DevicePath(int comPort);

// The numbers 1 to 16 whose device exists, ascending.
QList<int> AvailablePorts();

// Makes COM n stand for devicePath ("" removes the override).
void SetOverride(int comPort, const QString& devicePath);
void ClearOverrides();

// Replaces the system's port list (device paths, any order); nullptr restores the
// base list (tests).
void SetSystemPortLister(std::function<QStringList()> lister);
// Whether the base list is the machine's own ports (the default) or no port at all.
// The test env switches them off, so no test reaches a real device unless it adds
// the port itself.
void SetMachinePortsListed(bool listed);
// While on, only the explicit entries (the overrides and PortMap.ini) stand for
// devices, and no number falls through to a port the system lists: the simulated
// instrument talks to its simulated peers, never to a real device on this machine.
void SetExplicitPortsOnly(bool only);

}  // namespace SerialPortMap
