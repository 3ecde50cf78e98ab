#pragma once
// The manual set-point dialog and the test clock. Each program library defines these:
// the older program's test time does not count the time the dialog was open.
namespace modUtils {
void PauseElapsedTime();   // the dialog opens
void ResumeElapsedTime();  // the dialog has closed
}  // namespace modUtils
