// Any bytes as the sensor's offsets file: the reader must not crash, every offset it gives is
// a finite number no larger than a correction can be, and the first key of the first
// [OFFSETS] section is the one that counts.
#include "sensorlib/psykra_offsets.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sensorlib/psykra_number.h"

namespace {
void Require(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const Psykra::Offsets offsets = Psykra::ParseOffsets(text);
    for (const double offset : {offsets.internal, offsets.external, offsets.humidity})
        Require(std::isfinite(offset) && std::fabs(offset) <= Psykra::kMaxOffset);

    if (const auto value = Psykra::ProfileValue(text, "OFFSETS", "HUMIDITY")) {
        Require(value->size() <= 259);
        const double number = Psykra::LeadingNumber(*value).value_or(0.0);
        Require(offsets.humidity == (std::fabs(number) <= Psykra::kMaxOffset ? number : 0.0));
    } else {
        Require(offsets.humidity == 0.0);
    }

    const std::string leading = "[OFFSETS]\r\nHUMIDITY = 1.25\r\n" + std::string(text);
    Require(Psykra::ParseOffsets(leading).humidity == 1.25);
    return 0;
}
