#pragma once
// The model-dependent numbers (gConst, gPressKits, gEquilibLimit, gbSecondModel in
// core/globals.h), set from the system parameter TesterModel. Every procedure that
// needs such a number reads it from these tables instead of testing the model.

namespace ModGlobals {

// Fills the tables for SysParams TesterModel. A model code outside the table
// tells the operator and ends the program.
void SetModelConstants();

}  // namespace ModGlobals
