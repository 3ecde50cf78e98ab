#pragma once
// The older program's heater steps on the second model line (model 9201), which heats in the
// voltage step too, with the program's calibration installed over `Rig` (the whole-test rig or
// one built on it): a step pressed as the operator presses it.
#include <gtest/gtest.h>

#include <functional>

#include "calibration/calibration_globals.h"
#include "calibration/calibration_steps.h"
#include "core/calibration_services.h"
#include "core/main_window.h"
#include "sim/instrument.h"
#include "tests/older/older_test_rig.h"
#include "tests/support/heater_step_cases.h"

template <class Rig = OlderTestRig>
class OlderHeaterStepRig : public Rig {
  public:
    static bool Heating() {
        return Sim::TheInstrument().Now().stageOn && Sim::TheInstrument().Now().analogOut[0] > 0.1;
    }
    // The operator presses the step's CAL button and cleans the faces.
    void Press(HeaterSteps::Step step) {
        this->prompt_.ExpectForm("frmCalCleanTestFaces", true);
        this->window_.Calibration().SonicClickCalBtn_Click(HeaterSteps::Button(step));
    }
    // The Calibration tab entered and the step pressed, heating (`heating` holds) within 10 s;
    // then 2 s more.
    void HeatIn(HeaterSteps::Step step, const std::function<bool()>& heating = &Heating) {
        this->window_.SetTab(kTabCalibration);
        ASSERT_TRUE(gbCalib);
        this->RunUntil([] { return false; }, 2);
        Press(step);
        ASSERT_TRUE(this->RunUntil(heating, 10)) << "the step drives the heater";
        this->RunUntil([] { return false; }, 2);
    }
    // The press of `step` heats within `seconds`, with nothing said but its prompt, and goes on
    // heating.
    void ExpectThePressHeatsUntoldAndGoesOn(HeaterSteps::Step step, int seconds) {
        const size_t seen = this->prompt_.Seen().size();
        Press(step);
        EXPECT_TRUE(this->RunUntil(&Heating, seconds));
        for (int second = 0; second < 4; ++second) {
            this->RunUntil([] { return false; }, 1);
            EXPECT_TRUE(Heating()) << "second " << second;
        }
        EXPECT_NE(gCalibState, 10);
        EXPECT_TRUE(this->prompt_.AllAnswered());
        EXPECT_EQ(this->prompt_.Seen().size(), seen + 1) << this->prompt_.Seen().back().text.toStdString();
    }

  protected:
    void SetUp() override {
        Rig::SetUp();
        if (this->HasFatalFailure()) return;
        InstallCalibration();
        this->UseSecondModelLine();
    }
    void TearDown() override {
        SetCalibrationServices(nullptr);
        Rig::TearDown();
    }
};
