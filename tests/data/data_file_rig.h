#pragma once
// A whole test on the simulated instrument whose finishes write the program's own data files,
// baseline files and reports, as the program does.
#include "core/data_services.h"
#include "data/test_data_services.h"
#include "tests/sequencer/simulated_test_rig.h"

class DataFileRig : public SimulatedTestRig {
  public:
    // What the baseline cases of both programs ask of a rig (tests/support/baseline_*.h): a
    // baseline named `name` started as the operator starts one, and whether the list offers it.
    void StartABaseline(const QString& name) {
        gbBaseLineTest = true;
        window_.SetText(MainCtl::DataFileCombo, name);
        PressStart();
    }
    bool BaselineListed(const QString& name) const {
        for (int i = 0; i < window_.ListCount(MainCtl::BaseLineCombo); ++i)
            if (window_.ListItem(MainCtl::BaseLineCombo, i) == name) return true;
        return false;
    }

  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        SetTestDataServices(&TheDataFileServices());
    }
    void TearDown() override {
        SetTestDataServices(nullptr);
        SimulatedTestRig::TearDown();
    }
};
