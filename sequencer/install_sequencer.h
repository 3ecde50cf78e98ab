#pragma once
// Wires the sequencer into the layers below it, once at program start.

// Hands the tick's read set to the read-set processing.
void InstallSequencer();
