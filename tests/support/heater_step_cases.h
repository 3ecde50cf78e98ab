#pragma once
// The heater calibration's two steps, as both programs' tests of a step ended by a fault
// name them: each fault crossed with the step it ends and the step pressed next.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/prompt.h"
#include "sim/instrument.h"

namespace HeaterSteps {

enum class Step { Voltage, Current };
inline int Button(Step step) { return step == Step::Voltage ? 0 : 1; }
inline std::string Name(Step step) { return step == Step::Voltage ? "Voltage" : "Current"; }

// Each step tells why it ends under its own title.
inline QString Title(Step step) {
    return step == Step::Voltage ? QStringLiteral("Voltage-Cal Error") : QStringLiteral("Current-Cal Error");
}
inline const QString kAbnormalReadingsText =
    QStringLiteral("Voltage/current readings are abnormal which suggests a hardware problem.");

inline const QString kHiLimitText =
    QStringLiteral("Core temperature has tripped over-temperature protection limit");
inline const QString kHiLimitTitle = QStringLiteral("Hi-Limit Triggered Temperature Abort");

// A core over its limit during a heater step: told as the test's over-temperature abort
// tells it, without the test's last line.
inline const QString kOverTempText = QStringLiteral("Error: Core temperature exceeds maximum limit!");
inline const QString kOverTempTitle = QStringLiteral("Critical Overtemp Error!");

inline void TripHiLimit(bool tripped) {
    Sim::Faults f;
    f.hiLimitTrip = tripped;
    Sim::TheInstrument().SetFaults(f);
}

// The hi-limit trips while the current step heats: told once, with the heater safe when the
// message shows. `atMessages` is what the test records at each message (stageOn, drive);
// `runUntil(done, seconds)` lets the program run until done() holds.
template <class Prompt, class AtMessage, class RunUntil>
void ExpectHiLimitToldWithTheHeaterSafe(Prompt& prompt, std::vector<AtMessage>& atMessages,
                                        RunUntil runUntil) {
    atMessages.clear();
    prompt.ExpectMsgBox(kHiLimitText, Vb::vbOK, Vb::vbExclamation, kHiLimitTitle);
    TripHiLimit(true);
    runUntil([&prompt] { return prompt.AllAnswered(); }, 3);
    TripHiLimit(false);
    EXPECT_TRUE(prompt.AllAnswered());
    ASSERT_EQ(atMessages.size(), 1u);
    EXPECT_FALSE(atMessages[0].stageOn);
    EXPECT_LT(std::fabs(atMessages[0].drive), 0.001);
}

// Each fault, the step it ends (where `ends` allows it) and the step pressed next.
template <class Fault>
std::vector<std::tuple<Fault, Step, Step>> Cases(const std::vector<Fault>& faults,
                                                 const std::function<bool(const Fault&, Step)>& ends) {
    std::vector<std::tuple<Fault, Step, Step>> cases;
    for (const Fault& f : faults)
        for (Step ended : {Step::Voltage, Step::Current})
            if (ends(f, ended))
                for (Step next : {Step::Voltage, Step::Current}) cases.emplace_back(f, ended, next);
    return cases;
}

// The test's name: the fault, the step it ends and the next step.
template <class Case>
std::string CaseName(const Case& c) {
    return std::string(std::get<0>(c).name) + "In" + Name(std::get<1>(c)) + "StepThen" + Name(std::get<2>(c));
}

// A leave of the Calibration tab that fails: what runs when it is tried, and the step pressed
// next.
enum class Running { Nothing, CurrentStep };
using LeaveCase = std::tuple<Running, Step>;
inline auto LeaveCases() {
    return testing::Combine(testing::Values(Running::Nothing, Running::CurrentStep),
                            testing::Values(Step::Voltage, Step::Current));
}
inline std::string LeaveCaseName(const testing::TestParamInfo<LeaveCase>& info) {
    const bool midStep = std::get<0>(info.param) == Running::CurrentStep;
    return std::string(midStep ? "MidCurrentStep" : "Idle") + "Then" + Name(std::get<1>(info.param));
}

}  // namespace HeaterSteps
