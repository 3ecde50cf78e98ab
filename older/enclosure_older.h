#pragma once
// The older program's enclosure check: its module has no latch input, so the enclosure
// dialog (OK and Abort) is shown, with acquisition stopped while it is open.
namespace modUtils {
// lockRequest: the heater power is being switched on. False when the operator aborted.
bool EnclosureLockCheck(bool lockRequest);
}  // namespace modUtils
