/*
 * Gives callers of modControl::ProgramName this program's name, Orvalis_MC.
 */
#include "core/program_identity.h"

namespace modControl {
const char* ProgramName() { return "Orvalis_MC"; }
}  // namespace modControl
