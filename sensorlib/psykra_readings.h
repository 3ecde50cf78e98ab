#pragma once
// Conversion of the sensor's raw answers into readings. A word is data byte 1 * 256 + data byte 2.
#include <cstdint>
#include <optional>

namespace Psykra {

// Status codes of the measuring functions, Reset and SetTempUnit.
enum Status : int32_t {
    kOk = 0,
    kBadUnit = 1,
    kNotFound = 2,
    kReadTimedOut = 3,
    kWriteFailed = 4,
    kReadFailed = 5,
    kOutOfRange = 6,
};

// Every temperature is kept in both units, so a unit change needs no new measurement.
struct Temperature {
    double c = 0.0;
    double f = 0.0;
};
Temperature FromCelsius(double celsius);

// Sensor temperature in degrees Celsius, before the offset.
double TemperatureOfWord(uint16_t word);
bool TemperatureValid(double celsius);

// Relative humidity in percent, temperature-compensated with the (offset) temperature.
double HumidityOfWord(uint16_t word, double celsius);
bool HumidityValid(double rh);

// Dew point in degrees Celsius. None when there is no dew point: a humidity of 0 or less
// (the logarithm would give an undefined value) or any other non-finite result.
std::optional<double> DewPointOf(double celsius, double rh);

double TempOnlyOfWord(uint16_t word);      // before the offset
double AnalogTempOfByte(uint8_t value);    // no offset
double ExternalTempOfWord(uint16_t word);  // before the offset
double IRproxOfByte(uint8_t value);

}  // namespace Psykra
