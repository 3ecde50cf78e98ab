#include "sim/sim_switch.h"

namespace Sim {
namespace {
bool gEnabled = false;
}
void SetEnabled(bool on) { gEnabled = on; }
bool Enabled() { return gEnabled; }
}  // namespace Sim
