#pragma once
// A crash on another thread while the main thread drives the heater over a slow link, checked
// alike in both programs: a write under way lands, however long it takes, before the safe
// state's last writes, and once the safe state has begun the main thread writes the boards no
// more. Each program supplies its rig.
#include <gmock/gmock.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <thread>

#include "instrument/daq/das_calls.h"
#include "tests/support/bad_pointer.h"
#include "tests/support/heater_at_a_crash.h"

namespace HeaterAtACrash {

inline void WriteThroughABadPointer() { *BadPointer() = 1; }

struct SlowLinkRig {
    // Heating after the program's own board start-up; a crash by `signal` is told `lateMs`
    // after it has gone on past the safe state.
    std::function<void(int signal, long lateMs)> heat;
    // From here on a drive write above 0 V takes `driveMs`, a write switching the heaters line
    // on `lineMs`.
    std::function<void(long driveMs, long lineMs)> slowLink;
    int heatersLine;  // as modDasCalls::SetDoutLine names it
};

inline void ExpectAWriteUnderWayAtTheCrashLandsBeforeTheSafeStatesLastWrites(const SlowLinkRig& rig) {
    struct Case {
        const char* name;
        long driveMs, lineMs;
        void (*drive)(int i, int heatersLine);
    };
    const Case cases[] = {
        {"drive writes of 30 ms", 30, 0,
         [](int i, int) { modDasCalls::WriteAnalogLine(0, i % 2 ? 4.0f : 4.1f); }},
        {"a drive write of 400 ms", 400, 0,
         [](int i, int) { modDasCalls::WriteAnalogLine(0, i % 2 ? 4.0f : 4.1f); }},
        // Off, then on again, then nothing more: the line holds whichever write landed last.
        {"a heaters-line write of 400 ms", 0, 400,
         [](int i, int heatersLine) {
             if (i < 2)
                 modDasCalls::SetDoutLine(heatersLine, i == 1);
             else
                 for (;;) pause();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                // Told well after a late write would have landed.
                rig.heat(SIGSEGV, 500);
                rig.slowLink(c.driveMs, c.lineMs);
                std::thread([] {
                    SleepMs(50);
                    WriteThroughABadPointer();
                }).detach();
                for (int i = 0;; ++i) c.drive(i, rig.heatersLine);
            },
            ::testing::KilledBySignal(SIGSEGV), ::testing::HasSubstr(Made("SIGSEGV")));
    }
}

}  // namespace HeaterAtACrash
