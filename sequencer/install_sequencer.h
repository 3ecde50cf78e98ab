#pragma once
// Wires the sequencer into the layers below it, once at program start.
#include <functional>

// Hands the tick's read set to the read-set processing, gives the test log the running
// test's values, lets a board fault end the running test, and gives the chiller control
// the sequencer's hooks together with the coolant-flow switch of the program's own board
// layer.
void InstallSequencer(std::function<bool()> coolantFlows);
