#pragma once
// Protective checks of the instrument that end a test on a fault.

namespace modUtils {

// The enclosure door: True at once in calibration mode or without the enclosure
// sensor; with the door latched it is locked while a test runs and unlocked in the
// ready state (True); with it unlatched the test is ended quietly, the operator is told
// if one was running, and the result is False.
bool EnclosureLatchOk();

}  // namespace modUtils
