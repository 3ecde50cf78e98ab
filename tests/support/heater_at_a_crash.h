#pragma once
// What the simulated instrument's heater holds at a crash, told as a signal handler can (no
// lock, no allocation): the drive, the power stage and the main board's lines 3 and 4 (the
// stage's pre-charge and hold), 6 (the heaters) and 7 (their complement). A crash of the
// program under test goes through its own board start-up and crash writes; what reached the
// instrument is told by the handler the crash goes on to afterwards, a moment later, so a
// board write landing after the safe state shows too.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/program_end.h"
#include "platform/signals.h"
#include "sim/instrument.h"

namespace HeaterAtACrash {

// Sleeps as a signal handler can, through signals that interrupt it.
inline void SleepMs(long ms) {
    timespec left = {ms / 1000, (ms % 1000) * 1000 * 1000};
    while (nanosleep(&left, &left) != 0) {
    }
}

inline void Tell(const char* when) {
    const Sim::Instrument::Outputs now = Sim::TheInstrument().OutputsNow();
    const long tenths = std::lround(std::fabs(now.drive) * 10);
    const auto line = [&](int bit) { return (now.aux >> bit) & 1; };
    char text[128];
    const int n = std::snprintf(text, sizeof text, "%s: drive %ld.%ld V, stage %s, lines 3467 %d%d%d%d\n",
                                when, tenths / 10, tenths % 10, now.stageOn ? "on" : "off", line(3), line(4),
                                line(6), line(7));
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, static_cast<size_t>(n));
}

// The heater as the program drives it, and as the crash must leave it.
constexpr const char* kHeating = "heating: drive 4.0 V, stage on, lines 3467 0110\n";
constexpr const char* kSafeAfterTheCrash = "after the crash: drive 0.0 V, stage off, lines 3467 0001\n";

// What the program's board start-up left is in place; from here on a crash by `signal` goes
// through the program's nets and then to a handler that tells the heater, `lateMs` later,
// and ends the process by the signal.
inline void TellAfterACrashBy(int signal, long lateMs = 0) {
    // These processes crash on purpose: no core files.
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    ResetEndHandler();
    static long sLateMs;
    sLateMs = lateMs;
    struct sigaction teller = {};
    teller.sa_handler = [](int s) {
        SleepMs(sLateMs);
        Tell("after the crash");
        Signals::EndByDefaultAction(s);
    };
    sigemptyset(&teller.sa_mask);
    sigaction(signal, &teller, nullptr);
    MakeSafeAtExit();
}

inline std::string Made(const char* signalName) {
    return std::string("The program crashed (") + signalName + "): the heater was put in its safe state.\n" +
           kSafeAfterTheCrash;
}

}  // namespace HeaterAtACrash
