#pragma once
// Whether the program runs on the simulated instrument (--simulate). While it does,
// COM numbers stand only for the simulated peers and the ports PortMap.ini names.
namespace Sim {
void SetEnabled(bool on);
bool Enabled();
}  // namespace Sim
