// Orvalis's data-acquisition layer over the Data Translation module is not built yet:
// until it is, the program starts without instrument input and output.
#include "instrument/das_calls.h"

namespace modDasCalls {
void InitializeDAS() {}
}  // namespace modDasCalls
