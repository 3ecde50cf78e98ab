#include "platform/program_end.h"

#include <cstdio>
#include <cstdlib>

namespace {
std::function<void()> gSafeStateHook;
std::function<void(int, const QString&)> gEndHandler;
bool gEnding = false;
}  // namespace

void SetSafeStateHook(std::function<void()> hook) { gSafeStateHook = std::move(hook); }
void SetEndHandler(std::function<void(int, const QString&)> handler) { gEndHandler = std::move(handler); }
void ResetEndHandler() { gEndHandler = nullptr; }

void EndProgram(int code, const QString& reason) {
    // The heater must never stay on because the program went away.
    if (gSafeStateHook && !gEnding) {
        gEnding = true;
        try {
            gSafeStateHook();
        } catch (...) {
        }
        gEnding = false;
    }
    if (gEndHandler) {
        gEndHandler(code, reason);
        // A handler that returns would let the caller run on; treat it as the test seam.
        throw ProgramEnded{code, reason};
    }
    if (!reason.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(reason));
    std::fflush(nullptr);
    std::exit(code);
}
