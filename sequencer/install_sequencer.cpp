#include "sequencer/install_sequencer.h"

#include "instrument/daq/das_calls.h"
#include "sequencer/read_set_processing.h"

void InstallSequencer() {
    modDasCalls::SetReadSetProcessor([] { modUtils::ProcessReadSet(gReadSet); });
}
