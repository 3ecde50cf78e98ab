#pragma once
// Estimates only the older program has.
#include "instrument/daq/das_calls.h"
#include "sequencer/read_set_processing.h"

namespace modUtils {

// The rms deviation of one channel's scans 1..n from its mean (means indexed by channel);
// 0 for an empty read set.
float ChannelNoise(const ReadSet& readSet, const ChannelMeans& means, short channel);

}  // namespace modUtils
