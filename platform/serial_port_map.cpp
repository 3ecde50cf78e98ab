/*
 * Resolves COM numbers to device paths again on each call, with nothing cached, so changes to
 * overrides, PortMap.ini or the system's ports take effect on the next lookup. Resolve first fills
 * every number that has an explicit entry, then gives the remaining numbers, in ascending order,
 * the sorted system ports that no entry or earlier number already names. Devices are compared by
 * canonical path, so a link and its target count as one.
 */
#include "platform/serial_port_map.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>
#include <array>
#include <map>

#include "platform/paths.h"
#include "platform/profile.h"

namespace SerialPortMap {

namespace {

std::map<int, QString>& Overrides() {
    static std::map<int, QString> overrides;
    return overrides;
}

std::function<QStringList()>& Lister() {
    static std::function<QStringList()> lister;
    return lister;
}

bool gMachinePortsListed = true;
bool gExplicitPortsOnly = false;

// Precedence: explicit-only mode gives no ports at all, then a set lister wins, then the
// machine-listing switch applies.
QStringList SystemPorts() {
    if (gExplicitPortsOnly) return {};
    if (Lister()) return Lister()();
    if (!gMachinePortsListed) return {};
    QStringList paths;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) paths << info.systemLocation();
    return paths;
}

// Splits "/dev/ttyS10" into "/dev/ttyS" and 10, so ttyS2 sorts before ttyS10.
std::pair<QString, qint64> SortKey(const QString& path) {
    // Example: "/dev/ttyUSB" has no trailing digits and gets -1, so it sorts before
    // "/dev/ttyUSB0". At most 15 digits are read, so the number fits in a qint64.
    qsizetype i = path.size();
    while (i > 0 && path[i - 1].isDigit()) --i;
    const QString digits = path.mid(i);
    return {path.left(i), digits.isEmpty() ? -1 : digits.left(15).toLongLong()};
}

// Two spellings of one device (a symbolic link and its target) compare equal.
QString SameDevice(const QString& path) {
    // canonicalFilePath is empty for a path that does not exist, which falls back to the cleaned
    // spelling.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString ExplicitEntry(int comPort) {
    const auto o = Overrides().find(comPort);
    if (o != Overrides().end()) return o->second;
    const QString value = Profile::GetString(MapFile(), "Ports", QString("COM%1").arg(comPort)).trimmed();
    // An empty value means the number has no entry.
    if (value.isEmpty() || value.startsWith('/')) return value;
    return "/dev/" + value;
}

std::array<QString, kMaxComPort + 1> Resolve() {
    // Index 0 stays unused, so devices[n] is COM n.
    std::array<QString, kMaxComPort + 1> devices;
    QSet<QString> named;
    for (int n = 1; n <= kMaxComPort; ++n) {
        devices[n] = ExplicitEntry(n);
        if (!devices[n].isEmpty()) named.insert(SameDevice(devices[n]));
    }
    QStringList listed = SystemPorts();
    std::sort(listed.begin(), listed.end(),
              [](const QString& a, const QString& b) { return SortKey(a) < SortKey(b); });
    int next = 0;
    for (int n = 1; n <= kMaxComPort; ++n) {
        if (!devices[n].isEmpty()) continue;
        while (next < listed.size() && named.contains(SameDevice(listed[next]))) ++next;
        // Once the list runs out, every higher number without an entry stays empty.
        if (next == listed.size()) break;
        devices[n] = listed[next];
        named.insert(SameDevice(listed[next++]));
    }
    return devices;
}

}  // namespace

QString MapFile() { return Paths::WithSlash(Paths::DataRoot()) + "PortMap.ini"; }

QString DevicePath(int comPort) {
    if (comPort < 1 || comPort > kMaxComPort) return QString();
    return Resolve()[comPort];
}

QList<int> AvailablePorts() {
    const auto devices = Resolve();
    QList<int> ports;
    for (int n = 1; n <= kMaxComPort; ++n)
        if (!devices[n].isEmpty() && QFileInfo::exists(devices[n])) ports << n;
    return ports;
}

void SetOverride(int comPort, const QString& devicePath) {
    if (devicePath.isEmpty())
        Overrides().erase(comPort);
    else
        Overrides()[comPort] = devicePath;
}

void ClearOverrides() { Overrides().clear(); }

void SetSystemPortLister(std::function<QStringList()> lister) { Lister() = std::move(lister); }
void SetMachinePortsListed(bool listed) { gMachinePortsListed = listed; }
void SetExplicitPortsOnly(bool only) { gExplicitPortsOnly = only; }

}  // namespace SerialPortMap
