#pragma once
#include <QString>
#include <functional>

// Every ending of the program goes through EndProgram. It first runs the safe-state
// hook (heater power stage off, heater drive to 0 V; errors ignored), then the end
// handler: the program's handler exits the process, a test's handler records the
// ending and throws ProgramEnded so that the procedure under test unwinds.
struct ProgramEnded {
    int code;
    QString reason;
};

[[noreturn]] void EndProgram(int code = 0, const QString& reason = QString());

// Installed by the data-acquisition layer once it can drive the heater.
void SetSafeStateHook(std::function<void()> hook);
// Replaces the default handler (which calls std::exit). The handler must not return.
void SetEndHandler(std::function<void(int, const QString&)> handler);
void ResetEndHandler();
