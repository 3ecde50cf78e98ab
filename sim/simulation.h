#pragma once
// Switching the simulated instrument on: for the program (--simulate) from
// "Simulator.ini", for tests from code.
#include <QStringList>

#include "sim/sim_config.h"

class VirtualClock;

namespace Sim {

// Reads Simulator.ini in the data root, sets up the instrument and the simulated
// ambient sensor, and switches the simulation on; the start-up then checks the model
// (FollowTesterModel). Returns the file's problems (values that were not understood
// and kept their defaults).
QStringList Start();

// Once the parameter file is read: the model Simulator.ini names, when this program
// drives it, else the parameter file's TesterModel. Returns the refusal of a named model
// the program does not drive, "" otherwise.
QString FollowTesterModel();

// The simulated operator follows the instructions of the baseline and the surface test:
// while a baseline test runs the head holds drops of water, while a surface test runs a
// drop of silicone oil, and no sample either time; the sample goes back in for the next
// test. Until the instrument is configured anew.
void FollowTestInstructions();

// Points the sensor library's simulated sensor at the configured room.
void ApplyAmbient(const Config& c);

// A test's simulation: on with the given settings for the guard's lifetime, with the
// board layer served by the simulated boards and the operator following the baseline's
// and the surface test's instructions; it steps with the virtual clock (which the test makes the program's
// clock), or else with whatever clock the program uses at each look.
class ScopedSimulation {
  public:
    explicit ScopedSimulation(const Config& c = Config());
    explicit ScopedSimulation(VirtualClock& clock, const Config& c = Config());
    ~ScopedSimulation();
    ScopedSimulation(const ScopedSimulation&) = delete;
    ScopedSimulation& operator=(const ScopedSimulation&) = delete;
};

}  // namespace Sim
