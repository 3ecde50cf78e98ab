// A whole test on the simulated instrument through the program's own main window:
// the operator's Start, Stop and close box on its widgets, the file controls greyed
// while the test runs, the display of the simulated readings, the window's look
// when ready, during a test and with a result, and a refused result not shown as one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <cmath>

#include "calibration/calibration_steps.h"
#include "core/settings_file.h"
#include "instrument/daq/acquisition_timer.h"
#include "tests/support/file_controls.h"
#include "tests/support/refused_result.h"
#include "tests/support/shown_prompts.h"
#include "tests/support/window_grab.h"
#include "tests/ui/main_window_rig.h"
#include "ui/termination_dialog.h"

namespace {

class MainWindowRoad : public MainWindowRig {
  protected:
    static QString Picture(const char* name) {
        return QStringLiteral(FIXTURES_DIR "/windows/frmMain-") + QLatin1String(name) +
               QStringLiteral(".png");
    }
    QString Box(int index) const { return main_->Text(TestDataBox(index)); }

    ReferenceLook look_;
};

TEST_F(MainWindowRoad, StartRunsTheTestAndStopAsksBeforeEndingIt) {
    EXPECT_TRUE(MatchesReference(*main_, Picture("Ready")));
    ExpectFileControls(*main_, true);
    ASSERT_TRUE(Button(MainCtl::SonicClickStartBtn)->isEnabled()) << "folder and file are entered";
    EXPECT_FALSE(Button(MainCtl::SonicClickStopTestBtn)->isEnabled());

    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    EXPECT_TRUE(gbStartRequest);
    EXPECT_EQ(gTestState, -2) << "the button only requests; the tick starts";
    Tick();
    EXPECT_FALSE(gbStartRequest);
    EXPECT_NE(gTestState, -2);
    EXPECT_FALSE(Button(MainCtl::SonicClickStartBtn)->isEnabled());
    EXPECT_TRUE(Button(MainCtl::SonicClickStopTestBtn)->isEnabled());
    ExpectFileControls(*main_, false);

    // The display follows the simulated head.
    TickUntil([] { return gTestState == 3; });
    ASSERT_EQ(gTestState, 3);
    for (int i = 0; i < 20; ++i) Tick();
    const double core = Box(2).toDouble();
    EXPECT_NEAR(core, gReadings[1][3], 0.051) << "core temperature, the mean of 10 at stage 3";
    EXPECT_GT(core, 30.0);
    EXPECT_FALSE(Box(5).isEmpty()) << "the heater power";
    EXPECT_EQ(main_->Text(MainCtl::TestStatus0), "Testing");
    EXPECT_TRUE(MatchesReference(*main_, Picture("Running")));

    // Stop asks; No keeps the test running.
    prompt_.ExpectModeless("frmTerminateTest");
    Click(MainCtl::SonicClickStopTestBtn);
    EXPECT_TRUE(gbStopRequest);
    Tick();
    EXPECT_TRUE(prompt_.AllAnswered()) << "the next tick shows the termination dialog";
    TerminationDialog::No();
    Tick();
    EXPECT_FALSE(gbStopRequest) << "the next tick takes the answer";
    EXPECT_EQ(gTestState, 3);

    // The test runs to its result, which stays on the screen in the ready state.
    TickUntil([] { return gTestState == 5; });
    ASSERT_EQ(gTestState, 5);
    Tick();
    Tick();
    EXPECT_EQ(gTestState, -2);
    EXPECT_NEAR(Box(7).toDouble(), 0.225 * 1.327, 0.003) << "RA of the worked example";
    EXPECT_EQ(main_->Text(MainCtl::TestStatus0), "Ready");
    EXPECT_TRUE(Button(MainCtl::SonicClickStartBtn)->isEnabled());
    ExpectFileControls(*main_, true);
    EXPECT_TRUE(MatchesReference(*main_, Picture("Result")));
}

// A sample that keeps thinning under heat and pressure, its resistance falling 3 % a minute from
// the final averaging on: its R never holds still, so the test ends without a result, told why and
// what to do once the heater is safe, and under "Ready" the window shows none of its figures.
TEST_F(MainWindowRoad, ARefusedResultIsToldWithItsReasonAndNotShownAsAResult) {
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    bool safeAtMessage = false;
    RefusedResult::ExpectToldWithTheHeaterSafe(prompt_, safeAtMessage);
    Sim::SampleSpec sample;
    bool started = false;
    TickUntil([&] {
        if (gTestState == 4) {
            sample.resistance *= 1 - 0.03 / 60;
            Sim::TheInstrument().SetSample(sample);
        }
        started = started || gTestState != -2;
        return started && gTestState == -2;
    });
    ASSERT_EQ(gTestState, -2) << "the test did not end";
    Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_TRUE(safeAtMessage) << "the heater was not safe as the message showed";
    const QString text = prompt_.Seen().back().text;
    for (const char* part :
         {"the sample stack had still not settled", "so the error of the result cannot be bounded",
          "Check that the sample lies flat in the head", "A sample that changes under heat and pressure"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_TRUE(data_.results.isEmpty()) << "a result was saved";
    EXPECT_FALSE(TestLogText().contains("Test Finished"));
    EXPECT_EQ(main_->Text(MainCtl::TestStatus0), "Ready");
    for (int box : {6, 7, 8}) EXPECT_EQ(Box(box).toStdString(), "") << "box " << box;
    EXPECT_EQ(main_->Text(MainCtl::txtConvergence).toStdString(), " - ");
}

// The close box asks in exit mode: No changes nothing; Yes ends the running test and
// the session in order, with the heater off and the files written.
TEST_F(MainWindowRoad, TheCloseBoxEndsTheSessionOnlyOnYes) {
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    TickUntil([] { return gTestState == 2; });
    for (int i = 0; i < 30; ++i) Tick();
    ASSERT_TRUE(StageOn());
    ASSERT_GT(HeaterDrive(), 0.1);

    prompt_.ExpectModeless("frmTerminateTest");
    QCloseEvent close;
    QApplication::sendEvent(main_.get(), &close);
    EXPECT_FALSE(close.isAccepted()) << "the window never closes by itself";
    EXPECT_TRUE(gbExitRequest);
    TerminationDialog::No();
    EXPECT_FALSE(gbExitRequest);
    Tick();
    EXPECT_GT(gTestState, 0) << "No changes nothing: the test goes on";
    EXPECT_TRUE(StageOn());

    prompt_.ExpectModeless("frmTerminateTest");
    QCloseEvent again;
    QApplication::sendEvent(main_.get(), &again);
    QFile::remove(modIO::SettingsFilePath());
    EXPECT_THROW(TerminationDialog::Yes(), ProgramEnded);
    EXPECT_FALSE(StageOn());
    EXPECT_NEAR(HeaterDrive(), 0.0, 0.001);
    for (int line : {3, 4}) EXPECT_FALSE(Sim::TheInstrument().AuxLineLevel(line)) << "heater line " << line;
    EXPECT_TRUE(QFile::exists(modIO::SettingsFilePath())) << "the settings file is written";
    EXPECT_TRUE(TestLogText().contains("Orvalis Session Terminated by User"));
}

}  // namespace

namespace {

// A fault that persists after it has ended the test is told once: the ticks that follow,
// in the ready state or in the calibration the tab change enters, tell the operator of
// it no more.
struct PersistentFault {
    const char* name;
    Sim::Faults faults;
    Shown shown;
};

void PrintTo(const PersistentFault& c, std::ostream* os) { *os << c.name; }

Sim::Faults DeadThermocouple() {
    Sim::Faults f;
    f.deadTc = 2;
    return f;
}
Sim::Faults NoSupplyAir() {
    Sim::Faults f;
    f.noAir = true;
    return f;
}

class PersistentFaultRoad : public MainWindowRig, public testing::WithParamInterface<PersistentFault> {
  protected:
    void SetUp() override {
        MainWindowRig::SetUp();
        InstallCalibration();  // the Calibration tab the fault selects runs the program's own
    }
    void TearDown() override {
        SetCalibrationServices(&calibration_);
        MainWindowRig::TearDown();
    }
};

TEST_P(PersistentFaultRoad, IsToldOnce) {
    const PersistentFault& c = GetParam();
    prompt_.ExpectMsgBox("No baseline file is selected!", Vb::vbYes);
    Click(MainCtl::SonicClickStartBtn);
    TickUntil([] { return gTestState == 2; });
    for (int i = 0; i < 10; ++i) Tick();
    ASSERT_TRUE(prompt_.AllAnswered());
    const size_t before = prompt_.Seen().size();
    ExpectShown(prompt_, {c.shown});
    Sim::TheInstrument().SetFaults(c.faults);
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_TRUE(prompt_.AllAnswered());
    EXPECT_EQ(prompt_.Seen().size(), before + 1);
    EXPECT_EQ(gTestState == -2 || gbCalib, true) << "the test has ended";
    EXPECT_FALSE(StageOn());
    EXPECT_TRUE(TheAcquisitionTimer().Enabled()) << "the ticks go on";
    EXPECT_EQ(TestLogText().count(c.shown.kind == ExpectedPrompt::Form ? "Cannot achieve regulated pressure"
                                                                       : "Invalid thermocouple readings"),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PersistentFaultRoad,
    testing::Values(PersistentFault{"DeadThermocouple", DeadThermocouple(),
                                    Message("Invalid thermocouple readings (Ch: 2)", "Thermocouple Error")},
                    PersistentFault{"NoSupplyAir", NoSupplyAir(), Form("frmAirPressError")}),
    [](const testing::TestParamInfo<PersistentFault>& info) { return std::string(info.param.name); });

}  // namespace
