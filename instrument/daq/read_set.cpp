// The read set and the read-set processing hook, shared by both programs.
#include <QString>

#include "instrument/daq/das_calls.h"
#include "instrument/daq/heater_watch.h"
#include "platform/errors.h"
#include "platform/global_state.h"

ReadSet gReadSet;
bool gbHeatersOn;

void ResetReadSetGlobals() {
    gReadSet.Reset(0);
    gbHeatersOn = false;
}
// The reset above is the one place that states the start values; they are given at load.
[[maybe_unused]] const bool kStartValues = RegisterGlobals(&ResetReadSetGlobals);

void ReadSet::Reset(int n, int channels) {
    scans_ = n < 0 ? 0 : n;
    channels_ = channels < 0 ? 0 : channels;
    cells_.assign(static_cast<size_t>(channels_ + 1) * static_cast<size_t>(scans_ + 1), 0.0f);
}

size_t ReadSet::Index(int channel, int scan) const {
    if (channel < 0 || channel > channels_ || scan < 0 || scan > scans_)
        throw OrvalisError(9, QStringLiteral("Subscript out of range"));
    return static_cast<size_t>(channel) * static_cast<size_t>(scans_ + 1) + static_cast<size_t>(scan);
}

float ReadSet::ChannelMean(int channel) const {
    if (scans_ <= 0) return 0.0f;
    const size_t first = Index(channel, 1);
    double sum = 0;
    for (int i = 0; i < scans_; ++i) sum += cells_[first + static_cast<size_t>(i)];
    return static_cast<float>(sum / scans_);
}

namespace modDasCalls {

namespace {
std::function<void()> gProcessor;
}  // namespace

void SetReadSetProcessor(std::function<void()> processor) { gProcessor = std::move(processor); }

void RunReadSetProcessor() {
    // A block taken after the heater watch made the heater safe goes no further: the test it
    // would take on ends as the tick returns, and readings without the heater would tell of
    // faults that are not there.
    if (HeaterWatch::Holding()) return;
    if (gProcessor) gProcessor();
}

}  // namespace modDasCalls
