// The pressure-regulator calibration on the simulated regulator: the operator enters
// what an external gauge shows (the regulator's true pressure).
#include "calibration/regulator_calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "instrument/daq/mcc/cbw_faults.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/end_signals.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "platform/vb_format.h"
#include "sequencer/start_gate.h"
#include "sequencer/termination.h"
#include "tests/calibration/calibration_rig.h"
#include "tests/calibration/step_rig.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/forwarding_prompt.h"
#include "tests/support/regulator_report.h"

namespace {

class RegulatorCalibration : public CalibrationStepRig {
  public:
    void SetUp() override {
        CalibrationStepRig::SetUp();
        gTestState = -2;
        modDasCalls::StartADReads();
    }
    // The gauge's reading once the regulator has settled at its command.
    static QString GaugeReading() { return Vb::Format(Sim::TheInstrument().Now().regulatorPsi, "0.0"); }
    // Both passes, each entry read once the feedback has settled at the point's pressure.
    void RunBothPasses(PressRegCalibration& wizard) {
        wizard.Form_Activate();
        for (int entry = 0; entry < 2 * PressRegCalibration::kNumPoints && !wizard.controls().closed;
             ++entry) {
            TickUntil([] { return false; }, 12);
            wizard.cmdBtnNext_Click(GaugeReading());
        }
    }

    // The ways the wizard is ended before its report: its Abort (the close box's too), the ordered
    // end, the system's end request, a fatal end, and a board fault that ends the program.
    enum class Road { Abort, OrderedEnd, EndRequest, FatalEnd, BoardFault };
    void CutShortBy(Road road, PressRegCalibration& wizard) {
        try {
            switch (road) {
                case Road::Abort:
                    wizard.btnAbort_Click();
                    break;
                case Road::OrderedEnd:
                    prompt_.ExpectForm("frmChillerOnOff");  // the chiller under manual control
                    modUtils::TerminateSession();
                    break;
                case Road::EndRequest:
                    std::signal(SIGTERM, SIG_DFL);
                    modUtils::EndSessionOnSignals();
                    ASSERT_EQ(raise(SIGTERM), 0);
                    EndSignals::HandlePending();
                    break;
                case Road::FatalEnd:
                    prompt_.ExpectMsgBox("Error in GateControl");
                    EndProgramWithMessage(QStringLiteral("Error in GateControl"));
                case Road::BoardFault: {
                    // The board stops answering: the next tick's scan cannot start.
                    const ScopedCbwFaults faults;
                    CbwFaults::FailNext(CbwCall::AInScan, DEVNOTRESPONDING, -1);
                    prompt_.ExpectMsgBox("Error in SetupSeqReads, cbAinScan:USB device is not responding.");
                    TickUntil([] { return false; }, 3);
                    break;
                }
            }
        } catch (const ProgramEnded&) {
        }
    }
};

TEST_F(RegulatorCalibration, CorrectsTheRegulatorsSlopeErrorAndWritesItsReport) {
    SetErrors([](Sim::SensorErrors& e) { e.regulatorSlopePercent = 5; });
    PressRegCalibration wizard;
    RunBothPasses(wizard);

    ASSERT_TRUE(wizard.controls().closed);
    EXPECT_EQ(gPressRegCalState, 0);
    EXPECT_NEAR(SysParamNum(kSp_PcomSlope), 1 / 1.05, 0.003);
    EXPECT_NEAR(SysParamNum(kSp_PfbakSlope), 1, 0.003);
    for (int p = 1; p <= PressRegCalibration::kNumPoints; ++p) {
        SCOPED_TRACE(p);
        const auto& row = wizard.data()[size_t(p)];
        EXPECT_NEAR(row[6], 0.05f * row[1], 0.15f);  // before: 5 % too much
        EXPECT_NEAR(row[4], 0, 0.15f);               // after: on the command
        EXPECT_NEAR(row[5], 0, 0.15f);
    }
    EXPECT_FLOAT_EQ(gPressCmd, 3);  // left at the regulator's minimum

    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(PressRegCalibration::ReportPath(), lines));
    EXPECT_EQ(lines, PressRegCalibration::ReportLines(wizard.data()));
    ASSERT_EQ(lines.size(), 43);
    EXPECT_EQ(lines[1], "      **  Pressure Regulator Calibration  **");
    EXPECT_EQ(lines[9], "   10.0" + Vb::Format(wizard.data()[1][2], "0.0").rightJustified(10) +
                            Vb::Format(wizard.data()[1][3], "0.0").rightJustified(10));
    EXPECT_TRUE(lines[42].startsWith("Instrument Serial Number: "));
}

TEST_F(RegulatorCalibration, ALargeRemainingDeviationIsReported) {
    PressRegCalibration wizard;
    wizard.Form_Activate();
    for (int entry = 0; entry < 2 * PressRegCalibration::kNumPoints; ++entry) {
        TickUntil([] { return false; }, 3);
        // Right in the first pass, 2 psi high in the second.
        const float command = wizard.controls().commandText.toFloat();
        if (entry == 2 * PressRegCalibration::kNumPoints - 1)
            prompt_.ExpectMsgBox(
                "Maximum command deviation of 2.0 psi suggests possible regulator malfunction", Vb::vbOK,
                Vb::vbExclamation, "Pressure Regulator Calibration Warning");
        wizard.cmdBtnNext_Click(Vb::Format(entry < 6 ? command : command + 2, "0.0"));
    }
    EXPECT_TRUE(wizard.controls().closed);
    EXPECT_TRUE(prompt_.AllAnswered());
}

TEST_F(RegulatorCalibration, AnEntryMoreThanFourPsiFromTheCommandIsRefused) {
    struct Case {
        const char* entry;
        bool taken;
    };
    for (const Case& c :
         {Case{"14", true}, Case{"14.1", false}, Case{"6", true}, Case{"5.9", false}, Case{"abc", false}}) {
        SCOPED_TRACE(c.entry);
        PressRegCalibration wizard;
        wizard.Form_Activate();
        if (!c.taken)
            prompt_.ExpectMsgBox("Entered pressure value is out-of-range", Vb::vbOK, Vb::vbExclamation,
                                 "Pressure Measurement Error");
        wizard.cmdBtnNext_Click(c.entry);
        EXPECT_EQ(wizard.controls().commandText, c.taken ? "20" : "10");
        wizard.btnAbort_Click();
        EXPECT_EQ(gPressRegCalState, 0);
    }
}

TEST_F(RegulatorCalibration, OnlyTheFirstActivationStartsTheFirstPass) {
    PressRegCalibration wizard;
    wizard.Form_Activate();
    wizard.cmdBtnNext_Click("10");
    wizard.Form_Activate();  // back from the main window
    EXPECT_EQ(wizard.controls().commandText, "20");
    EXPECT_EQ(wizard.data()[1][3], 10);
}

// From its first activation to its end, whatever ends it, the wizard owns the instrument:
// nothing else starts meanwhile.
TEST_F(RegulatorCalibration, OwnsTheInstrumentUntilItsEndWhateverEndsIt) {
    struct Road {
        const char* name;
        std::function<void(std::unique_ptr<PressRegCalibration>&)> end;
    };
    const Road roads[] = {
        {"Abort", [](auto& wizard) { wizard->btnAbort_Click(); }},
        {"BothPasses",
         [this](auto& wizard) {
             for (int entry = 0; entry < 2 * PressRegCalibration::kNumPoints; ++entry) {
                 TickUntil([] { return false; }, 12);
                 wizard->cmdBtnNext_Click(GaugeReading());
             }
         }},
        {"TheWindowGoneWithTheProgram", [](auto& wizard) { wizard.reset(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        auto wizard = std::make_unique<PressRegCalibration>();
        wizard->Form_Activate();
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), "Press Regulator Calibration");
        EXPECT_FALSE(modUtils::StartRefusal(modUtils::Starting::Test, modUtils::AskedBy::Program).isEmpty());
        road.end(wizard);
        EXPECT_TRUE(!wizard || wizard->controls().closed);
        EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
        EXPECT_TRUE(modUtils::StartRefusal(modUtils::Starting::Test, modUtils::AskedBy::Program).isEmpty());
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

TEST_F(RegulatorCalibration, TheReportFolderIsMadeWhenMissing) {
    ASSERT_FALSE(QDir(QFileInfo(PressRegCalibration::ReportPath()).path()).exists());
    PressRegCalibration wizard;
    RunBothPasses(wizard);
    EXPECT_TRUE(QFileInfo::exists(PressRegCalibration::ReportPath()));
}

// Whatever ends the wizard before its report (Abort, the ordered end, the system's end request,
// a fatal end), the regulator is left at a command with the corrections then in force: those it
// began with in the first pass, its saved fit in the second. The test log says it was cut short,
// and a fit it saved is reported with the points checked so far.
struct WizardEnd {
    const char* name;
    RegulatorCalibration::Road road;
    bool secondPass;
};
void PrintTo(const WizardEnd& c, std::ostream* os) { *os << c.name; }

class RegulatorCalibrationCutShort : public RegulatorCalibration,
                                     public testing::WithParamInterface<WizardEnd> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        RegulatorCalibration::TearDown();
    }
};

TEST_P(RegulatorCalibrationCutShort, LeavesTheRegulatorCalibratedLogsItAndReportsASavedFit) {
    const WizardEnd& c = GetParam();
    SetErrors([](Sim::SensorErrors& e) { e.regulatorSlopePercent = 5; });
    // The factors in force before the calibration: far from a plain pass-through.
    SysParams[kSp_PcomSlope] = 1.1;
    SysParams[kSp_PcomOffset] = 1.5;
    PressRegCalibration wizard;
    wizard.Form_Activate();
    const int entries = (c.secondPass ? PressRegCalibration::kNumPoints : 0) + 2;
    for (int entry = 0; entry < entries; ++entry) {
        TickUntil([] { return false; }, 12);
        wizard.cmdBtnNext_Click(GaugeReading());
    }
    ASSERT_EQ(gPressRegCalState, c.secondPass ? 0 : 2);
    const double slope = SysParamNum(kSp_PcomSlope), offset = SysParamNum(kSp_PcomOffset);
    if (c.secondPass) {
        EXPECT_NE(slope, 1.1) << "the fit is in force";
    }

    CutShortBy(c.road, wizard);
    EXPECT_EQ(end_.calls, c.road == Road::Abort ? 0 : 1);
    EXPECT_TRUE(wizard.controls().closed);
    EXPECT_EQ(gPressRegCalState, 0);
    EXPECT_FALSE(PressRegCalibration::Open());
    EXPECT_EQ(SysParamNum(kSp_PcomSlope), slope);
    EXPECT_EQ(SysParamNum(kSp_PcomOffset), offset);
    // The last command the regulator took, through the factors in force.
    const double volts = std::min(5.0, (gPressCmd * slope + offset) * 5 / modUtils::RegulatorFullScale());
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], volts, 0.002) << gPressCmd << " psi";

    const QString log = QString::fromLatin1(TestLogText());
    EXPECT_TRUE(log.contains(c.secondPass ? "Press Regulator Calibration cut short in its second pass"
                                          : "Press Regulator Calibration cut short in its first pass"))
        << log.toStdString();
    QStringList lines;
    EXPECT_EQ(TextFile::ReadLines(PressRegCalibration::ReportPath(), lines), c.secondPass);
    if (c.secondPass) {
        ASSERT_EQ(lines.size(), RegulatorReport::kCutShortReportLines);
        EXPECT_EQ(lines.mid(RegulatorReport::kAfterCalibrationLine, 12),
                  RegulatorReport::CutShortEnd(wizard.data(), 2));
    }
    EXPECT_TRUE(prompt_.AllAnswered());
}

using Road = RegulatorCalibration::Road;
INSTANTIATE_TEST_SUITE_P(Ends, RegulatorCalibrationCutShort,
                         testing::Values(WizardEnd{"AbortInTheFirstPass", Road::Abort, false},
                                         WizardEnd{"AbortInTheSecondPass", Road::Abort, true},
                                         WizardEnd{"OrderedEndInTheFirstPass", Road::OrderedEnd, false},
                                         WizardEnd{"OrderedEndInTheSecondPass", Road::OrderedEnd, true},
                                         WizardEnd{"EndRequestInTheFirstPass", Road::EndRequest, false},
                                         WizardEnd{"EndRequestInTheSecondPass", Road::EndRequest, true},
                                         WizardEnd{"FatalEndInTheFirstPass", Road::FatalEnd, false},
                                         WizardEnd{"FatalEndInTheSecondPass", Road::FatalEnd, true}),
                         [](const testing::TestParamInfo<WizardEnd>& info) {
                             return std::string(info.param.name);
                         });

// Cut short in its second pass after 0, 2 or 5 points, whatever road ends it, the report lists the
// points checked with their deviations and each other point as not checked (never as 0.0, which a
// perfect check reads), and says where it was cut short; before it, all six points as measured.
class RegulatorCalibrationCutShortInTheSecondPass
    : public RegulatorCalibration,
      public testing::WithParamInterface<std::tuple<RegulatorCalibration::Road, int>> {
  protected:
    void TearDown() override {
        EndSignals::StopWatching();
        RegulatorCalibration::TearDown();
    }
};

TEST_P(RegulatorCalibrationCutShortInTheSecondPass, TheReportSaysWhichPointsWereChecked) {
    const auto [road, checked] = GetParam();
    SetErrors([](Sim::SensorErrors& e) { e.regulatorSlopePercent = 5; });
    PressRegCalibration wizard;
    wizard.Form_Activate();
    for (int entry = 0; entry < PressRegCalibration::kNumPoints + checked; ++entry) {
        TickUntil([] { return false; }, 12);
        wizard.cmdBtnNext_Click(GaugeReading());
    }
    ASSERT_EQ(gPressRegCalState, 0) << "the second pass";
    CutShortBy(road, wizard);
    EXPECT_EQ(end_.calls, road == Road::Abort ? 0 : 1);
    EXPECT_TRUE(wizard.controls().closed);
    EXPECT_TRUE(prompt_.AllAnswered());

    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(PressRegCalibration::ReportPath(), lines));
    ASSERT_EQ(lines.size(), RegulatorReport::kCutShortReportLines) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[17], "Deviations Before Calibration (psi):");
    for (int p = 1; p <= PressRegCalibration::kNumPoints; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(lines[20 + p], Vb::Format(10.0f * float(p), "0.0").rightJustified(7) +
                                     Vb::Format(wizard.data()[size_t(p)][6], "0.0").rightJustified(10) +
                                     Vb::Format(wizard.data()[size_t(p)][7], "0.0").rightJustified(10));
        EXPECT_NEAR(wizard.data()[size_t(p)][6], 0.5f * float(p), 0.15f) << "5 % too much";
    }
    EXPECT_EQ(lines.mid(RegulatorReport::kAfterCalibrationLine, 12).join('\n').toStdString(),
              RegulatorReport::CutShortEnd(wizard.data(), checked).join('\n').toStdString());
    EXPECT_TRUE(lines[43].startsWith("Orvalis Software: "));
    EXPECT_TRUE(lines[44].startsWith("Instrument Serial Number: "));
}

std::string SecondPassEndName(const testing::TestParamInfo<std::tuple<Road, int>>& info) {
    const char* roads[] = {"Abort", "OrderedEnd", "EndRequest", "FatalEnd", "BoardFault"};
    return std::string(roads[int(std::get<0>(info.param))]) + "After" +
           std::to_string(std::get<1>(info.param)) + "Points";
}
INSTANTIATE_TEST_SUITE_P(Ends, RegulatorCalibrationCutShortInTheSecondPass,
                         testing::Combine(testing::Values(Road::Abort, Road::EndRequest, Road::BoardFault),
                                          testing::Values(0, 2, 5)),
                         SecondPassEndName);
// The ordered end cutting the calibration short in its second pass commands the regulator back
// before anything of the report is shown: neither a remaining deviation it would warn of (two points
// checked 2 psi high) nor a report that cannot be written (a folder in its place) is shown over a
// regulator left at the point's pressure.
class RegulatorCalibrationOrderedEnd : public RegulatorCalibration,
                                       public testing::WithParamInterface<bool> {};

// Each message shown, with the regulator's command as it stood then.
class ShownOverTheRegulator : public ForwardingPrompt {
  public:
    using ForwardingPrompt::ForwardingPrompt;
    int MsgBox(const QString& text, int, const QString&) override {
        shown.push_back({text, Sim::TheInstrument().Now().analogOut[1]});
        return Vb::vbOK;
    }
    std::vector<std::pair<QString, double>> shown;
};

TEST_P(RegulatorCalibrationOrderedEnd, ShowsNothingOfTheReportBeforeTheRegulatorIsBack) {
    const bool unwritable = GetParam();
    if (unwritable) {
        ASSERT_TRUE(QDir().mkpath(PressRegCalibration::ReportPath()));
    }
    PressRegCalibration wizard;
    wizard.Form_Activate();
    for (int entry = 0; entry < PressRegCalibration::kNumPoints + 2; ++entry) {
        TickUntil([] { return false; }, 3);
        const float command = wizard.controls().commandText.toFloat();
        wizard.cmdBtnNext_Click(
            Vb::Format(entry < PressRegCalibration::kNumPoints ? command : command + 2, "0.0"));
    }
    ASSERT_EQ(gPressRegCalState, 0) << "not in the second pass";
    ShownOverTheRegulator messages(prompt_);
    prompt_.ExpectForm("frmChillerOnOff");  // the chiller under manual control
    EXPECT_THROW(modUtils::TerminateSession(), ProgramEnded);
    EXPECT_EQ(end_.calls, 1);
    EXPECT_TRUE(wizard.controls().closed);
    EXPECT_LT(gPressCmd, 5.0f) << "the regulator was not put back to its minimum";
    const double back = Sim::TheInstrument().Now().analogOut[1];
    for (const auto& [text, volts] : messages.shown)
        EXPECT_NEAR(volts, back, 1e-6) << "shown before the regulator was back: " << text.toStdString();
    EXPECT_TRUE(prompt_.AllAnswered());
}

INSTANTIATE_TEST_SUITE_P(Report, RegulatorCalibrationOrderedEnd, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ThatCannotBeWritten"
                                                           : "WithADeviationToWarnOf");
                         });

// Alt+F5 asks for the wizard, which the next tick would show: the end that comes first commands
// the regulator with the corrections in force all the same.
TEST_F(RegulatorCalibration, AnEndBeforeTheAskedForWizardShowsLeavesTheRegulatorCalibrated) {
    SysParams[kSp_PcomSlope] = 1.1;
    SysParams[kSp_PcomOffset] = 1.5;
    ASSERT_TRUE(PressRegCalibration::Request());
    prompt_.ExpectForm("frmChillerOnOff");  // the chiller under manual control
    EXPECT_THROW(modUtils::TerminateSession(), ProgramEnded);
    EXPECT_EQ(gPressRegCalState, 0);
    EXPECT_EQ(modUtils::InstrumentOwnedBy(), QString());
    const double volts = std::min(5.0, (gPressCmd * 1.1 + 1.5) * 5 / modUtils::RegulatorFullScale());
    EXPECT_NEAR(Sim::TheInstrument().Now().analogOut[1], volts, 0.002) << gPressCmd << " psi";
}

// Alt+F5 while the wizard is open is refused, also in its second pass, when the request
// state is back at 0: the pass goes on with the new corrections, and after calibration the
// regulator reads on its command.
class RegulatorWizardOnTheMainWindow : public CalibrationRig {};

TEST_F(RegulatorWizardOnTheMainWindow, AltF5IsRefusedWhileTheWizardIsOpen) {
    Sim::SensorErrors errors = Sim::TheInstrument().config().errors;
    errors.regulatorSlopePercent = 5;
    Sim::TheInstrument().SetErrors(errors);
    // The program shows the open wizard again when the request comes; its activation
    // changes nothing then.
    PressRegCalibration wizard;
    prompt_.AllowModeless("frmPressRegCal");
    prompt_.onPrompt = [&wizard](const SeenPrompt& p) {
        if (p.text == "frmPressRegCal") wizard.Form_Activate();
    };
    wizard.Form_Activate();
    for (int entry = 0; entry < 2 * PressRegCalibration::kNumPoints && !wizard.controls().closed; ++entry) {
        for (int tick = 0; tick < 12; ++tick) Tick();
        if (entry == PressRegCalibration::kNumPoints + 1) {
            ASSERT_EQ(gPressRegCalState, 0) << "the second pass";
            w_.Frame().Form_KeyDown(Qt::Key_F5, Qt::AltModifier);
            EXPECT_EQ(gPressRegCalState, 0);
            Tick();
        }
        wizard.cmdBtnNext_Click(Vb::Format(Sim::TheInstrument().Now().regulatorPsi, "0.0"));
    }
    ASSERT_TRUE(wizard.controls().closed);
    for (int p = 1; p <= PressRegCalibration::kNumPoints; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(wizard.data()[size_t(p)][4], 0, 0.15f);
        EXPECT_NEAR(wizard.data()[size_t(p)][5], 0, 0.15f);
    }
    // Closed, the wizard may be asked for again.
    w_.Frame().Form_KeyDown(Qt::Key_F5, Qt::AltModifier);
    EXPECT_EQ(gPressRegCalState, 1);
}

// A report the full disk cuts short is not saved: the older report stays and the
// operator is told.
TEST_F(RegulatorCalibration, AFullDiskKeepsTheOlderReport) {
    PressRegCalibration first;
    RunBothPasses(first);
    const QString path = PressRegCalibration::ReportPath();
    const QByteArray older = ReadBytes(path);
    ASSERT_FALSE(older.isEmpty());
    const auto files = [&] { return QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden); };
    const QStringList before = files();

    // Again, the disk full as the last entry saves the report.
    gbFullOperation = false;  // the parameter file is no file under test here
    PressRegCalibration again;
    again.Form_Activate();
    for (int entry = 1; entry < 2 * PressRegCalibration::kNumPoints; ++entry) {
        TickUntil([] { return false; }, 12);
        again.cmdBtnNext_Click(GaugeReading());
    }
    TickUntil([] { return false; }, 12);
    prompt_.ExpectMsgBox("Error in frmPressRegCal: \rFile too large");
    const QString logs = gsLogPath;
    gsLogPath.clear();  // nor is the test log
    {
        const FileSizeLimit full(rlim_t(older.size() / 2));
        again.cmdBtnNext_Click(GaugeReading());
    }
    gsLogPath = logs;
    EXPECT_TRUE(again.controls().closed);
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(ReadBytes(path), older);
    EXPECT_EQ(files(), before) << "no temporary file is left";
}

}  // namespace
