#pragma once
// The program's start-up, from the single-instance check to the ready state or
// gauge zeroing, and the ready state that follows start-up and gauge zeroing.
// It calls every layer below, so it lives with the program's start.
#include <QString>

namespace modControl {
// "v" + major + "." + minor + "." + revision of the program's version.
QString VersionText();
// Runs the start-up in its order. Returns when the main window's events are to
// drive the program; every refusal and failure ends the program instead.
void Main();
// Chiller on at its default set point, the main window enabled, the test tab entered.
void EnterReadyState();
// Lets the single-instance lock go (tests; the program holds it until it ends).
void ReleaseInstanceLock();
}  // namespace modControl
