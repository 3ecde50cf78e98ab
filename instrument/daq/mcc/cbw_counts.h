#pragma once
// Counts and volts of the boards' 16-bit converters over a range, as the library
// converts them (offset binary: 32768 counts is 0 V on a bipolar range).
#include <algorithm>
#include <cmath>

#include "instrument/daq/mcc/cbw.h"

namespace CbwCounts {

constexpr int kFull = 65536;

// Span of a bipolar range in volts; 0 for a range the boards do not have.
inline double Span(int range) {
    switch (range) {
        case BIP10VOLTS:
            return 20;
        case BIP5VOLTS:
            return 10;
        case BIP2PT5VOLTS:
            return 5;
        case BIP1VOLTS:
            return 2;
        default:
            return 0;
    }
}

// Volts to counts, clamped to the converter's ends.
inline unsigned short ToCounts(double span, double volts) {
    const double c = std::round(volts * kFull / span + kFull / 2);
    return static_cast<unsigned short>(std::clamp(c, 0.0, double(kFull - 1)));
}

inline double ToVolts(double span, unsigned short counts) { return (counts - kFull / 2) * span / kFull; }

}  // namespace CbwCounts
