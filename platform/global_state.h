#pragma once
// The program keeps its state in globals, module by module. Each module states the
// start values of its globals once, in its reset procedure, and registers that
// procedure here: registering runs it once (the globals get their start values), and
// ResetAllGlobals runs every registered one again, as a test does before each case.

using GlobalReset = void (*)();

// Runs `reset` and remembers it; returns true so a module can register at load:
//   [[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetMyGlobals);
bool RegisterGlobals(GlobalReset reset);

// Puts every registered module's globals back to their start values.
void ResetAllGlobals();
