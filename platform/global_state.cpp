#include "platform/global_state.h"

#include <vector>

namespace {
std::vector<GlobalReset>& Resets() {
    static std::vector<GlobalReset> resets;  // built on first use, whatever the load order
    return resets;
}
}  // namespace

bool RegisterGlobals(GlobalReset reset) {
    reset();
    Resets().push_back(reset);
    return true;
}

void ResetAllGlobals() {
    for (GlobalReset reset : Resets()) reset();
}
