#pragma once
// The sensor's HID reports: one command report out, one answer report back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace Psykra {

inline constexpr uint16_t kVendorId = 0x0C70;
inline constexpr uint16_t kProductId = 0x0750;
inline constexpr uint16_t kDefaultDeviceId = 0x0100;

enum Command : uint8_t {
    kCmdTemperature = 0,
    kCmdHumidity = 1,
    kCmdReset = 3,
    kCmdIRprox = 4,
    kCmdAnalogTemp = 5,
    kCmdSwitch = 6,
    kCmdUltrasonic = 7,
    kCmdTempOnly = 8,
    kCmdExternalTemp = 9,
    kCmdSwitch2 = 10,
    kCmdSwitch3 = 11,
};

// Command report: report ID 0, command, value, one unused byte.
inline constexpr std::size_t kCommandReportSize = 4;
// Answer data as received: data byte 1, data byte 2, one unused byte.
inline constexpr std::size_t kAnswerSize = 3;
// Room for any input report the device might send.
inline constexpr std::size_t kReadBufferSize = 64;

std::array<uint8_t, kCommandReportSize> CommandReport(uint8_t command, uint8_t value);

struct Answer {
    uint8_t byte1 = 0;  // high byte of a word
    uint8_t byte2 = 0;  // low byte, or the single data byte
    uint16_t Word() const { return static_cast<uint16_t>(byte1 * 256 + byte2); }
};

// The answer in an input report as the HID layer hands it over; none when it is too short.
std::optional<Answer> ParseAnswer(std::span<const uint8_t> received);
// The input report a sensor sends for an answer, as the HID layer hands it over.
std::array<uint8_t, kAnswerSize> AnswerReport(Answer answer);

}  // namespace Psykra
