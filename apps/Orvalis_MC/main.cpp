/*
 * Passes the command line to RunProgram and returns its exit status.
 */
#include "ui/program_main.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
