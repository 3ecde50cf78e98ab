#include "sequencer/test_start.h"

#include "core/globals.h"

namespace modUtils {

void StartTestPrep() {
    // Stand-in until the full procedure is built: the request is taken and refused; the
    // test stays ready and the heater off.
    gbStartRequest = false;
}

}  // namespace modUtils
