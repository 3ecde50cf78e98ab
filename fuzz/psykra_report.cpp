// Any bytes as what a sensor sends back: report lengths, time-outs, failed reads and answer
// data drive every measuring function. No crash, no read past a report, and a measurement
// that reports success holds finite readings within the sensor's range.
#include "sensorlib/psykra_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "sensorlib/psykra_sensor.h"
#include "sensorlib/psykra_transport.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

// A device whose every answer comes from the fuzzer's bytes.
class FuzzedDevice : public Psykra::SensorTransport {
  public:
    explicit FuzzedDevice(std::span<const uint8_t> data) : data_(data) {}

    bool Exhausted() const { return data_.empty(); }
    uint8_t Next() {
        if (data_.empty()) return 0;
        const uint8_t b = data_.front();
        data_ = data_.subspan(1);
        return b;
    }

    std::vector<Psykra::HidDevice> Enumerate(uint16_t vendor, uint16_t product) override {
        if (Next() % 8 == 0) return {};
        return {{"fuzz", vendor, product, Psykra::kDefaultDeviceId}};
    }
    bool Open(const std::string&) override { return Next() % 8 != 0; }
    void Close() override {}
    bool Write(std::span<const uint8_t> report) override {
        Require(report.size() == Psykra::kCommandReportSize && report[0] == 0);
        return Next() % 16 != 0;
    }
    // One byte chooses the outcome: 0 time-out, 1 failure, else a report of up to that many
    // bytes (cut to the buffer) taken from the input.
    int Read(std::span<uint8_t> buffer, int) override {
        const uint8_t choice = Next();
        if (choice == 0) return 0;
        if (choice == 1) return -1;
        const std::size_t n = std::min<std::size_t>({choice, buffer.size(), data_.size()});
        std::copy_n(data_.begin(), n, buffer.begin());
        data_ = data_.subspan(n);
        return static_cast<int>(n);
    }
    void Pause(int) override {}

  private:
    std::span<const uint8_t> data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (const auto answer = Psykra::ParseAnswer(bytes)) Require(size >= Psykra::kAnswerSize);

    FuzzedDevice device(bytes);
    Psykra::Sensor sensor([&]() -> Psykra::SensorTransport& { return device; }, [] { return std::string(); });
    while (!device.Exhausted()) {
        const uint8_t op = device.Next();
        int32_t status = 0;
        switch (op % 10) {
            case 0:
                status = sensor.Read();
                if (status == Psykra::kOk) {
                    const double t = sensor.GetTemp(), rh = sensor.GetRH(), dewPt = sensor.GetDewPt();
                    if (sensor.GetTempUnit() == 1) Require(t >= -40.0 && t <= 124.0 && dewPt <= t + 0.01);
                    Require(rh >= 0.0 && rh <= 100.0 && std::isfinite(dewPt));
                }
                break;
            case 1:
                status = sensor.ReadTempOnly();
                break;
            case 2:
                status = sensor.ReadExternalTempOnly();
                break;
            case 3:
                status = sensor.ReadIRprox();
                break;
            case 4:
                status = sensor.ReadSwitch(1 + op / 10 % 3);
                break;
            case 5:
                status = sensor.ReadUltrasonic();
                break;
            case 6:
                status = sensor.Reset();
                break;
            case 7:
                status = sensor.SetTempUnit(op / 10 % 3);
                break;
            case 8:
                sensor.SetDevID(op < 128 ? Psykra::kDefaultDeviceId : op);
                break;
            default:
                break;
        }
        Require(status >= Psykra::kOk && status <= Psykra::kOutOfRange);
        for (const double v : {sensor.GetTemp(), sensor.GetRH(), sensor.GetDewPt(), sensor.GetTempOnly(),
                               sensor.GetExternalTempOnly(), sensor.GetIRprox(), sensor.GetUltrasonic()})
            Require(std::isfinite(v));
    }
    return 0;
}
