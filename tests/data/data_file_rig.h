#pragma once
// A whole test on the simulated instrument whose finishes write the program's own data files,
// baseline files and reports, as the program does.
#include "core/data_services.h"
#include "data/test_data_services.h"
#include "tests/sequencer/simulated_test_rig.h"

class DataFileRig : public SimulatedTestRig {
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
