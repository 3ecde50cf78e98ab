#pragma once
// The Calibration tab on the simulated instrument: the whole-test rig with the
// program's calibration installed and the main window's logic over in-memory
// controls, activated as start-up leaves it, on the Test tab.
#include <QFile>
#include <cmath>
#include <vector>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "instrument/daq/acquisition_timer.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "tests/sequencer/simulated_test_rig.h"
#include "tests/support/heater_step_cases.h"
#include "ui/main_window_logic.h"

class CalibrationRig : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        if (HasFatalFailure()) return;
        InstallCalibration();
        SetMainWindowServices(&w_);
        w_.State().mbFirstActivation = false;
        gTestState = -2;
        SysParams[kSp_SerialNumber] = 4711.0;
        SysParams[kSp_TesterModel] = 9121.0;
        gbAmbientValid = false;
        Tick();
    }
    void TearDown() override {
        SetMainWindowServices(&window_);
        SetCalibrationServices(&calibration_);
        SimulatedTestRig::TearDown();
    }

    // The head of the second model line and one tick taken.
    void UseSecondModelLine() {
        UseSecondModelLineHead();
        Tick();
    }

    CalibrationTab& Tab() { return w_.Calibration(); }
    void EnterTab() {
        w_.SetTab(kTabCalibration);
        ASSERT_EQ(w_.Tab(), kTabCalibration);
        ASSERT_TRUE(gbCalib);
    }
    // The operator types into a meter entry.
    void Type(int entry, const QString& text) {
        view_.SetText(MeterEntry(entry), text);
        w_.OperatorEvent(MeterEntry(entry), CtlEvent::Change);
    }
    // The meter at the Refcalor reads the instrument's true heater voltage or current.
    static QString TrueVolts() { return QString::number(Sim::TheInstrument().Now().heaterVolts, 'f', 3); }
    static QString TrueAmps() { return QString::number(Sim::TheInstrument().Now().heaterAmps, 'f', 3); }
    static void SenseErrors(double voltsGain, double ampsGain, double voltsOffset = 0,
                            double ampsOffset = 0) {
        Sim::TheInstrument().SetHeaterSenseErrors({voltsGain, voltsOffset, ampsGain, ampsOffset});
    }
    static bool Acquiring() { return TheAcquisitionTimer().Enabled(); }
    // A scale factor as the parameter file holds it (the number before its label).
    static double SysFileScale(int index) {
        return Vb::Val(
            Profile::GetString(modFileUtils::SysFilePath(), "ScaleData", "Scale" + QString::number(index)));
    }
    static int LineStarting(const QStringList& lines, const QString& start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start)) return i;
        return -1;
    }
    static QStringList RecordLines() {
        QStringList lines;
        if (!gCalFilePath.isEmpty()) TextFile::ReadLines(gCalFilePath, lines);
        return lines;
    }

    // A whole current calibration from the first press: each level read at the meter
    // and entered. Stops early when the step ends.
    void RunCurrentCalibration() {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(1);
        Tick();  // prompt, checks, heater on
        for (int level = 1; level <= 5 && gCalibState != 10; ++level) {
            Tick();  // the level is set
            Tick();  // and read
            Type(1, TrueAmps());
            Tab().SonicClickCalBtn_Click(1);
            Tick();  // checked and adjusted or recorded
        }
    }

    HeadlessControls view_;
    MainWindowLogic w_{view_};
};

// A heater step's tests: the step pressed as the operator does, on the model line asked for,
// with the heater as each message found it and whether it heated after the first.
class HeaterStepRig : public CalibrationRig {
  protected:
    void SetUpOn(bool secondModel) {
        CalibrationRig::SetUp();
        if (HasFatalFailure()) return;
        if (secondModel) UseSecondModelLine();
        boards_.clock.AddListener([this](qint64) {
            if (!told_.empty())
                heatedSinceTold_ = heatedSinceTold_ || StageOn() || std::fabs(HeaterDrive()) > 0.001;
        });
        prompt_.onPrompt = [this](const SeenPrompt& p) {
            if (p.kind == ExpectedPrompt::Message) told_.push_back({StageOn(), HeaterDrive(), gCalibState});
        };
    }
    void TearDown() override {
        told_.clear();
        CalibrationRig::TearDown();
    }
    void Press(HeaterSteps::Step step) {
        prompt_.ExpectForm("frmCalCleanTestFaces", true);
        Tab().SonicClickCalBtn_Click(HeaterSteps::Button(step));
    }

    struct AtMessage {
        bool stageOn;
        double drive;
        short calibState;
    };
    std::vector<AtMessage> told_;
    bool heatedSinceTold_ = false;
};
