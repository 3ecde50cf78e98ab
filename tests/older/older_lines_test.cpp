// The module library's calls, the D/A count conversion and the older models' digital and
// analog lines, on the simulated module.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/main_window.h"
#include "instrument/daq/heater_watch.h"
#include "instrument/pressure/contact_pressure.h"
#include "older/dt_library.h"
#include "platform/errors.h"
#include "platform/global_state.h"
#include "platform/program_end.h"
#include "platform/tick_mark.h"
#include "platform/windows_after_tick.h"
#include "sequencer/heater_power.h"
#include "sequencer/sequencer_globals.h"
#include "sequencer/start_gate.h"
#include "sequencer/termination.h"
#include "tests/older/older_test_env.h"
#include "tests/support/held_ticks.h"

namespace {

TEST(VoltsToDACounts, ClampsRoundsAndStopsOneCountBelowTheTop) {
    struct Case {
        int encoding, bits;
        float lower, upper, volts;
        int32_t counts;
    };
    const Case cases[] = {
        {Dt::kTwosComplement, 16, -10, 10, 10, 32767},    // n/2 becomes n/2 - 1
        {Dt::kTwosComplement, 16, -10, 10, -10, -32768},  //
        {Dt::kTwosComplement, 16, -10, 10, 0, 0},         //
        {Dt::kTwosComplement, 16, -10, 10, 12, 32767},    // clamped to the range first
        {Dt::kTwosComplement, 16, -10, 10, -12, -32768},  //
        {Dt::kStraightBinary, 12, 0, 5, 5, 4095},         // n becomes n - 1
        {Dt::kStraightBinary, 12, 0, 5, 0, 0},            //
        {Dt::kStraightBinary, 12, 0, 5, -1, 0},           //
        {Dt::kStraightBinary, 2, 0, 4, 0.5f, 0},          // 0.5 counts: to the even 0
        {Dt::kStraightBinary, 2, 0, 4, 1.5f, 2},          // 1.5 counts: to the even 2
        {Dt::kStraightBinary, 16, -10, 10, 0, 32768},     // the module's own converter
    };
    for (const Case& c : cases) {
        DtAcq32 da;
        da.SetEncoding(c.encoding);
        da.SetConverter(c.bits, c.lower, c.upper);
        EXPECT_EQ(oldadefs::VoltsToDACounts(da, c.volts), c.counts)
            << c.volts << " V, " << c.bits << " bits, encoding " << c.encoding;
    }
}

TEST(ModuleLibrary, AFailingCallRaisesTheLibraryErrorWithItsText) {
    Dt::TheFaults().allocBuffer = Dt::kErrNoMemory;
    try {
        olmemdefs::AllocBuffer(0, 4200);
        FAIL() << "no error raised";
    } catch (const OrvalisError& e) {
        EXPECT_EQ(e.Number(), -2147221504 + Dt::kErrNoMemory);
        EXPECT_EQ(e.Description(), Dt::ErrorText(Dt::kErrNoMemory));
    }
    EXPECT_EQ(olmemdefs::MemErrorText(Dt::kErrNoMemory, 6), "Not en") << "cut to the length asked for";
    EXPECT_THROW(olmemdefs::FreeBuffer(12345), OrvalisError) << "no such buffer";
    try {
        olmemdefs::LibraryErrorNumber(40000);
        FAIL() << "a code beyond 16 bits does not fit";
    } catch (const OrvalisError& e) {
        EXPECT_EQ(e.Number(), kErrOverflow);
    }
}

TEST(ModuleLibrary, ConvertsAndCopiesAChannelOutOfAnInterleavedBuffer) {
    const HBUF raw = olmemdefs::AllocBuffer(0, 6);
    const HBUF volts = olmemdefs::CallocBuffer(2, 0, 6, 4);
    // Two scans of three channels, written by a control's fill: take them as counts here.
    DtAcq32 ad;  // straight binary, 16 bits, -10 .. 10 V
    oldspdefs::InputToVolts(ad, raw, volts);
    float out[2] = {1, 1};
    int count = 2;
    olmemdefs::CopySingleChannelFromBuffer(volts, 1, 3, out[0], count);
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(out[0], -10.0f) << "count 0 is the lower end of the range";
    EXPECT_FLOAT_EQ(out[1], -10.0f);
    olmemdefs::FreeBuffer(raw);
    olmemdefs::FreeBuffer(volts);
}

class OlderLines : public OlderDasTest {};

TEST_F(OlderLines, TheOutputPortCarriesLinesZeroToThreeAndTheComplementOfThree) {
    StartModule();
    struct Step {
        int line;
        bool state;
        int port;
        const char* why;
    };
    const Step steps[] = {
        {2, false, 16, "the first write of a run sets bit 4: line 3 is still off"},
        {3, true, 8, "heaters line on clears bit 4"},
        {4, true, 8, "line 4 follows line 3 whatever is stored"},
        {5, true, 8, "lines 5 to 7 never reach the port"},
        {0, true, 9, ""},
        {0, true, 9, "written again though nothing changed"},
        {3, false, 17, "heaters line off sets bit 4 again"},
    };
    int writes = 0;
    for (const Step& s : steps) {
        modDasCalls::SetDoutLine(s.line, s.state);
        ++writes;
        EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue(), s.port) << s.why;
        EXPECT_EQ(gbHeatersOn, s.port == 8 || s.port == 9) << "the heaters line mirrors line 3";
    }
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn == false);
}

TEST_F(OlderLines, TheHeaterPowerStageFollowsTheRelayLines) {
    StartModule();
    modDasCalls::SetDoutLine(0, true);
    modDasCalls::SetDoutLine(1, true);
    modDasCalls::SetDoutLine(0, false);
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
    modDasCalls::SetDoutLine(1, false);
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
}

TEST_F(OlderLines, TheInputPortReadsTheHiLimitAndTheFlowSwitch) {
    Sim::Config c = OlderInstrument::Model9100();
    c.faults.hiLimitTrip = true;
    c.faults.noFlow = true;
    StartModule(c);
    EXPECT_TRUE(modDasCalls::DinLineState(0)) << "hi-limit tripped";
    EXPECT_TRUE(modDasCalls::DinLineState(1)) << "the core is below the limit";
    EXPECT_TRUE(modDasCalls::DinLineState(2)) << "no coolant flow";
}

TEST_F(OlderLines, AnAnalogOutputIsWrittenOnlyWhenItsValueChanges) {
    StartModule();
    modDasCalls::WriteAnalogLine(1, 0.0f);
    EXPECT_FALSE(gAoutLast[1].has_value()) << "a first 0 V equals the empty start value: nothing written";
    modDasCalls::WriteAnalogLine(1, 2.5f);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], 2.5, 0.001);
    Sim::TheInstrument().SetAnalogOut(1, 1.0);  // a write of 2.5 V again would show
    modDasCalls::WriteAnalogLine(1, 2.5f);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], 1.0, 0.001) << "the same value is not written twice";
    modDasCalls::WriteAnalogLine(0, -3.0f);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], -3.0, 0.001);
}

TEST_F(OlderLines, DemoModeWritesNoAnalogOutput) {
    StartModule(OlderInstrument::Model9100(), false);
    gbDemoMode = true;
    modDasCalls::WriteAnalogLine(0, 4.0f);
    EXPECT_EQ(Sim::TheInstrument().Now().analogOut[0], 0.0);
    EXPECT_FALSE(gAoutLast[0].has_value());
}

// The simulated module, whose analog output refuses its next writes.
class RefusingOutput : public DtBackend {
  public:
    explicit RefusingOutput(DtBackend& module) : module_(module) {}
    QStringList BoardNames() override { return module_.BoardNames(); }
    double SampleVolts(int channel) override { return module_.SampleVolts(channel); }
    void SetAnalogOut(int channel, double volts) override {
        ++writes;
        if (refusals > 0) {
            --refusals;
            throw OrvalisError(Dt::kErrNotConfigured, Dt::ErrorText(Dt::kErrNotConfigured));
        }
        module_.SetAnalogOut(channel, volts);
    }
    void WriteDigitalPort(unsigned value) override { module_.WriteDigitalPort(value); }
    unsigned ReadDigitalPort() override { return module_.ReadDigitalPort(); }
    int TakeErrorEvent() override { return module_.TakeErrorEvent(); }
    int refusals = 0;
    int writes = 0;

  private:
    DtBackend& module_;
};

// A refused analog write is tried again, each time after stopping the acquisition, three
// times at most: a write that then goes through starts the acquisition again; the fourth
// refusal ends the program, the heater drive at 0 V while its message waits.
TEST_F(OlderLines, ARefusedAnalogWriteIsRetriedThreeTimesThenEndsTheProgramWithTheHeaterOff) {
    StartModule();
    DtBackend* module = DtBackendInUse();
    ASSERT_NE(module, nullptr);
    RefusingOutput output(*module);
    SetDtBackend(&output);
    struct Restore {
        DtBackend* module;
        ~Restore() { SetDtBackend(module); }
    } restore{module};
    modDasCalls::WriteAnalogLine(0, 3.0f);
    modDasCalls::StartADReads();
    ASSERT_TRUE(TheDtControls().AD.Running());

    output.writes = 0;
    output.refusals = 3;
    modDasCalls::WriteAnalogLine(0, 2.0f);
    EXPECT_EQ(output.writes, 4);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 2.0, 0.001);
    EXPECT_EQ(gAoutLast[0], 2.0f);
    EXPECT_TRUE(TheDtControls().AD.Running()) << "started again after the retries";
    EXPECT_EQ(end_.calls, 0);

    output.writes = 0;
    output.refusals = 4;
    const QString text = "Error in WriteAnalogLine: " + Dt::ErrorText(Dt::kErrNotConfigured);
    prompt_.ExpectMsgBox(text, Vb::vbOK, Vb::vbOKOnly, QString());
    int writesWhenTold = -1;
    double driveWhenTold = -1;
    prompt_.onPrompt = [&](const SeenPrompt&) {
        writesWhenTold = output.writes;
        driveWhenTold = Sim::TheInstrument().Now().analogOut[0];
    };
    EXPECT_THROW(modDasCalls::WriteAnalogLine(0, 4.0f), ProgramEnded);
    ASSERT_TRUE(prompt_.AllAnswered());
    ASSERT_FALSE(prompt_.Seen().empty());
    EXPECT_EQ(prompt_.Seen().back().text.toStdString(), text.toStdString());
    EXPECT_EQ(writesWhenTold, 6) << "four tries, then the heater drive to 0 V, written again as the message "
                                    "that ends the program shows";
    EXPECT_NEAR(driveWhenTold, 0.0, 0.001);
    EXPECT_EQ(end_.calls, 1) << "the program cannot run without the output";
}

// A drive that refused the safe state's 0 V is tried again with 0 V, not with what it drove.
TEST_F(OlderLines, ADriveThatRefusedTheSafeStateIsRetriedAtZeroVolts) {
    StartModule();
    modDasCalls::WriteAnalogLine(0, 3.0f);
    ASSERT_NEAR(Sim::TheInstrument().Now().analogOut[0], 3.0, 0.001);
    Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, 0};
    EnterSafeState();
    ASSERT_EQ(modDasCalls::RefusingOutputs(), QStringList{modDasCalls::AnalogOutputName(0)});
    Dt::TheFaults() = Dt::Faults();
    EXPECT_TRUE(modDasCalls::RetryRefusingOutputs());
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
}

// A port that refuses a write is told; the message asks for the instrument to be switched
// off unless the port is known to hold the heater lines off (the power stage's outputs 0
// and 1, the heaters line 3): nothing reached it yet, or what last reached it held one on.
TEST_F(OlderLines, ARefusingPortAsksForTheInstrumentOffUnlessItLastHeldTheHeaterOff) {
    struct Write {
        int line;
        bool state;
    };
    struct Case {
        const char* name;
        std::vector<Write> before;  // writes that reach the port
        bool asks;
    };
    const Case cases[] = {
        {"NothingReachedThePortYet", {}, true},
        {"OnlyTheLampOn", {{2, true}}, false},
        {"PowerStageOn", {{0, true}, {1, true}, {0, false}}, true},
        {"HeatersLineOn", {{3, true}}, true},
        {"EverythingOffAgain", {{1, true}, {3, true}, {3, false}, {1, false}}, false},
    };
    const QString text = "Error in SetDoutLine: " + Dt::ErrorText(Dt::kErrNotConfigured);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument_.reset();
        modDasCalls::ResetDasState();
        StartModule();
        for (const Write& w : c.before) modDasCalls::SetDoutLine(w.line, w.state);
        Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
        prompt_.ExpectMsgBox(text);
        modDasCalls::SetDoutLine(2, false);
        ASSERT_TRUE(prompt_.AllAnswered());
        EXPECT_EQ(prompt_.Seen().back().text.contains("switch the Conduvant off now!"), c.asks)
            << prompt_.Seen().back().text.toStdString();
        Dt::TheFaults() = Dt::Faults();
        EXPECT_TRUE(modDasCalls::RetryRefusingOutputs());
        EXPECT_FALSE(modDasCalls::HeaterSwitchOffRefused()) << "the port answered with the heater lines off";
    }
}

TEST_F(OlderLines, TheModelsWithoutMoistureSensorLatchOrLockReadNothing) {
    StartModule();
    EXPECT_EQ(modDasCalls::ReadMoistureSensor(), 0.0f);
    EXPECT_FALSE(modDasCalls::EnclosureLatched());
    EXPECT_FALSE(modDasCalls::SetEnclosureLock(true));
}

}  // namespace

namespace {

class OlderHeaterLines : public OlderDasTest {
  protected:
    // The port values the module received while f ran, in order.
    template <class F>
    static std::vector<int> PortWrites(F f) {
        Sim::TheSimulatedDtModule().KeepPortWrites();
        f();
        return Sim::TheSimulatedDtModule().PortWrites();
    }
};

TEST_F(OlderHeaterLines, SwitchingThePowerStageStepsTheRelaysOnOutputsZeroAndOne) {
    StartModule();
    modDasCalls::SetDoutLine(2, false);
    const std::vector<int> on = PortWrites([] { EXPECT_TRUE(modUtils::HeaterPowerOnOff(true)); });
    EXPECT_EQ(on, (std::vector<int>{17, 19, 18})) << "output 0, then 1, then 0 off again";
    EXPECT_TRUE(Sim::TheInstrument().Now().stageOn);
    EXPECT_TRUE(gbHeaterPower);
    EXPECT_FALSE(modUtils::HeaterPowerOnOff(false) && Sim::TheInstrument().Now().stageOn);
    EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue(), 16) << "stage, heaters line and lamp off";
}

// What keeps the heater off keeps the power stage off: while an abort's message waits for its
// answer, while a window owns the instrument, once the end has begun. The stage's relays are not
// written, it reads off, and the operator is told why.
TEST_F(OlderHeaterLines, TheStageIsNotSwitchedOnPastTheGate) {
    using Owner = std::optional<modUtils::InstrumentOwner>;
    struct Case {
        const char* name;
        std::function<void(Owner&)> holds;
        const char* told;
    };
    const Case cases[] = {
        {"an abort's message waits",
         [](Owner&) {
             const TickMark tick;
             AbortMsgBoxAfterTick("The program was held up", Vb::vbExclamation, "Heater Watch Abort");
         },
         "Read the message and answer it first"},
        {"a window owns the instrument",
         [](Owner& owner) { owner.emplace(QStringLiteral("Press Regulator Calibration")); },
         "the Press Regulator Calibration window is open"},
        {"the end has begun", [](Owner&) { MarkEndBegun(); }, "the program is ending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCoreGlobals();
        SetUpOlderParams();
        StartModule();
        ScriptedPrompt prompt;
        Owner owner;
        c.holds(owner);
        if (AbortMessageUnanswered()) prompt.ExpectMsgBox("The program was held up");
        prompt.ExpectMsgBox(c.told, Vb::vbOK, Vb::vbExclamation, "Not Started");
        const std::vector<int> writes = PortWrites([] { EXPECT_FALSE(modUtils::HeaterPowerOnOff(true)); });
        EXPECT_TRUE(writes.empty()) << "a relay of the stage was written";
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_FALSE(gbHeaterPower);
        RunPostedCalls();
        EXPECT_TRUE(prompt.AllAnswered());
    }
}

// Switching on meets an output that refuses: the call says the stage is not on, nothing
// counts it as on, and no relay of the stage stays closed.
TEST_F(OlderHeaterLines, SwitchingOnThatMeetsARefusingOutputLeavesTheStageOff) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        QString message;
        bool relayWritten;  // the stage's first relay was tried before the refusal was known
    };
    const QString notConfigured = Dt::ErrorText(Dt::kErrNotConfigured);
    const Case cases[] = {
        // The drive refused the safe state's 0 V (an earlier fault): the retry before
        // switching on meets it again.
        {"DriveRefusedBefore",
         [] {
             Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, 0};
             EnterSafeState();
         },
         "The heater cannot be switched on", false},
        // The port refuses from the stage's first relay on.
        {"PortRefusesTheRelays",
         [] {
             Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1};
         },
         "Error in SetDoutLine: " + notConfigured, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument_.reset();
        modDasCalls::ResetDasState();
        StartModule();
        modDasCalls::SetDoutLine(2, false);
        c.fault();
        prompt_.ExpectMsgBox(c.message);
        bool switched = true;
        const std::vector<int> writes =
            PortWrites([&switched] { switched = modUtils::HeaterPowerOnOff(true); });
        EXPECT_TRUE(prompt_.AllAnswered());
        EXPECT_FALSE(switched);
        EXPECT_FALSE(gbHeaterPower);
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        if (!c.relayWritten) {
            for (int port : writes) EXPECT_EQ(port & 3, 0) << "a relay of the stage was switched on";
        }
        Dt::TheFaults() = Dt::Faults();
        EXPECT_TRUE(modDasCalls::RetryRefusingOutputs());
    }
}

TEST_F(OlderHeaterLines, TheEnclosureDialogGuardsSwitchingOnOutsideCalibration) {
    StartModule();
    SysParams[kSp_EnclosureSensor] = 1.0;
    struct Case {
        bool calibration;
        QVariant answer;  // the dialog's result: True when left with Abort
        bool switched;
    };
    const Case cases[] = {{false, true, false}, {false, false, true}, {true, QVariant(), true}};
    for (const Case& c : cases) {
        gbCalib = c.calibration;
        ScriptedPrompt answers;
        if (!c.calibration) answers.ExpectForm("frmEnclosureLock", c.answer);
        EXPECT_EQ(modUtils::HeaterPowerOnOff(true), c.switched);
        EXPECT_EQ(Sim::TheInstrument().Now().stageOn, c.switched);
        EXPECT_TRUE(answers.AllAnswered());
        if (!answers.Seen().empty()) {
            EXPECT_EQ(answers.Seen()[0].args.value("MessType").toInt(), 1) << "a test cannot start";
        }
        // Off again: the dialog comes back (unlock request) only after a check that passed.
        ScriptedPrompt offAnswers;
        if (!c.calibration && c.switched) offAnswers.ExpectForm("frmEnclosureLock", false);
        modUtils::HeaterPowerOnOff(false);
        EXPECT_TRUE(offAnswers.AllAnswered());
    }
}

// The switch-on waits with events let in: in the enclosure's window, between its relay steps and
// once the stage is recorded on. A board fault met in such a wait (a tick's, its message kept for
// after the tick, which the wait's events show; or met outside a tick, its message shown and
// answered before the wait returns, so that no message waits when the switch-on goes on) makes the
// heater safe; after the wait the stage is neither left on nor recorded on, and the drive stays
// held. Met in the enclosure's window, no relay of the stage is switched on at all.
TEST_F(OlderHeaterLines, ABoardFaultInAWaitOfTheSwitchOnLeavesTheStageOff) {
    enum class Wait { EnclosuresWindow, AfterTheFirstRelayStep, AfterTheStageIsRecordedOn };
    struct Case {
        const char* name;
        Wait wait;
        bool inATick = true;
    };
    const QString kFault = QStringLiteral("Error in the module's buffer: the module stopped");
    const auto fault = [kFault](bool inATick) {
        std::optional<TickMark> tick;
        if (inATick) tick.emplace();
        modDasCalls::ReportBoardFaultAfterTick(kFault);
    };
    const Case cases[] = {{"InTheEnclosuresWindow", Wait::EnclosuresWindow},
                          {"AfterTheFirstRelayStep", Wait::AfterTheFirstRelayStep},
                          {"AfterTheStageIsRecordedOn", Wait::AfterTheStageIsRecordedOn},
                          {"AnsweredInTheEnclosuresWindow", Wait::EnclosuresWindow, false},
                          {"AnsweredAfterTheFirstRelayStep", Wait::AfterTheFirstRelayStep, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument_.reset();
        modDasCalls::ResetDasState();
        ResetAllGlobals();
        SetUpOlderParams();
        StartModule();
        modDasCalls::SetDoutLine(2, false);
        ScriptedPrompt prompt;
        const auto faulted = std::make_shared<bool>(false);
        if (c.wait == Wait::EnclosuresWindow) {
            SysParams[kSp_EnclosureSensor] = 1.0;
            prompt.ExpectForm("frmEnclosureLock", false);
            // Met while the window waits for the operator, its message then shown over it.
            prompt.whileWaiting = [faulted, fault, inATick = c.inATick](const SeenPrompt& p) {
                if (p.text != "frmEnclosureLock" || *faulted) return;
                *faulted = true;
                fault(inATick);
            };
        } else {
            clock().AddListener([faulted, fault, wait = c.wait, inATick = c.inATick](qint64) {
                const bool now = wait == Wait::AfterTheFirstRelayStep
                                     ? (Sim::TheSimulatedDtModule().LastPortValue() & 1) != 0
                                     : gbHeaterPower;
                if (*faulted || !now) return;
                *faulted = true;
                fault(inATick);
            });
        }
        // The message shows once the tick has returned: within the wait here, the operator reading it.
        prompt.ExpectMsgBox(kFault);
        bool switched = true;
        const std::vector<int> writes =
            PortWrites([&switched] { switched = modUtils::HeaterPowerOnOff(true); });
        EXPECT_TRUE(*faulted) << "no such wait";
        EXPECT_FALSE(switched);
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_FALSE(gbHeaterPower) << "the stage is recorded on";
        EXPECT_TRUE(modUtils::HeaterDriveHeld()) << "the drive was released";
        if (c.wait == Wait::EnclosuresWindow) {
            for (int port : writes) EXPECT_EQ(port & 3, 0) << "a relay of the stage was switched on";
        }
        RunPostedCalls();
        EXPECT_TRUE(prompt.AllAnswered());
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    }
}

TEST_F(OlderHeaterLines, TheStatusLampBlinksOnOutputTwoDuringATestOnly) {
    StartModule();
    gbCalibDue = true;
    gTestState = 3;
    modUtils::StatusLamp(false);
    EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue() & 4, 4);
    EXPECT_TRUE(window_.controls.Visible(MainCtl::LblOutOfCalib));
    modUtils::StatusLamp(false);
    EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue() & 4, 0);
    EXPECT_FALSE(window_.controls.Visible(MainCtl::LblOutOfCalib));
    gTestState = -2;
    modUtils::StatusLamp(false);
    EXPECT_EQ(Sim::TheSimulatedDtModule().LastPortValue() & 4, 0) << "the ready state keeps it off";
}

}  // namespace

namespace {

// What reached the module's backend of the heater's outputs: "drive <volts>" and "port <value>",
// in order.
class HeaterWritesRecorded final : public DtBackend {
  public:
    HeaterWritesRecorded() : module_(DtBackendInUse()) { SetDtBackend(this); }
    ~HeaterWritesRecorded() override { SetDtBackend(module_); }
    QStringList writes;
    HeldTicks::WatchsFirstWrite* watchsFirstWrite = nullptr;  // held there, when given

    QStringList BoardNames() override { return module_->BoardNames(); }
    double SampleVolts(int channel) override { return module_->SampleVolts(channel); }
    void SetAnalogOut(int channel, double volts) override {
        if (watchsFirstWrite) watchsFirstWrite->AtWrite();
        if (channel == 0) writes << QStringLiteral("drive %1").arg(volts);
        module_->SetAnalogOut(channel, volts);
    }
    void WriteDigitalPort(unsigned value) override {
        if (watchsFirstWrite) watchsFirstWrite->AtWrite();
        writes << QStringLiteral("port %1").arg(value);
        module_->WriteDigitalPort(value);
    }
    unsigned ReadDigitalPort() override { return module_->ReadDigitalPort(); }
    int TakeErrorEvent() override { return module_->TakeErrorEvent(); }

  private:
    DtBackend* module_;
};

// A write the module took that keeps the heater off: the drive at 0 V (read as volts: a drive
// below a volt is a drive), the port with the relays (bits 0 and 1) and the heaters line (3)
// off and the complement (4) on.
bool SafeWrite(const QString& write) {
    if (write.startsWith("drive ")) return write.section(' ', 1).toDouble() == 0.0;
    const int port = write.section(' ', 1).toInt();
    return (port & (1 + 2 + 8)) == 0 && (port & 16) != 0;
}

// The heater driven as a test drives it, the status lamp on: the relays in their order, the
// heaters line, 4 V of drive.
void DriveTheHeater() {
    modDasCalls::SetDoutLine(2, true);
    modDasCalls::SetDoutLine(0, true);
    modDasCalls::SetDoutLine(1, true);
    modDasCalls::SetDoutLine(0, false);
    modDasCalls::SetDoutLine(3, true);
    modDasCalls::WriteAnalogLine(0, 4.0f);
    ASSERT_TRUE(modDasCalls::HeaterDriven());
}

}  // namespace

// The normal safe state, a crash's and the heater watch's write one rule: the drive to 0 V, then
// the port with the relays and the heaters line off, the complement on and the lamp as it was.
TEST_F(OlderLines, EverySafeStateWritesTheSameWritesInTheSameOrder) {
    StartModule();
    const auto writesOf = [](const std::function<void()>& safeState) {
        DriveTheHeater();
        HeaterWritesRecorded recorded;
        safeState();
        return recorded.writes;
    };
    const QStringList normal = writesOf(&modDasCalls::HeaterSafeState);
    const QStringList crash = writesOf([] { EXPECT_TRUE(modDasCalls::HeaterSafeStateAtCrash()); });
    const QStringList watch = writesOf([this] {
        clock().Advance(8000);
        EXPECT_TRUE(HeaterWatch::Look());
    });
    EXPECT_EQ(normal, QStringList({"drive 0", "port 20"})) << "lamp (4) and complement (16) only";
    EXPECT_EQ(crash, normal);
    EXPECT_EQ(watch, normal);
}

// Every switch-off of the heater writes the safe state's rule in its order: the drive to 0 V
// first, then the port. A test's end takes the heaters line off (its complement on) and leaves
// the stage to the ready state, then puts the lamp out; the power stage's switch-off takes the
// hold line off first and gives its relay 0.1 s before the safe port (the relays and the heaters
// line off, the complement on, the lamp as it was), then puts the lamp out.
TEST_F(OlderLines, EverySwitchOffWritesTheSafeWritesInTheirOrder) {
    const struct {
        const char* name;
        std::function<void()> off;
        QStringList writes;
        qint64 atLeastMs;  // the relay steps and the stage's settling
    } roads[] = {
        {"a test's end", [] { modUtils::TerminateTest(true); }, {"drive 0", "port 22", "port 18"}, 0},
        {"the power stage's switch-off",
         [] { modUtils::HeaterPowerOnOff(false); },
         {"drive 0", "port 12", "port 20", "port 16"},
         500},
    };
    StartModule();
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        gTestState = 2;
        DriveTheHeater();
        HeaterWritesRecorded recorded;
        const qint64 start = clock().MonotonicMs();
        road.off();
        EXPECT_EQ(recorded.writes, road.writes);
        EXPECT_FALSE(modDasCalls::HeaterDriven());
        EXPECT_GE(clock().MonotonicMs() - start, road.atLeastMs);
    }
}

// While the watch holds the heater, no write of the layer drives it, not even for a moment: the
// one gate of its writes holds them all.
TEST_F(OlderLines, WhileTheWatchHoldsTheHeaterNoWriteDrivesIt) {
    StartModule();
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"a relay", [] { modDasCalls::SetDoutLine(1, true); }},
        {"the heaters line", [] { modDasCalls::SetDoutLine(3, true); }},
        {"the status lamp", [] { modDasCalls::SetDoutLine(2, false); }},
        {"the drive", [] { modDasCalls::WriteAnalogLine(0, 6.0f); }},
        {"a drive below a volt", [] { modDasCalls::WriteAnalogLine(0, 0.4f); }},
        {"the outputs tried again", [] { modDasCalls::RetryRefusingOutputs(); }},
    };
    DriveTheHeater();
    clock().Advance(8000);
    ASSERT_TRUE(HeaterWatch::Look());
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        HeaterWritesRecorded recorded;
        write();
        EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
        EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
        for (const QString& w : recorded.writes) EXPECT_TRUE(SafeWrite(w)) << w.toStdString();
    }
}

// The gate holds from the watch's first write, not only once its writes are done: what a test
// asks while the watch is still making them drives nothing either.
TEST_F(OlderLines, TheGateHoldsFromTheWatchsFirstWrite) {
    StartModule();
    DriveTheHeater();
    clock().Advance(8000);
    HeldTicks::WatchsFirstWrite first;
    HeaterWritesRecorded recorded;
    recorded.watchsFirstWrite = &first;
    QStringList asked;
    EXPECT_TRUE(first.LookWhile([&recorded, &asked] {
        const qsizetype before = recorded.writes.size();
        modDasCalls::SetDoutLine(1, true);
        modDasCalls::WriteAnalogLine(0, 0.4f);
        asked = recorded.writes.mid(before);
    }));
    EXPECT_FALSE(asked.isEmpty()) << "the test's writes did not reach the module";
    for (const QString& w : asked) EXPECT_TRUE(SafeWrite(w)) << w.toStdString();
    EXPECT_FALSE(Sim::TheInstrument().Now().stageOn);
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[0], 0.0, 0.001);
}
