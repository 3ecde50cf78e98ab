#pragma once
// The hub of each tick: the read set becomes thermocouple, heater and thickness
// readings with their running means, the main window is refreshed, and the tick goes
// to one calibration step or to the test state machine.
#include <array>

#include "instrument/daq/das_calls.h"

namespace modUtils {

// Channel means of a read set, index = channel 1..7 (0 unused); elements 3..5 become
// °C once UpdateTc has run.
using ChannelMeans = std::array<float, 8>;

// One tick over the read set (channel 0..7 by scan 0..n, scans 1..n carry data).
void ProcessReadSet(const ReadSet& readSet);
// Whether the processing reports its own run-time errors and goes on (Orvalis_MC); in the
// older program they reach its acquisition cycle, which handles them itself. Each
// program library defines it.
bool ProcessingReportsItsErrors();
// Converts the thermocouple means in place (with the hold on invalid readings) and
// updates their history, gReadings, gPressMeas and the head-temperature record.
void UpdateTc(ChannelMeans& means);
// Updates the heater voltage and current histories, gVIReadings, gPowerReadings,
// gGaugedThickness and gThickness.
void UpdateVIT(const ChannelMeans& means);
// Sample thickness from the gauge volts (inch, or cm in metric units); 0 in a baseline test.
float GaugeThickness(float volts);
// Nonlinearity correction of a gauge reading from gLdtTable; 0 after a reported error.
float LDTdeviation(float reading);

// ---- The arithmetic, over values ----
// Correction for gauge reading x from a table of `points` points (column 1 reading,
// column 2 correction, sorted by reading): the first point's below it, the last
// point's above it, linear between. Throws on a point count the table cannot hold.
float LdtCorrection(const std::array<std::array<float, 21>, 3>& table, int points, float x);
// Whether this tick's thermocouple readings are held (replaced by the previous ones),
// given whether a channel was invalid; counts the consecutive held ticks: held on the
// first two ticks with an invalid channel, taken from the third on.
bool HoldTcReadings(bool anyInvalid, short& invalidCount);

}  // namespace modUtils
