#pragma once
// The default simulated instrument measured as the worked example is: a baseline of the
// empty head, then samples against it, each checked in the program's own terms. Both
// programs' tests run it on their own rigs.
#include <gtest/gtest.h>

#include <vector>

#include "core/folders.h"
#include "core/system_file.h"
#include "platform/profile.h"
#include "platform/vb_format.h"
#include "sequencer/sequencer_globals.h"
#include "sim/instrument.h"

struct SampleAfterBaseline {
    const char* what;
    Sim::SampleSpec sample;
    bool gauged;  // the thickness gauged, not typed in
    double r, thickness, k;
};

inline std::vector<SampleAfterBaseline> SamplesAfterBaseline() {
    Sim::SampleSpec material;
    material.conductivity = 3.0;
    material.thickness = 0.010;
    return {
        {"the worked example, its thickness typed in", Sim::SampleSpec(), false, 0.200, 0, 0},
        {"0.010 in of 3.0 W/m·K, its thickness gauged", material, true, material.ResistanceAt(0.010), 0.010,
         3.0},
    };
}

// The baseline file of the empty head: every power point measured, the head's own RA; the
// sample is back in afterwards.
inline void ExpectBaselineOfTheEmptyHead(const QString& name) {
    Sim::Instrument& sim = Sim::TheInstrument();
    const QString baselineFile = modFileUtils::BaselineFolder() + "/" + name + "_ZEVOD.txt";
    ASSERT_EQ(Profile::SectionNames(baselineFile).size(), 6) << "every power point measured";
    const double headRA = sim.plantParams().r23Head * SysParamNum(kSp_TestSampleArea);
    EXPECT_NEAR(Vb::Val(modFileUtils::ReadIniValue(baselineFile, "Test #1", "RA")), headRA, 0.0005)
        << "the head's own RA: no sample was in it";
    EXPECT_NEAR(sim.Now().sampleResistance, 0.2, 1e-12) << "the sample is back in";
}

// A finished sample's result and data file: R within 0.5 %; gauged, the thickness within
// the gauge's resolution and the apparent conductivity within 1 %.
inline void ExpectSampleResult(const SampleAfterBaseline& c, const QString& dataFile) {
    const auto value = [&](const char* key) {
        return Vb::Val(modFileUtils::ReadIniValue(dataFile, "Test #1", key));
    };
    EXPECT_NEAR(gFinalR, c.r, 0.005 * c.r);
    EXPECT_NEAR(value("R"), c.r, 0.005 * c.r);
    if (!c.gauged) return;
    EXPECT_NEAR(value("Sample Thickness"), c.thickness, 0.0001) << "within the gauge's resolution";
    EXPECT_NEAR(gThickness, c.thickness, 0.01 * c.thickness);
    EXPECT_NEAR(value("Apparent Thermal Cond."), c.k, 0.01 * c.k);
}
