#include "sim/sim_switch.h"

#include "platform/serial_port_map.h"

namespace Sim {
namespace {
bool gEnabled = false;
}
void SetEnabled(bool on) {
    gEnabled = on;
    // The simulated instrument's serial devices are its own peers and the ports PortMap.ini
    // names: a COM number never falls through to a real port of this machine.
    SerialPortMap::SetExplicitPortsOnly(on);
}
bool Enabled() { return gEnabled; }
}  // namespace Sim
