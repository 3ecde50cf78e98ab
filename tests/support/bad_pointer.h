#pragma once
// An address no mapping holds, which the optimiser cannot see through (about a constant one it
// warns): a write through it crashes with SIGSEGV at 0x10.
#include <cstdint>

inline volatile int* BadPointer() {
    static volatile std::uintptr_t address = 16;
    return reinterpret_cast<volatile int*>(address);
}
