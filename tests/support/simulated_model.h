#pragma once
// Start-up under --simulate with a Simulator.ini naming a model, in either program: the
// simulated instrument is the parameter file's model unless the file names one; a model
// this program drives runs on to the operational warnings (declined by the test), one it
// does not drive is refused with its message before anything runs on the instrument.
#include <QFile>
#include <QString>
#include <cstdlib>
#include <functional>
#include <vector>

#include "instrument/daq/das_calls.h"
#include "platform/profile.h"
#include "sim/instrument.h"
#include "sim/simulation.h"
#include "tests/support/test_env.h"

struct SimulatedModelCase {
    const char* testerModel;
    const char* simulatorIni;  // the file's text; "" for none
    int model;                 // simulated; 0: refused
};

// How one program's start-up test runs a case.
struct SimulatedModelRun {
    QString program, otherProgram;
    QString otherRunScript;  // the command that starts the other program here
    QString simulatorIniPath;
    std::function<void(const char*)> setTesterModel;
    std::function<bool()> run;                   // start-up to its end
    std::function<void(bool refused)> afterRun;  // the program's own checks, then a fresh start
};

inline void ExpectSimulatedModels(const std::vector<SimulatedModelCase>& cases, const SimulatedModelRun& r) {
    for (const SimulatedModelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.testerModel << " " << c.simulatorIni);
        r.setTesterModel(c.testerModel);
        QFile::remove(r.simulatorIniPath);
        if (*c.simulatorIni) WriteBytes(r.simulatorIniPath, c.simulatorIni);
        Profile::ClearCache();
        ASSERT_TRUE(Sim::Start().isEmpty());
        ScriptedPrompt answers;
        if (c.model) {
            answers.ExpectForm("frmSystemWarnings", false);
        } else {
            const QString named = QString::fromLatin1(c.simulatorIni).section('=', 1).trimmed();
            answers.ExpectMsgBox(
                "Simulator.ini names model " + named + " for the simulated instrument, which " + r.program +
                    " does not drive (" + r.otherProgram +
                    " does).\r\nRemove Model from its [Instrument] section to simulate the "
                    "parameter file's model, or start " +
                    r.otherProgram + " on a data root of its own (" + r.otherRunScript + ").",
                Vb::vbOK, Vb::vbOKOnly, "Hardware-Software Incompatibility");
        }
        EXPECT_TRUE(r.run());
        EXPECT_TRUE(answers.AllAnswered());
        if (c.model) {
            EXPECT_EQ(Sim::TheInstrument().config().instrument.model, c.model);
        }
        EXPECT_FALSE(modDasCalls::DasReady()) << "nothing ran on the instrument";
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        r.afterRun(c.model == 0);
    }
    for (const char* name : {"PSYKRA_SIMULATE", "PSYKRA_SIM_TEMP", "PSYKRA_SIM_RH", "PSYKRA_SIM_FAULT"})
        unsetenv(name);
}
