#pragma once
// Starting a test from the ready state.

namespace modUtils {
// On a start request in the ready state: checks, prompts and preparations; on success
// the test state becomes -1 and the heater power stage goes on.
void StartTestPrep();
}  // namespace modUtils
