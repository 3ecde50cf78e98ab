/*
 * Sensor drives one device through the transport its source returns. Every measurement runs Start,
 * which loads the offsets once and searches for the sensor when none is open. Exchange then writes
 * a command report, pauses and reads the answer, and the decoded value is stored for the Get
 * functions. A failed write or a timed-out read disconnects, so the next call searches again. Each
 * step returns a Status code, and the first nonzero one ends the call.
 */
#include "sensorlib/psykra_sensor.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Psykra {

namespace {
// Read returns 0 once these 6 seconds pass without an answer.
constexpr int kAnswerTimeoutMs = 6000;
constexpr int kWaitBeforeMs = 100;
// Indexed by switch input 1 to 3, minus one.
constexpr uint8_t kSwitchCommands[3] = {kCmdSwitch, kCmdSwitch2, kCmdSwitch3};
}  // namespace

Sensor::Sensor(TransportSource transport, OffsetsPathSource offsetsPath)
    : transportSource_(std::move(transport)), offsetsPath_(std::move(offsetsPath)) {}

Sensor::~Sensor() { Disconnect(); }

// --- transport ---------------------------------------------------------------------------

int32_t Sensor::Start(bool withOffsets) {
    // Offsets are loaded on the first call that needs them and kept, so later edits of the file
    // are not seen by this object.
    if (withOffsets && !offsetsLoaded_) {
        offsets_ = LoadOffsets(offsetsPath_());
        offsetsLoaded_ = true;
    }
    if (!Connected() && !FindSensor()) return kNotFound;
    return kOk;
}

bool Sensor::FindSensor() {
    SensorTransport& transport = transportSource_();
    // The first listed device with the right IDs and release that opens is used.
    for (const HidDevice& d : transport.Enumerate(kVendorId, kProductId)) {
        // A sensor of another version number is left alone; SetDevID selects it.
        if (d.vendor != kVendorId || d.product != kProductId || d.release != deviceId_) continue;
        if (transport.Open(d.path)) {
            transport_ = &transport;
            return true;
        }
    }
    return false;
}

void Sensor::Disconnect() {
    if (transport_ != nullptr) transport_->Close();
    transport_ = nullptr;
}

int32_t Sensor::WriteOutputReport(uint8_t command, uint8_t value) {
    if (transport_->Write(CommandReport(command, value))) return kOk;
    Disconnect();  // unplugged: the next call searches again
    return kWriteFailed;
}

int32_t Sensor::ReadInputReport(Answer& answer) {
    std::array<uint8_t, kReadBufferSize> buffer{};
    // Read gives the byte count, 0 on timeout or a negative value on error; only a timeout
    // disconnects here.
    const int n = transport_->Read(buffer, kAnswerTimeoutMs);
    if (n == 0) {
        Disconnect();
        return kReadTimedOut;
    }
    if (n < 0) return kReadFailed;
    // A report too short to hold the answer is a failed read, never read past its end.
    const std::optional<Answer> parsed =
        ParseAnswer(std::span<const uint8_t>(buffer).first(std::min<std::size_t>(n, buffer.size())));
    if (!parsed) return kReadFailed;
    answer = *parsed;
    return kOk;
}

int32_t Sensor::Exchange(uint8_t command, uint8_t value, int waitMs, Answer& answer) {
    // A nonzero status ends the call here, so no pause or read follows a failed write.
    if (const int32_t s = WriteOutputReport(command, value)) return s;
    transport_->Pause(waitMs);
    return ReadInputReport(answer);
}

int32_t Sensor::MeasureOnce(uint8_t command, int waitMs, bool withOffsets, Answer& answer) {
    if (const int32_t s = Start(withOffsets)) return s;
    // Every single-command measurement waits 100 ms before the command is sent.
    transport_->Pause(kWaitBeforeMs);
    return Exchange(command, 1, waitMs, answer);
}

// --- measurements ------------------------------------------------------------------------

int32_t Sensor::Read() {
    // Temperature comes before humidity, because the humidity compensation uses the offset
    // temperature in temp_.c.
    if (const int32_t s = Start(true)) return s;
    Answer answer;
    if (const int32_t s = Exchange(kCmdTemperature, 1, 500, answer)) return s;
    if (const int32_t s = DecodeTemperature(answer.Word())) return s;
    if (const int32_t s = Exchange(kCmdHumidity, 1, 100, answer)) return s;
    if (const int32_t s = DecodeHumidity(answer.Word())) return s;
    return ComputeDewPoint();
}

int32_t Sensor::DecodeTemperature(uint16_t word) {
    const double t = TemperatureOfWord(word);
    // An out-of-range temperature still lands in temp_.c, leaving f untouched, before kOutOfRange
    // stops Read ahead of the humidity step.
    temp_.c = t;
    if (!TemperatureValid(t)) return kOutOfRange;
    temp_ = FromCelsius(t + offsets_.internal);
    return kOk;
}

int32_t Sensor::DecodeHumidity(uint16_t word) {
    // temp_.c already includes the internal offset here.
    const double rh = HumidityOfWord(word, temp_.c);
    rh_ = rh;
    if (!HumidityValid(rh)) return kOutOfRange;
    rh_ = rh + offsets_.humidity;
    return kOk;
}

int32_t Sensor::ComputeDewPoint() {
    // A humidity offset can take the humidity to 0 or below, where no dew point exists:
    // that is a failed reading, not a number the programs would round and act on.
    const std::optional<double> dewPoint = DewPointOf(temp_.c, rh_);
    if (!dewPoint) return kOutOfRange;
    dewPt_ = FromCelsius(*dewPoint);
    return kOk;
}

int32_t Sensor::ReadTempOnly() {
    Answer answer;
    if (const int32_t s = MeasureOnce(kCmdTempOnly, 750, true, answer)) return s;
    tempOnly_ = FromCelsius(TempOnlyOfWord(answer.Word()) + offsets_.internal);
    // A normal answer ends the call; an echo is exactly byte1 == 8 and byte2 == 1.
    if (answer.byte1 != kCmdTempOnly || answer.byte2 != 1) return kOk;

    // A sensor without the temperature-only command sends the request back: use its analog input.
    transport_->Pause(kWaitBeforeMs);
    // On this fallback path the reading carries no offset.
    if (const int32_t s = Exchange(kCmdAnalogTemp, 1, 200, answer)) return s;
    // Refused: the stored value is only the echoed request, so the reading failed.
    if (answer.byte1 != 0 || answer.byte2 == 255) return kReadFailed;
    tempOnly_ = FromCelsius(AnalogTempOfByte(answer.byte2));
    return kOk;
}

int32_t Sensor::ReadExternalTempOnly() {
    Answer answer;
    if (const int32_t s = MeasureOnce(kCmdExternalTemp, 750, true, answer)) return s;
    external_ = FromCelsius(ExternalTempOfWord(answer.Word()) + offsets_.external);
    return kOk;
}

int32_t Sensor::ReadIRprox() {
    Answer answer;
    if (const int32_t s = MeasureOnce(kCmdIRprox, 200, false, answer)) return s;
    irProx_ = IRproxOfByte(answer.byte2);
    return kOk;
}

int32_t Sensor::ReadSwitch(int input) {
    Answer answer;
    // input must be 1 to 3; the exports pass only those values.
    if (const int32_t s = MeasureOnce(kSwitchCommands[input - 1], 500, false, answer)) return s;
    switches_[input - 1] = answer.byte2;
    return kOk;
}

int32_t Sensor::ReadUltrasonic() {
    Answer answer;
    if (const int32_t s = MeasureOnce(kCmdUltrasonic, 100, false, answer)) return s;
    // The whole word is stored: bytes 1 and 44 give 300.
    ultrasonic_ = answer.Word();
    return kOk;
}

int32_t Sensor::Reset() {
    // Uses the open sensor only; it never searches.
    if (!Connected()) return kWriteFailed;
    return WriteOutputReport(kCmdReset, 0);
}

// --- settings ----------------------------------------------------------------------------

double Sensor::GetSwitch(int input) const { return switches_[input - 1]; }

int32_t Sensor::SetTempUnit(double unit) {
    // The comparison is exact: 1.5 gives kBadUnit and leaves the unit unchanged.
    if (unit == 2.0) {
        unit_ = 'F';
    } else if (unit == 1.0) {
        unit_ = 'C';
    } else {
        return kBadUnit;
    }
    return kOk;
}

uint16_t Sensor::SetDevID(int32_t id) {
    // 0x10100 is kept as 0x0100. The new ID takes effect on the next search; a sensor already open
    // stays open.
    deviceId_ = static_cast<uint16_t>(id & 0xFFFF);
    return deviceId_;
}

}  // namespace Psykra
