#pragma once
// How the real clock, and the sped-up clock's wall, read the system's clocks: clock_gettime,
// unless a test gives a reader of its own (nullptr restores it). They count on the one that
// goes on through a suspend of the machine (platform/clock.h).
#include <time.h>

using SystemClockReader = int (*)(clockid_t, timespec*);
void SetSystemClockReader(SystemClockReader read);
