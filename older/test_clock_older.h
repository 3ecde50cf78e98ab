#pragma once
// The older program's test clock: a start stamp in whole seconds of the day, kept across
// midnight, or stopped (ready state and initialisation, until the power-up starts it).
#include <cstdint>
#include <optional>

// Start of the test time in whole seconds of the day; empty while the clock is stopped,
// so a test started exactly at midnight still counts.
extern std::optional<int32_t> gElapsedStart;
