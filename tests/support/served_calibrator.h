#pragma once
// The thermocouple calibrator that --simulate serves by default (Simulator.ini in the test's
// data root), on a pseudo-terminal, with no system port listed beside it; for the lifetime
// of the guard. Constructed after the simulated instrument, whose set-up unplugs every lead.
#include <QStringList>
#include <memory>

#include "platform/serial_port_map.h"
#include "sim/sim_calibrators.h"

struct ServedCalibrator {
    ServedCalibrator() {
        SerialPortMap::SetSystemPortLister([] { return QStringList(); });
        served = Sim::StartSimulatedCalibrator();
    }
    ~ServedCalibrator() {
        served.reset();
        SerialPortMap::SetSystemPortLister(nullptr);
        SerialPortMap::ClearOverrides();
    }
    ServedCalibrator(const ServedCalibrator&) = delete;
    ServedCalibrator& operator=(const ServedCalibrator&) = delete;

    std::unique_ptr<Sim::CalibratorOnPty> served;
};
