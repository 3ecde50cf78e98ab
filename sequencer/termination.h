#pragma once
// Ending a test, the status lamp.

namespace modUtils {
// Returns a running test to the ready state: heater current 0, heaters line and lamp
// off, state -2, the main window's stopped look. quiet leaves out the log record.
void TerminateTest(bool quiet);
// Blinks the status lamp during a test; off True puts it out.
void StatusLamp(bool off);
}  // namespace modUtils
