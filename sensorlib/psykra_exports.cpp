// The library's C interface. Only numbers cross it; nothing is allocated or freed across it.
// The programs load it by file name and call SetTempUnit, Read, GetTemp, GetDewPt and GetRH.
#include <cstdint>

#include "sensorlib/psykra_hid_transport.h"
#include "sensorlib/psykra_offsets.h"
#include "sensorlib/psykra_sensor.h"
#include "sensorlib/psykra_sim_transport.h"

// Exports get C linkage and default visibility, so the loading programs find them under these
// plain names.
#define PSYKRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Version hands back only the first character of this text, as a single char.
constexpr char kVersionText[] = "1.0.0.5";

// One state for the whole process; the transports outlive the sensor that uses them.
struct Library {
    Psykra::HidTransport usb;
    Psykra::SimulatedSensor simulated;
    // The source is called on each search for the sensor, so whatever SimulationSelected returns
    // at that moment picks the transport again after every disconnect. The transports are declared
    // before the sensor, so they are destroyed after it and stay valid while its destructor closes
    // the device.
    Psykra::Sensor sensor{[this]() -> Psykra::SensorTransport& {
                              if (Psykra::SimulationSelected()) return simulated;
                              return usb;
                          },
                          Psykra::OffsetsFilePath};
};

// A function-local static is built on the first call, once even with several threads, and
// destroyed at process exit.
Psykra::Sensor& TheSensor() {
    static Library library;
    return library.sensor;
}

}  // namespace

// The Read functions return a status; the Get functions return what the last successful read
// stored.
PSYKRA_EXPORT int32_t Read() { return TheSensor().Read(); }
PSYKRA_EXPORT int32_t ReadTempOnly() { return TheSensor().ReadTempOnly(); }
PSYKRA_EXPORT int32_t ReadExternalTempOnly() { return TheSensor().ReadExternalTempOnly(); }
PSYKRA_EXPORT int32_t ReadIRprox() { return TheSensor().ReadIRprox(); }
// The three switch inputs map to inputs 1 to 3 of one Sensor method.
PSYKRA_EXPORT int32_t ReadSwitch() { return TheSensor().ReadSwitch(1); }
PSYKRA_EXPORT int32_t ReadSwitch2() { return TheSensor().ReadSwitch(2); }
PSYKRA_EXPORT int32_t ReadSwitch3() { return TheSensor().ReadSwitch(3); }
PSYKRA_EXPORT int32_t ReadUltrasonic() { return TheSensor().ReadUltrasonic(); }

PSYKRA_EXPORT double GetTemp() { return TheSensor().GetTemp(); }
PSYKRA_EXPORT double GetRH() { return TheSensor().GetRH(); }
PSYKRA_EXPORT double GetDewPt() { return TheSensor().GetDewPt(); }
PSYKRA_EXPORT double GetTempOnly() { return TheSensor().GetTempOnly(); }
PSYKRA_EXPORT double GetExternalTempOnly() { return TheSensor().GetExternalTempOnly(); }
PSYKRA_EXPORT double GetIRprox() { return TheSensor().GetIRprox(); }
PSYKRA_EXPORT double GetSwitch() { return TheSensor().GetSwitch(1); }
PSYKRA_EXPORT double GetSwitch2() { return TheSensor().GetSwitch(2); }
PSYKRA_EXPORT double GetSwitch3() { return TheSensor().GetSwitch(3); }
PSYKRA_EXPORT double GetUltrasonic() { return TheSensor().GetUltrasonic(); }

// 1.0 selects Celsius and 2.0 Fahrenheit; any other value gives kBadUnit.
PSYKRA_EXPORT int32_t SetTempUnit(double unit) { return TheSensor().SetTempUnit(unit); }
PSYKRA_EXPORT int32_t GetTempUnit() { return TheSensor().GetTempUnit(); }
// Only the low 16 bits are kept and returned.
PSYKRA_EXPORT uint16_t SetDevID(int32_t id) { return TheSensor().SetDevID(id); }
PSYKRA_EXPORT uint16_t GetDevID() { return TheSensor().GetDevID(); }
PSYKRA_EXPORT int32_t Reset() { return TheSensor().Reset(); }
PSYKRA_EXPORT char Version() { return kVersionText[0]; }
