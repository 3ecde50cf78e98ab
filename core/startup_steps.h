#pragma once
// Small steps of the program's start-up that need nothing above the core.
#include <QString>
#include <functional>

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
// Whether a tester model needs Orvalis_MC (a third digit of 2: 9121, 9221) rather than
// Orvalis.
bool NewSeriesModel(double testerModel);
// The command of this repository that starts a program ("Orvalis_MC", "Orvalis") on the
// simulated instrument.
QString RunScript(const QString& program);
// The message that refuses this program for the parameter file's model, naming the
// program that drives it and how to start that one or give this one a fitting data
// root; "" when the program fits.
QString ProgramSeriesRefusal(const QString& programName);
// A check of the instrument that the start-up makes after the parameter file's model
// fits (the simulated instrument installs one): a refusal, or "" when it fits too.
void SetInstrumentCheck(std::function<QString()> check);
QString InstrumentRefusal();
}  // namespace modControl
