#pragma once
// Whether the program runs on the simulated instrument (--simulate).
namespace Sim {
void SetEnabled(bool on);
bool Enabled();
}  // namespace Sim
