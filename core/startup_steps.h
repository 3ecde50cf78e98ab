#pragma once
// Small steps of the program's start-up that need nothing above the core.
#include <QString>

namespace modPriority {
// Raises the program's scheduling priority; false when the system refused (an
// ordinary user may not raise it), which the start-up ignores.
bool SetHighPriority();
}  // namespace modPriority

namespace modControl {
// The update folder: files left there whose names end in ".htm", ".zip", ".exe",
// ".inf" or ".sig" (as written) are deleted, so only an archive fetched during this start-up is
// offered; the folder is created when missing.
void CleanUpdateFolder();
// The message that refuses this program for the instrument's model, or "" when the
// program fits (a third digit of 2 in TesterModel needs Orvalis_MC).
QString ProgramSeriesRefusal(const QString& programName);
}  // namespace modControl
