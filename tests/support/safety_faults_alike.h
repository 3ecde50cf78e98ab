#pragma once
// The faults both programs' safety tables meet alike, on a test heating unless a row says
// otherwise: the heater's supply out of its range, the supply air lost, chiller limits that
// cannot be used at the start, the hi-limit tripped. Each table takes these rows into its own.
#include <QString>
#include <functional>
#include <vector>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "instrument/pressure/contact_pressure.h"
#include "sim/instrument.h"
#include "tests/support/shown_prompts.h"

struct SafetyFaultAlike {
    const char* name;
    std::function<void(Sim::Config&)> bench = nullptr;  // the instrument and settings before the test
    bool heating = true;                                // a test runs to its heating stage first
    std::function<void(int tick)> inject = nullptr;     // before every tick until the operator is told
    std::vector<Shown> shown = {};
    int tab = -1;                           // tab selected afterwards; -1 none
    std::function<void()> clear = nullptr;  // the fault goes away before the next tick
    QString logFile = QString();            // a log the fault is written to
};

inline std::vector<SafetyFaultAlike> SafetyFaultsAlike() {
    const QString crLf = QStringLiteral("\r\n");
    const auto supplyAt = [](double volts) {
        return [volts](int) { Sim::TheInstrument().SetSupplyVolts(volts); };
    };
    const auto supplyBack = [] { Sim::TheInstrument().SetSupplyVolts(48); };
    return {
        {.name = "LowHeaterVoltage",
         .inject = supplyAt(30),
         .shown = {Message("Insufficient DC heater voltage: less than 45 V" + kCheckAcPower, kPowerProblem)},
         .tab = kTabCalibration,
         .clear = supplyBack},
        {.name = "ExcessiveHeaterVoltage",
         .inject = supplyAt(55),
         .shown = {Message("Excessive heater voltage: greater than 50 V", kPowerProblem)},
         .tab = kTabCalibration,
         .clear = supplyBack},
        {.name = "NoSupplyAir",
         .inject =
             [](int tick) {
                 if (tick > 0) return;
                 short psi = 50;
                 modUtils::RefreshCommandToPressRegulator(psi);
                 Sim::Faults f;
                 f.noAir = true;
                 Sim::TheInstrument().SetFaults(f);
             },
         .shown = {Form("frmAirPressError",
                        {{"LabInfo", "Cannot achieve regulated pressure of 50 psi" + crLf +
                                         "Measured regulator output pressure is {psi} psi"}})},
         .tab = kTabTest,
         .clear = [] { Sim::TheInstrument().SetFaults({}); }},
        // A warm head at the start, and chiller limits that cannot be used.
        {.name = "InvalidChillerSetup",
         .bench =
             [](Sim::Config& c) {
                 c.env.coolantTemp = 75;
                 SysParams[kSp_ChillerMin] = 5.0;
             },
         .heating = false,
         .inject =
             [](int tick) {
                 if (tick == 0) gbStartRequest = true;
             },
         .shown = {Message("Chiller Setup parameters are invalid!" + crLf + "Make corrections in Setup form.",
                           "Invalid Chiller Setup")},
         .tab = kTabSetup},
        // The hi-limit trips at 40 °C; the operator waits once while the core cools down.
        {.name = "HiLimitTrip",
         .bench = [](Sim::Config& c) { c.instrument.hiLimitTemp = 40; },
         .shown = {Message("Core temperature has tripped over-temperature protection limit",
                           "Hi-Limit Triggered Temperature Abort"),
                   Message("Core temperature still above upper limit.", "Hi-Limit Temperature Error")},
         .logFile = "TcErrorLog.txt"},
    };
}
