/*
 * Names the program and marks it as not of the new series.
 */
#include "core/program_identity.h"

namespace modControl {
const char* ProgramName() { return "Orvalis"; }
bool IsNewSeriesProgram() { return false; }
}  // namespace modControl
