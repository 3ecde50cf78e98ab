/*
 * Keeps one sensor connection, the last measured values, the temperature unit and the device ID.
 * Measuring calls return an int32_t status, and the getters read back the stored values.
 * Temperatures are kept in both scales and converted to the chosen unit only when read, so
 * changing the unit needs no new measurement. Copying is deleted, so one Sensor owns its transport
 * pointer and offsets. Connected() is simply whether a transport is open.
 */
#pragma once
// The sensor library's state and measuring functions, behind the C exports.
#include <cstdint>
#include <functional>
#include <string>

#include "sensorlib/psykra_offsets.h"
#include "sensorlib/psykra_readings.h"
#include "sensorlib/psykra_report.h"
#include "sensorlib/psykra_transport.h"

namespace Psykra {

class Sensor {
  public:
    // Asked at every search, so the simulated sensor can be chosen while the program runs.
    using TransportSource = std::function<SensorTransport&()>;
    // Asked once, at the first measurement that uses offsets.
    using OffsetsPathSource = std::function<std::string()>;

    // Neither source is called here: the transport source is called when a sensor is searched for,
    // and the offsets-path source when offsets are first needed.
    Sensor(TransportSource transport, OffsetsPathSource offsetsPath);
    Sensor(const Sensor&) = delete;
    Sensor& operator=(const Sensor&) = delete;
    ~Sensor();

    int32_t Read();
    int32_t ReadTempOnly();
    int32_t ReadExternalTempOnly();
    int32_t ReadIRprox();
    int32_t ReadSwitch(int input);  // 1 to 3
    int32_t ReadUltrasonic();
    int32_t Reset();

    // These return the values of the last successful measurement. They are not re-measured, and
    // they stay 0 until something is measured.
    double GetTemp() const { return InUnit(temp_); }
    double GetRH() const { return rh_; }
    double GetDewPt() const { return InUnit(dewPt_); }
    double GetTempOnly() const { return InUnit(tempOnly_); }
    double GetExternalTempOnly() const { return InUnit(external_); }
    double GetIRprox() const { return irProx_; }
    double GetSwitch(int input) const;  // 1 to 3
    double GetUltrasonic() const { return ultrasonic_; }

    int32_t SetTempUnit(double unit);
    // Any unit other than 'F' reports 1, matching InUnit's fallback to Celsius.
    int32_t GetTempUnit() const { return unit_ == 'F' ? 2 : 1; }
    uint16_t SetDevID(int32_t id);
    uint16_t GetDevID() const { return deviceId_; }

    bool Connected() const { return transport_ != nullptr; }

  private:
    // Only 'F' selects the Fahrenheit field. Every other unit value reads Celsius.
    double InUnit(const Temperature& t) const { return unit_ == 'F' ? t.f : t.c; }

    int32_t Start(bool withOffsets);
    bool FindSensor();
    void Disconnect();
    int32_t WriteOutputReport(uint8_t command, uint8_t value);
    int32_t ReadInputReport(Answer& answer);
    int32_t Exchange(uint8_t command, uint8_t value, int waitMs, Answer& answer);
    int32_t MeasureOnce(uint8_t command, int waitMs, bool withOffsets, Answer& answer);

    int32_t DecodeTemperature(uint16_t word);
    int32_t DecodeHumidity(uint16_t word);
    int32_t ComputeDewPoint();

    TransportSource transportSource_;
    OffsetsPathSource offsetsPath_;
    SensorTransport* transport_ = nullptr;  // set while a sensor is open

    char unit_ = 'C';
    uint16_t deviceId_ = kDefaultDeviceId;
    bool offsetsLoaded_ = false;
    Offsets offsets_;

    Temperature temp_;
    double rh_ = 0.0;
    Temperature dewPt_;
    Temperature tempOnly_;
    Temperature external_;
    double irProx_ = 0.0;
    double switches_[3] = {0.0, 0.0, 0.0};
    double ultrasonic_ = 0.0;
};

}  // namespace Psykra
