#pragma once
// The body of both programs' main(): command line, application object, start-up
// and the event loop. Returns the process exit code.
int RunProgram(int argc, char** argv);

// Registers every window the program shows through the prompt port.
void RegisterProgramForms();
