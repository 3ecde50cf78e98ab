#pragma once
// The body of both programs' main(): command line, application object, start-up
// and the event loop. Returns the process exit code.
#include <QString>
#include <QStringList>
#include <optional>

int RunProgram(int argc, char** argv);

// What the command line asks for (--help and --version aside).
struct ProgramOptions {
    bool simulate = false;
    int quitAfterMs = -1;  // -1: no --quit-after
    int speed = 0;         // --speed N; 0 when not given
};

// The command line, program name first; nothing, with the reason in error, for one the
// program refuses.
std::optional<ProgramOptions> ReadProgramOptions(const QStringList& arguments, QString& error);

// Registers every window the program shows through the prompt port.
void RegisterProgramForms();
