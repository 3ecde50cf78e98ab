/*
 * Brings the simulated instrument up in two ways: Start for the program, which reads the settings
 * file and returns its problems, and ScopedSimulation for tests, which also hands the board layer
 * and the DT layer to simulated backends for the guard's lifetime. Both configure the shared
 * instrument before turning on head-content following and the enabled flag. The destructor undoes
 * this: backends first, then the DT module, the flag, the configuration and the clock.
 * FollowTesterModel is handed to the start-up as a check that decides whether this program may
 * drive the configured model.
 */
#include "sim/simulation.h"

#include <QByteArray>
#include <cstdlib>

#include "core/globals.h"
#include "core/program_identity.h"
#include "core/startup_steps.h"
#include "core/system_file.h"
#include "instrument/daq/mcc/cbw_backend.h"
#include "platform/clock.h"
#include "sequencer/test_start.h"
#include "sim/dt_module.h"
#include "sim/instrument.h"
#include "sim/mcc_boards.h"
#include "sim/sim_switch.h"

namespace Sim {

// The room reaches the sensor library through the process environment; the final 1 overwrites any
// value already set.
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
    FollowTestInstructions();
    ApplyAmbient(c);
    SetEnabled(true);
    // Registered rather than called, because the check needs the parameter file, which the
    // start-up reads later.
    modControl::SetInstrumentCheck(&FollowTesterModel);
    return problems;
}

QString FollowTesterModel() {
    const InstrumentSpec spec = TheInstrument().config().instrument;
    // With no model named in Simulator.ini nothing is refused: a simulated parameter-file model is
    // adopted, any other is left alone.
    if (!spec.modelNamed) {
        // An unknown model is the parameter file's own check to refuse.
        const double model = SysParamNum(kSp_TesterModel);
        if (IsSimulatedModel(model)) TheInstrument().SetModel(static_cast<int>(model));
        return QString();
    }
    const QString program = QString::fromLatin1(modControl::ProgramName());
    const bool newSeries = modControl::NewSeriesModel(spec.model);
    // Accepted when series and program agree: a new-series model under Orvalis_MC, or an
    // old-series one under any other program name.
    if (newSeries == (program == QLatin1String("Orvalis_MC"))) return QString();
    const QString other = newSeries ? QStringLiteral("Orvalis_MC") : QStringLiteral("Orvalis");
    return QStringLiteral(
               "Simulator.ini names model %1 for the simulated instrument, which %2 does not "
               "drive (%3 does).\r\nRemove Model from its [Instrument] section to simulate the "
               "parameter file's model, or start %3 on a data root of its own (%4).")
        .arg(spec.model)
        .arg(program, other, modControl::RunScript(other));
}

void FollowTestInstructions() {
    TheInstrument().SetHeadContent([] {
        // Baseline is asked first, so it wins if both tests report running.
        if (modUtils::BaselineTestRunning()) return Instrument::HeadContent::Water;
        if (modUtils::SurfaceTestRunning()) return Instrument::HeadContent::SiliconeOil;
        return Instrument::HeadContent::Sample;
    });
}

ScopedSimulation::ScopedSimulation(const Config& c) {
    TheInstrument().Configure(c);
    FollowTestInstructions();
    SetEnabled(true);
    SetCbwBackend(&SimulatedBoards());
    SetDtBackend(&TheSimulatedDtModule());
}

// Delegating means the clock is followed only after the full setup has run.
ScopedSimulation::ScopedSimulation(VirtualClock& clock, const Config& c) : ScopedSimulation(c) {
    TheInstrument().FollowClock(clock);
}

ScopedSimulation::~ScopedSimulation() {
    // Backends are detached before the module and flag are reset, so nothing reaches the simulated
    // boards once teardown starts.
    SetCbwBackend(nullptr);
    SetDtBackend(nullptr);
    TheSimulatedDtModule() = SimulatedDtModule();
    SetEnabled(false);
    // A default Config also drops the head-content rule set by FollowTestInstructions.
    TheInstrument().Configure(Config());
    TheInstrument().ForgetClock();
}

}  // namespace Sim
