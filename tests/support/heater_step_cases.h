#pragma once
// The heater calibration's two steps, as both programs' tests of a step ended by a fault
// name them: each fault crossed with the step it ends and the step pressed next.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "calibration/cal_record.h"
#include "calibration/calibration_globals.h"
#include "core/globals.h"
#include "platform/prompt.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"
#include "tests/support/over_temperature_faults.h"
#include "tests/support/test_env.h"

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

// What the program had measured when a step told of the fault that ended it.
struct Measured {
    float volts, amps;          // the latest heater readings
    float pressCmd, pressMeas;  // the contact pressure commanded and measured, psi
    float coreMean;             // the core's four-reading mean, °C
    double trueAmps;            // the heater current the simulated instrument drove before the fault
    double regulatorPsi;        // the pressure the simulated regulator delivered
};
// trueAmps: what the instrument drove before the fault.
inline Measured MeasuredNow(double trueAmps) {
    return {gVIReadings[1][1],
            gVIReadings[2][1],
            gPressCmd,
            gPressMeas,
            gReadings[1][2],
            trueAmps,
            Sim::TheInstrument().Now().regulatorPsi};
}
inline QString Fixed(double value, const char* format) {
    return Vb::Format(value, QString::fromLatin1(format));
}

// A fault a heater step meets while it heats: what the step tells, in the fault's own words,
// and the error-log record it keeps, holding what was measured.
struct RecordedFault {
    const char* name;
    std::function<void()> inject;
    std::function<void()> clear;
    bool stepsTitle;  // told under the title of the step it ends; else under its own
    QString opening;  // the message's first words
    std::function<QString(const Measured&)> message;
    std::function<QString(const Measured&)> record;  // the record's text, before the program's own tail
    std::function<void(const Measured&)> checkMeasured = [](const Measured&) {};
};
inline void PrintTo(const RecordedFault& f, std::ostream* os) { *os << f.name; }

inline QString ReadingsRecord(const Measured& m) {
    return kAbnormalReadingsText + " Heater calibration step ended at " + Fixed(m.volts, "0.000") + " V, " +
           Fixed(m.amps, "0.000") + " A.";
}
inline QString PressureMessage(const Measured& m) {
    return "Cannot achieve regulated pressure of " + Fixed(m.pressCmd, "0") + " psi\r\n" +
           "Measured regulator output pressure is " + Fixed(m.pressMeas, "0") + " psi";
}
inline void SupplyAir(bool lost) {
    Sim::Faults f = Sim::TheInstrument().config().faults;
    f.noAir = lost;
    Sim::TheInstrument().SetFaults(f);
}

inline const std::vector<RecordedFault>& RecordedFaults() {
    static const std::vector<RecordedFault> faults = {
        // The heater current reads 5 A high: the amps the record holds are the reading, not the volts.
        {"HeaterCurrentReadsHigh",
         [] {
             Sim::TheInstrument().SetHeaterSenseErrors({1, 0, 1, 5});
         },
         [] { Sim::TheInstrument().SetHeaterSenseErrors({}); }, true, kAbnormalReadingsText,
         [](const Measured&) { return kAbnormalReadingsText; }, &ReadingsRecord,
         [](const Measured& m) { EXPECT_NEAR(m.amps, m.trueAmps + 5, 0.2) << "the reading the step saw"; }},
        // The heater voltage reads 60 V high, over the model's maximum.
        {"HeaterVoltageReadsHigh",
         [] {
             Sim::TheInstrument().SetHeaterSenseErrors({1, 60, 1, 0});
         },
         [] { Sim::TheInstrument().SetHeaterSenseErrors({}); }, true, kAbnormalReadingsText,
         [](const Measured&) { return kAbnormalReadingsText; }, &ReadingsRecord,
         [](const Measured& m) { EXPECT_NEAR(m.amps, m.trueAmps, 0.2); }},
        // The contact pressure's supply air is lost: the pressure fault, with the pressures.
        {"SupplyAirLost", [] { SupplyAir(true); }, [] { SupplyAir(false); }, true,
         QStringLiteral("Cannot achieve regulated pressure of "), &PressureMessage,
         [](const Measured& m) {
             return QString(PressureMessage(m)).replace(QStringLiteral("\r\n"), QStringLiteral(". ")) +
                    ". Heater calibration step ended.";
         },
         [](const Measured& m) {
             EXPECT_NEAR(m.pressMeas, m.regulatorPsi, 1.0);
             EXPECT_GT(m.pressCmd - m.pressMeas, 2.0) << "the pressure is not where it was commanded";
         }},
        // The core's mean passes the model's limit.
        {"CoreOverItsLimit", [] { OverTemperature::CoreReads(2 * OverTemperature::CoreLimit()); },
         &OverTemperature::Heal, false, kOverTempText, [](const Measured&) { return kOverTempText; },
         [](const Measured& m) {
             return kOverTempText + " Heater calibration step ended at a core mean of " +
                    Fixed(m.coreMean, "0.0") + "°C.";
         },
         [](const Measured& m) { EXPECT_GT(m.coreMean, OverTemperature::CoreLimit()); }},
    };
    return faults;
}

// The error-log records that begin with `text`.
inline QStringList RecordsStarting(const QByteArray& errorLog, const QString& text) {
    QStringList found;
    for (const QString& line : QString::fromLatin1(errorLog).split(QStringLiteral("\r\n")))
        if (line.startsWith(text)) found << line;
    return found;
}

// Each fault a heater step meets while it heats, on the second model line's head (which heats
// in the voltage step too), checked alike in both programs' rigs: the step ends telling the
// fault in its own words, with the heater safe, and keeps one error-log record holding what was
// measured. The record is written with the heater already safe: one that cannot be written is
// told at once, before the step's own message.
//
// The road class (a rig) provides: prompt_, StageOn(), HeaterDrive(), HeatIn(step, heating)
// (the Calibration tab entered and the step pressed as the operator does, run until heating()
// holds within the road's time), RunUntilDone(done, seconds) (lets the program run until done()
// holds between two ticks or the seconds have passed) and kSecondsToTell (how long the step
// may take to tell the fault).
using RecordCase = std::tuple<RecordedFault, Step>;
inline auto RecordCases() {
    return testing::Combine(testing::ValuesIn(RecordedFaults()),
                            testing::Values(Step::Voltage, Step::Current));
}
inline std::string RecordCaseName(const testing::TestParamInfo<RecordCase>& info) {
    return std::string(std::get<0>(info.param).name) + "In" + Name(std::get<1>(info.param)) + "Step";
}

template <class Road>
class RecordsTest : public Road, public testing::WithParamInterface<RecordCase> {
  protected:
    void SetUp() override {
        Road::SetUp();
        if (this->HasFatalFailure()) return;
        // What the heater and the program's readings were when the step told of its fault.
        this->prompt_.onPrompt = [this](const SeenPrompt& p) {
            if (p.kind != ExpectedPrompt::Message) return;
            atMessages_.push_back({this->StageOn(), this->HeaterDrive()});
            if (p.text.startsWith(Fault().opening)) measured_ = MeasuredNow(ampsBeforeFault_);
        };
    }
    void TearDown() override {
        Fault().clear();
        Road::TearDown();
    }

    void CheckTheFaultIsToldInItsOwnWordsAndWhatWasMeasuredRecorded() {
        Heat();
        if (this->HasFatalFailure()) return;
        ExpectTheStepsMessage();
        InjectAndTell();
        EXPECT_EQ(this->prompt_.Seen().back().text.toStdString(), Fault().message(measured_).toStdString());
        ASSERT_EQ(atMessages_.size(), 1u);
        EXPECT_FALSE(atMessages_[0].stageOn);
        EXPECT_LT(std::fabs(atMessages_[0].drive), 0.001);
        EXPECT_EQ(gCalibState, 10);
        Fault().checkMeasured(measured_);
        const QByteArray errorLog = ReadBytes(gsLogPath + "ErrorLog.txt");
        EXPECT_EQ(RecordsStarting(errorLog, Fault().record(measured_)).size(), 1) << errorLog.toStdString();
    }

    void CheckTheRecordIsWrittenWithTheHeaterSafe() {
        Heat();
        if (this->HasFatalFailure()) return;
        QDir().mkpath(gsLogPath + "ErrorLog.txt");
        // The step tells its fault in its tick; the failed record, kept, once that has returned.
        ExpectTheStepsMessage();
        this->prompt_.ExpectMsgBox("Error in ErrorLog: ", Vb::vbOK, Vb::vbCritical | Vb::vbOKOnly, QString());
        InjectAndTell();
        ASSERT_EQ(atMessages_.size(), 2u);
        for (const AtMessage& at : atMessages_) {
            EXPECT_FALSE(at.stageOn);
            EXPECT_LT(std::fabs(at.drive), 0.001);
        }
    }

  private:
    static const RecordedFault& Fault() { return std::get<0>(RecordsTest::GetParam()); }
    static Step StepPressed() { return std::get<1>(RecordsTest::GetParam()); }
    static bool HeatedAndWaiting() {
        return Road::StageOn() && Road::HeaterDrive() > 0.1 && (gCalibState == 1 || gCalWork.ILevel == -1);
    }
    // The step heats and waits for the meter's reading.
    void Heat() {
        this->HeatIn(StepPressed(), &RecordsTest::HeatedAndWaiting);
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->prompt_.AllAnswered());
    }
    void ExpectTheStepsMessage() {
        if (Fault().stepsTitle)
            this->prompt_.ExpectMsgBox(Fault().opening, Vb::vbOK, Vb::vbOKOnly, Title(StepPressed()));
        else
            this->prompt_.ExpectMsgBox(Fault().opening, Vb::vbOK, Vb::vbExclamation, kOverTempTitle);
    }
    void InjectAndTell() {
        ampsBeforeFault_ = Sim::TheInstrument().Now().heaterAmps;
        Fault().inject();
        this->RunUntilDone([this] { return this->prompt_.AllAnswered(); }, Road::kSecondsToTell);
        ASSERT_TRUE(this->prompt_.AllAnswered());
    }

    struct AtMessage {
        bool stageOn;
        double drive;
    };
    std::vector<AtMessage> atMessages_;
    Measured measured_{};
    double ampsBeforeFault_ = 0;
};

// The calibration record cannot be written (its folder's name taken by a file) as the voltage
// step on the second model line ends, checked alike in both programs' rigs: the record's
// failure is told once, not at every line of the step's block, and the step is done all the
// same. The road class (a rig) provides what RecordsTest's does and EnterTheMeterReading(step)
// (the operator types the meter's reading of the step and presses its CAL button).
template <class Road>
class UnwritableRecordTest : public Road {
  protected:
    void CheckTheFailureIsToldOnce() {
        WriteBytes(modTcCal::CalFolder(), "a file where the folder belongs");
        this->HeatIn(Step::Voltage, [] { return Road::StageOn() && Road::HeaterDrive() > 0.1; });
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->prompt_.AllAnswered());
        this->prompt_.ExpectMsgBox(QStringLiteral("Error in modFileUtils.WriteCalFile: "));
        this->EnterTheMeterReading(Step::Voltage);
        this->RunUntilDone([] { return gCalibState == 10; }, 5);
        this->RunUntilDone([] { return false; }, 3);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_EQ(gCalibState, 10);
        EXPECT_TRUE(gCalDone[0]) << "the step is done all the same";
        EXPECT_FALSE(Road::StageOn());
    }
};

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
