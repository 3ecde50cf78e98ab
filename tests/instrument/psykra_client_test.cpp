// Loading the sensor library as the programs do; each case in a new process, since a
// program loads it once.
#include "instrument/ambient/psykra_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/sensorlib/in_fresh_process.h"
#include "tests/support/test_env.h"

// The first two calls fail on a missing file, yet a later call with a good path loads and clears
// LoadError, so a failed load is not kept: each call tries the library again. While nothing is
// loaded, GetTemp gives 0.0 rather than a stale reading.
TEST(PsykraClient, MissingLibraryIsAClearFailureAndIsTriedAgainLater) {
    TempDataRoot root;
    InFreshProcess([] {
        // The third argument 1 makes setenv replace any value the fresh process inherited, so each
        // case sets its own library path.
        setenv("PSYKRA_LIBRARY", "/nonexistent/libPsykra.so", 1);
        setenv("PSYKRA_SIMULATE", "1", 1);
        EXPECT_EQ(PsykraClient::SetTempUnit(1.0), PsykraClient::kNotLoaded);
        EXPECT_EQ(PsykraClient::Read(), PsykraClient::kNotLoaded);
        EXPECT_EQ(PsykraClient::GetTemp(), 0.0);
        EXPECT_TRUE(PsykraClient::LoadError().contains("could not be loaded"))
            << PsykraClient::LoadError().toStdString();
        EXPECT_TRUE(PsykraClient::LoadError().contains("/nonexistent/libPsykra.so"));

        // BUILD_BIN_DIR is joined to the literal at compile time, so this points at the library
        // the build placed in its bin folder.
        setenv("PSYKRA_LIBRARY", BUILD_BIN_DIR "/libPsykra.so", 1);
        EXPECT_EQ(PsykraClient::Read(), 0);
        EXPECT_TRUE(PsykraClient::LoadError().isEmpty());
    });
}

TEST(PsykraClient, ALibraryWithoutTheFunctionsIsRefused) {
    TempDataRoot root;
    InFreshProcess([] {
        // libm.so.6 loads as a shared object but lacks the sensor functions, so the refusal comes
        // after the load and its message names SetTempUnit.
        setenv("PSYKRA_LIBRARY", "libm.so.6", 1);
        EXPECT_EQ(PsykraClient::Read(), PsykraClient::kNotLoaded);
        EXPECT_TRUE(PsykraClient::LoadError().contains("has no function SetTempUnit"))
            << PsykraClient::LoadError().toStdString();
    });
}

// Without $PSYKRA_LIBRARY the library is found in the build's bin folder beside the program.
TEST(PsykraClient, ReadsTheSimulatedSensorThroughTheLibraryBesideTheProgram) {
    TempDataRoot root;
    InFreshProcess([] {
        unsetenv("PSYKRA_LIBRARY");
        setenv("PSYKRA_SIMULATE", "1", 1);
        setenv("PSYKRA_SIM_TEMP_WORD", "6611", 1);  // answers 19 D3 and 05 CE
        setenv("PSYKRA_SIM_RH_WORD", "1486", 1);
        EXPECT_EQ(PsykraClient::SetTempUnit(1.0), 0);
        // ASSERT rather than EXPECT stops the case here, since the getters below would only read
        // 0.0 from a library that did not load.
        ASSERT_EQ(PsykraClient::Read(), 0) << PsykraClient::LoadError().toStdString();
        // The expected values are compared to within 1e-4, so the last digit shown may differ by
        // rounding.
        EXPECT_NEAR(PsykraClient::GetTemp(), 24.9989, 1e-4);
        EXPECT_NEAR(PsykraClient::GetRH(), 49.9999, 1e-4);
        EXPECT_NEAR(PsykraClient::GetDewPt(), 13.8403, 1e-4);
    });
}
