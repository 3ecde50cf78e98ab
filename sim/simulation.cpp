#include "sim/simulation.h"

#include <QByteArray>
#include <cstdlib>

#include "instrument/daq/mcc/cbw_backend.h"
#include "platform/clock.h"
#include "sim/dt_module.h"
#include "sim/instrument.h"
#include "sim/mcc_boards.h"
#include "sim/sim_switch.h"

namespace Sim {

void ApplyAmbient(const Config& c) {
    setenv("PSYKRA_SIMULATE", "1", 1);
    setenv("PSYKRA_SIM_TEMP", QByteArray::number(c.env.roomTemp).constData(), 1);
    setenv("PSYKRA_SIM_RH", QByteArray::number(c.env.roomRH).constData(), 1);
    setenv("PSYKRA_SIM_FAULT", c.faults.ambientFault.toUtf8().constData(), 1);
}

QStringList Start() {
    QStringList problems;
    const Config c = LoadConfig(ConfigPath(), &problems);
    TheInstrument().Configure(c);
    ApplyAmbient(c);
    SetEnabled(true);
    return problems;
}

ScopedSimulation::ScopedSimulation(const Config& c) {
    TheInstrument().Configure(c);
    SetEnabled(true);
    SetCbwBackend(&SimulatedBoards());
    SetDtBackend(&TheSimulatedDtModule());
}

ScopedSimulation::ScopedSimulation(VirtualClock& clock, const Config& c) : ScopedSimulation(c) {
    TheInstrument().FollowClock(clock);
}

ScopedSimulation::~ScopedSimulation() {
    SetCbwBackend(nullptr);
    SetDtBackend(nullptr);
    TheSimulatedDtModule() = SimulatedDtModule();
    SetEnabled(false);
    TheInstrument().Configure(Config());
    TheInstrument().ForgetClock();
}

}  // namespace Sim
