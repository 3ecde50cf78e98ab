#include "sensorlib/psykra_report.h"

namespace Psykra {

namespace {
// The sensor's reports carry report ID 0, which hidraw leaves out of an input report:
// data byte 1 is the first byte received. Outgoing reports still start with the ID.
constexpr std::size_t kAnswerDataOffset = 0;
}  // namespace

std::array<uint8_t, kCommandReportSize> CommandReport(uint8_t command, uint8_t value) {
    return {0, command, value, 0};
}

std::optional<Answer> ParseAnswer(std::span<const uint8_t> received) {
    if (received.size() < kAnswerDataOffset + kAnswerSize) return std::nullopt;
    return Answer{received[kAnswerDataOffset], received[kAnswerDataOffset + 1]};
}

std::array<uint8_t, kAnswerSize> AnswerReport(Answer answer) {
    std::array<uint8_t, kAnswerSize> report{};
    report[kAnswerDataOffset] = answer.byte1;
    report[kAnswerDataOffset + 1] = answer.byte2;
    return report;
}

}  // namespace Psykra
