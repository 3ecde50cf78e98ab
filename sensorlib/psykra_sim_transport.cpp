/*
 * Stands in for the USB sensor behind SensorTransport. Enumerate lists one fixed path, and Open
 * accepts only that path. Write works out the answer to the command from the environment and holds
 * it in pending_. The next Read hands that answer over once, as an input report. PSYKRA_SIM_FAULT
 * is read again at every call, and the removed_ latch makes an unplug last until the fault setting
 * changes. Calls must run Write then Read: a Read with nothing pending returns 0, and Open or
 * Close drops any pending answer.
 */
#include "sensorlib/psykra_sim_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "sensorlib/psykra_number.h"
#include "sensorlib/psykra_readings.h"

namespace Psykra {

namespace {

constexpr const char* kSimPath = "sim:psykra";

enum class Fault { None, NoDevice, Short, Removed, Timeout };

// Read at every call, so a test can change the fault between two reports. An unset, empty or
// unknown value means no fault.
Fault CurrentFault() {
    const char* v = std::getenv("PSYKRA_SIM_FAULT");
    const std::string_view fault = v != nullptr ? v : "";
    if (fault == "nodevice") return Fault::NoDevice;
    if (fault == "short") return Fault::Short;
    if (fault == "removed") return Fault::Removed;
    if (fault == "timeout") return Fault::Timeout;
    return Fault::None;
}

// An unset variable gives the fallback, as does text that LeadingNumber turns into no value.
double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v != nullptr ? LeadingNumber(v).value_or(fallback) : fallback;
}

// Base 0 takes decimal, 0x-prefixed hex or 0-prefixed octal. Trailing text, an empty value or
// anything above 0xFFFF gives none, so the computed word is used.
std::optional<uint16_t> EnvWord(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long word = std::strtoul(v, &end, 0);
    if (*end != '\0' || word > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(word);
}

// The negated test also sends NaN to 0. Values above the range saturate, so 70000.0 gives 65535.
// lround rounds halves away from zero.
uint16_t ClampedWord(double value) {
    if (!(value > 0.0)) return 0;
    return static_cast<uint16_t>(std::lround(std::min(value, 65535.0)));
}

// High byte first: 0x1234 becomes {0x12, 0x34}.
Answer FromWord(uint16_t word) {
    return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

// The sensor's raw words for a physical reading: the inverse of the library's conversions.
uint16_t TemperatureWord(double celsius) { return ClampedWord((celsius + 40.0 + 1.1111) / 0.01); }

// Worked example at 25 °C and 50 %: b = 0.0405, c = -54 and d ≈ 0.0010355. That gives (-0.0405 +
// 0.03218) / -5.6e-6 ≈ 1486, and 1486 reads back as about 50 %.
uint16_t HumidityWord(double rh, double celsius) {
    // Smaller root of -2.8e-6 s^2 + b s + c = 0.
    const double a = -2.8e-6;
    const double b = 0.0405 + 0.00008 * (celsius - 25.0);
    const double c = -4.0 + 0.01 * (celsius - 25.0) - rh;
    const double d = b * b - 4.0 * a * c;
    // A humidity beyond the curve's peak (about 142 % at 25 °C) has no root. The peak's word -b/2a
    // (about 7232 at 25 °C) is sent instead.
    if (d < 0.0) return ClampedWord(-b / (2.0 * a));
    return ClampedWord((-b + std::sqrt(d)) / (2.0 * a));
}

// The temperature word is fixed first, and humidity is compensated with the temperature that word
// decodes to. A raw PSYKRA_SIM_TEMP_WORD therefore also shifts the humidity word.
std::optional<Answer> AnswerTo(uint8_t command, uint8_t value) {
    const double celsius = EnvNumber("PSYKRA_SIM_TEMP", 25.0);
    const uint16_t temperatureWord = EnvWord("PSYKRA_SIM_TEMP_WORD").value_or(TemperatureWord(celsius));
    switch (command) {
        case kCmdTemperature:
            return FromWord(temperatureWord);
        case kCmdHumidity: {
            const double rh = EnvNumber("PSYKRA_SIM_RH", 50.0);
            return FromWord(
                EnvWord("PSYKRA_SIM_RH_WORD").value_or(HumidityWord(rh, TemperatureOfWord(temperatureWord))));
        }
        // A reset leaves no answer pending, so the following Read returns 0.
        case kCmdReset:
            return std::nullopt;
        case kCmdTempOnly:
            // Hundredths of a degree: 21.5 °C gives 2150. Below 0 °C the word clamps to 0.
            return FromWord(ClampedWord(celsius * 100.0));
        case kCmdExternalTemp:
            // Negative temperatures are offset into the top of the word range: -1 °C gives 654.23
            // × 100 = 65423.
            return FromWord(ClampedWord((celsius < 0.0 ? celsius + 655.23 : celsius) * 100.0));
        case kCmdAnalogTemp:
            // 25 °C gives 25 / 500 × 256 = 12.8, which rounds to 13. The byte never exceeds 254.
            return Answer{
                0, static_cast<uint8_t>(std::min<uint16_t>(ClampedWord(celsius / 500.0 * 256.0), 254))};
        case kCmdIRprox:
        case kCmdSwitch:
        case kCmdSwitch2:
        case kCmdSwitch3:
        case kCmdUltrasonic:
            return Answer{0, 0};  // nothing in front of it, switches open
        default:
            return Answer{command, value};  // unknown commands come back as sent
    }
}

}  // namespace

bool SimulationSelected() {
    const char* v = std::getenv("PSYKRA_SIMULATE");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

// Any fault other than removed clears the latch, so the sensor comes back as soon as the setting
// changes.
bool SimulatedSensor::Present() {
    const Fault fault = CurrentFault();
    if (fault != Fault::Removed) removed_ = false;
    return fault != Fault::NoDevice && !removed_;
}

std::vector<HidDevice> SimulatedSensor::Enumerate(uint16_t vendor, uint16_t product) {
    if (!Present() || vendor != kVendorId || product != kProductId) return {};
    return {{kSimPath, kVendorId, kProductId, kDefaultDeviceId}};
}

bool SimulatedSensor::Open(const std::string& path) {
    // Opening, or failing to open, also discards an answer left over from an earlier session.
    open_ = path == kSimPath && Present();
    pending_.reset();
    return open_;
}

void SimulatedSensor::Close() {
    open_ = false;
    pending_.reset();
}

bool SimulatedSensor::Write(std::span<const uint8_t> report) {
    // Only a report of the command size with report ID 0 is accepted. The answer is worked out
    // now, at write time, from the environment as it is now.
    if (!open_ || !Present() || report.size() != kCommandReportSize || report[0] != 0) return false;
    pending_ = AnswerTo(report[1], report[2]);
    return true;
}

// The time-out is ignored because answers are ready at once. Under removed, the first Read sets
// the latch, and this and every later Read fail with -1. Under timeout, the pending answer is used
// up but 0 is returned. Under short, only one byte is copied.
int SimulatedSensor::Read(std::span<uint8_t> buffer, int) {
    if (!open_) return -1;
    const Fault fault = CurrentFault();
    if (fault == Fault::Removed && !removed_) removed_ = true;
    if (!Present()) return -1;
    const std::optional<Answer> answer = pending_;
    pending_.reset();
    if (fault == Fault::Timeout || !answer) return 0;
    const auto report = AnswerReport(*answer);
    const std::size_t n = std::min(fault == Fault::Short ? std::size_t{1} : report.size(), buffer.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

}  // namespace Psykra
