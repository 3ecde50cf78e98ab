// libPsykra.so as the programs use it: loaded with dlopen by file name, called through its C
// functions only, with the simulated sensor chosen by the environment.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/sensorlib/in_fresh_process.h"
#include "tests/support/test_env.h"

namespace {

// Absolute tolerance for readings compared with the tables, whose expected values are written to
// four to six decimals.
constexpr double kTol = 1e-4;

// The library's C interface, resolved by name.
struct PsykraApi {
    // Loads the library from the build folder with every symbol resolved at once (RTLD_NOW), so a
    // broken build fails here rather than at a later call; RTLD_LOCAL keeps its symbols out of the
    // global lookup. On failure ok stays false and each test stops at its ASSERT_TRUE(psykra.ok).
    // The object is built inside the child of InFreshProcess, so each test meets a first load.
    PsykraApi() {
        handle = dlopen(BUILD_BIN_DIR "/libPsykra.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return;
        }
        // The && chain stops at the first missing export. Only that name is reported, and the
        // pointers after it stay null, which the tests never reach because ok is then false.
        ok = Bind(Read, "Read") && Bind(ReadTempOnly, "ReadTempOnly") &&
             Bind(ReadExternalTempOnly, "ReadExternalTempOnly") && Bind(ReadIRprox, "ReadIRprox") &&
             Bind(ReadSwitch, "ReadSwitch") && Bind(ReadSwitch2, "ReadSwitch2") &&
             Bind(ReadSwitch3, "ReadSwitch3") && Bind(ReadUltrasonic, "ReadUltrasonic") &&
             Bind(GetTemp, "GetTemp") && Bind(GetRH, "GetRH") && Bind(GetDewPt, "GetDewPt") &&
             Bind(GetTempOnly, "GetTempOnly") && Bind(GetExternalTempOnly, "GetExternalTempOnly") &&
             Bind(GetIRprox, "GetIRprox") && Bind(GetSwitch, "GetSwitch") && Bind(GetSwitch2, "GetSwitch2") &&
             Bind(GetSwitch3, "GetSwitch3") && Bind(GetUltrasonic, "GetUltrasonic") &&
             Bind(SetTempUnit, "SetTempUnit") && Bind(GetTempUnit, "GetTempUnit") &&
             Bind(SetDevID, "SetDevID") && Bind(GetDevID, "GetDevID") && Bind(Reset, "Reset") &&
             Bind(Version, "Version");
    }
    template <class Fn>
    bool Bind(Fn*& fn, const char* name) {
        // Nothing checks the signature: each member's declared function type below must match the
        // library's C export, or the call through it goes wrong.
        fn = reinterpret_cast<Fn*>(dlsym(handle, name));
        if (fn == nullptr) ADD_FAILURE() << "libPsykra.so does not export " << name;
        return fn != nullptr;
    }
    // Temperature and dew point in Fahrenheit, leaving the unit at Celsius again.
    std::pair<double, double> Fahrenheit() {
        // Unit 2.0 switches the getters to Fahrenheit and 1.0 back to Celsius. No new Read is
        // made, so the same stored reading comes back converted, e.g. 24.9989 °C as 24.9989 × 1.8
        // + 32 = 76.99802 °F. The unit is always left at Celsius, whatever it was before the call.
        SetTempUnit(2.0);
        const std::pair<double, double> f{GetTemp(), GetDewPt()};
        SetTempUnit(1.0);
        return f;
    }

    // Used only for dlsym; ok becomes true once every symbol below is bound.
    void* handle = nullptr;
    bool ok = false;
    // The Read calls return a status: 0 on success, and in these tests 2 when no sensor is found,
    // 3 on a time-out, 4 when a write fails, 5 and 6 for other failed reads. The Get calls return
    // stored values, as GetTemp giving 0.0 before any Read shows.
    int32_t (*Read)() = nullptr;
    int32_t (*ReadTempOnly)() = nullptr;
    int32_t (*ReadExternalTempOnly)() = nullptr;
    int32_t (*ReadIRprox)() = nullptr;
    int32_t (*ReadSwitch)() = nullptr;
    int32_t (*ReadSwitch2)() = nullptr;
    int32_t (*ReadSwitch3)() = nullptr;
    int32_t (*ReadUltrasonic)() = nullptr;
    double (*GetTemp)() = nullptr;
    double (*GetRH)() = nullptr;
    double (*GetDewPt)() = nullptr;
    double (*GetTempOnly)() = nullptr;
    double (*GetExternalTempOnly)() = nullptr;
    double (*GetIRprox)() = nullptr;
    double (*GetSwitch)() = nullptr;
    double (*GetSwitch2)() = nullptr;
    double (*GetSwitch3)() = nullptr;
    double (*GetUltrasonic)() = nullptr;
    int32_t (*SetTempUnit)(double) = nullptr;
    int32_t (*GetTempUnit)() = nullptr;
    uint16_t (*SetDevID)(int32_t) = nullptr;
    uint16_t (*GetDevID)() = nullptr;
    int32_t (*Reset)() = nullptr;
    char (*Version)() = nullptr;
};

// The library reads these variables at each call, not once at load: tests switch the fault between
// calls in one process, e.g. back to none after nodevice to plug the sensor in again. The default
// fault, none, is a sensor that answers.
void Simulate(const char* fault = "none") {
    setenv("PSYKRA_SIMULATE", "1", 1);
    setenv("PSYKRA_SIM_FAULT", fault, 1);
}

// Sets the raw words the simulated sensor answers, as decimal text. Tests that skip this get a
// default reading equal to kExampleTemp and kExampleRH.
void SimWords(uint16_t temperature, uint16_t humidity) {
    setenv("PSYKRA_SIM_TEMP_WORD", std::to_string(temperature).c_str(), 1);
    setenv("PSYKRA_SIM_RH_WORD", std::to_string(humidity).c_str(), 1);
}

// The answers 19 D3 and 05 CE (words 6611 and 1486) with no offsets.
constexpr double kExampleTemp = 24.9989;
// All three are what a Read of the default words gives when the offsets are zero.
constexpr double kExampleRH = 49.999909;
constexpr double kExampleDewPt = 13.840270;

}  // namespace

// Raw answers against the converted readings, in Celsius and Fahrenheit. A failed Read leaves
// what it did not get to as it was: "kept" entries expect the previous row's value.
TEST(PsykraLibrary, ConvertsTheSensorsAnswers) {
    // One Read per row. The rows run in order in one process, so a row whose values are kept
    // relies on the row before it.
    struct Case {
        const char* what;
        uint16_t tempWord;
        uint16_t rhWord;
        int32_t status;
        double tempC;  // stored even when out of range (then without the offset)
        std::optional<double> tempF, rh, dewC, dewF;
    };
    // value_or on a nullopt field leaves the running expected value from an earlier row unchanged.
    const auto kept = std::nullopt;
    // The rows follow tempC = word × 0.01 − 41.1111: word 0 gives −41.1111 and 6611 gives 24.9989,
    // and the valid words run from 112 to 16511. Status 6 marks a word outside that range or a
    // humidity outside 0 to 100 %; in the humidity rows the humidity itself is still stored and
    // only the dew point is kept.
    const Case cases[] = {
        {"worked example 19 D3 / 05 CE", 6611, 1486, 0, 24.9989, 76.99802, 49.999909, 13.840270, 56.912487},
        {"lowest valid temperature word", 112, 1486, 0, -39.9911, -39.98398, 41.623998, -47.997847,
         -54.396125},
        {"highest valid temperature word", 16511, 1486, 0, 123.9989, 255.19802, 62.759029, 109.730529,
         229.514952},
        {"below freezing", 3000, 800, 0, -11.1111, 12.00002, 23.935779, -27.685187, -17.833336},
        {"warm and humid", 8000, 2600, 0, 38.8889, 102.00002, 85.399780, 35.976850, 96.758330},
        {"almost dry air", 6611, 100, 0, 24.9989, 76.99802, 0.021980, -67.006180, -88.611124},
        {"humidity below 0 % keeps the dew point", 6611, 0, 6, 24.9989, 76.99802, -4.000011, kept, kept},
        {"humidity above 100 %", 6611, 3500, 6, 24.9989, 76.99802, 103.449681, kept, kept},
        {"one word below the lowest valid", 111, 1486, 6, -40.0011, kept, kept, kept, kept},
        {"word 0", 0, 1486, 6, -41.1111, kept, kept, kept, kept},
        {"one word above the highest valid", 16512, 1486, 6, 124.0089, kept, kept, kept, kept},
        {"valid again", 5000, 3000, 0, 8.8889, 48.00002, 88.272225, 7.054498, 44.698096},
    };
    // Points the data root at an empty temporary folder, so the child creates the offsets file
    // with its defaults and no offset shifts the readings.
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        // Expected values carried across rows. They start at 0.0, what the getters give before any
        // measurement, and the first row sets them all.
        double tempF = 0, rh = 0, dewC = 0, dewF = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SimWords(c.tempWord, c.rhWord);
            // Each row is read in Celsius; Fahrenheit() switches the unit only around its two
            // getters.
            EXPECT_EQ(psykra.SetTempUnit(1.0), 0);
            EXPECT_EQ(psykra.Read(), c.status);
            tempF = c.tempF.value_or(tempF);
            rh = c.rh.value_or(rh);
            dewC = c.dewC.value_or(dewC);
            dewF = c.dewF.value_or(dewF);
            // tempC is compared on every row, failing ones included, because the table expects the
            // temperature to be stored even when the Read fails.
            EXPECT_NEAR(psykra.GetTemp(), c.tempC, kTol);
            EXPECT_NEAR(psykra.GetRH(), rh, kTol);
            EXPECT_NEAR(psykra.GetDewPt(), dewC, kTol);
            // For the row 'below freezing': −11.1111 × 1.8 + 32 = 12.00002.
            const auto [f, dewPtF] = psykra.Fahrenheit();
            EXPECT_NEAR(f, tempF, kTol);
            EXPECT_NEAR(dewPtF, dewF, kTol);
        }
    });
}

// Before any Read the unit is Celsius (1), every reading is 0.0 and the device ID is 0x0100, the
// version number the simulated sensor has.
TEST(PsykraLibrary, SettingsVersionAndValuesBeforeAnyMeasurement) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        EXPECT_EQ(psykra.Version(), '1');
        EXPECT_EQ(psykra.GetTempUnit(), 1);
        EXPECT_EQ(psykra.GetTemp(), 0.0);
        EXPECT_EQ(psykra.GetDewPt(), 0.0);
        EXPECT_EQ(psykra.GetRH(), 0.0);
        EXPECT_EQ(psykra.GetDevID(), 0x0100);

        EXPECT_EQ(psykra.SetTempUnit(2.0), 0);
        EXPECT_EQ(psykra.GetTempUnit(), 2);
        // Only 1.0 and 2.0 are accepted; any other unit returns status 1.
        EXPECT_EQ(psykra.SetTempUnit(1.5), 1);
        EXPECT_EQ(psykra.GetTempUnit(), 2) << "a bad unit leaves the unit as it was";
        EXPECT_EQ(psykra.SetTempUnit(1.0), 0);
        EXPECT_EQ(psykra.GetTempUnit(), 1);

        // 0x7123'0200 is cut to its low 16 bits, 0x0200, which SetDevID also returns.
        EXPECT_EQ(psykra.SetDevID(0x7123'0200), 0x0200) << "only the low 16 bits are kept";
        EXPECT_EQ(psykra.GetDevID(), 0x0200);
    });
}

// Each sequence starts from a good reading at the defaults (25 °C, 50 %); the room then
// changes to 30 °C, so a failed call that stored anything would show.
TEST(PsykraLibrary, FailuresGiveTheirStatusAndKeepTheLastGoodReading) {
    struct Step {
        const char* fault;
        int32_t status;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // nodevice first fails the write to the open sensor (4), which closes it, so each later Read
    // searches and finds nothing (2); removed first loses the awaited answer (5). A short answer
    // keeps the sensor open and fails with 5 each time, while a time-out (3) closes it and the
    // next Read finds it again.
    const Case cases[] = {
        {"unplugged between two reads", {{"nodevice", 4}, {"nodevice", 2}, {"nodevice", 2}, {"none", 0}}},
        {"unplugged while an answer is awaited, then away",
         {{"removed", 5}, {"removed", 4}, {"removed", 2}, {"none", 0}}},
        {"answer too short: a failed read that keeps the sensor", {{"short", 5}, {"short", 5}, {"none", 0}}},
        {"no answer within the time-out: closed and found again", {{"timeout", 3}, {"none", 0}}},
    };
    // A fresh data root and child process for each case, so every case starts with no sensor open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataRoot root;
        InFreshProcess([&] {
            PsykraApi psykra;
            ASSERT_TRUE(psykra.ok);
            Simulate();
            // The first good Read at the default words stores the example values that each failing
            // step must leave in place.
            ASSERT_EQ(psykra.Read(), 0);
            ASSERT_NEAR(psykra.GetTemp(), kExampleTemp, kTol);
            // The room is at 30 °C from here on, so any value a failing step stored would differ
            // from the example values.
            setenv("PSYKRA_SIM_TEMP", "30", 1);
            for (const Step& step : c.steps) {
                SCOPED_TRACE(step.fault);
                Simulate(step.fault);
                EXPECT_EQ(psykra.Read(), step.status);
                if (step.status != 0) {
                    EXPECT_NEAR(psykra.GetTemp(), kExampleTemp, kTol);
                    EXPECT_NEAR(psykra.GetRH(), kExampleRH, kTol);
                    EXPECT_NEAR(psykra.GetDewPt(), kExampleDewPt, kTol);
                }
            }
            // The last step of every case succeeds and shows the new room; the tolerance allows
            // for the 0.01 °C step of the temperature word.
            EXPECT_NEAR(psykra.GetTemp(), 30.0, 0.01);
            EXPECT_NEAR(psykra.GetRH(), 50.0, 0.05);
        });
    }
}

// With no sensor each Read searches again and returns 2. Nothing is stored, so GetTemp stays 0.0,
// and once the fault is cleared the next Read finds the sensor.
TEST(PsykraLibrary, NoSensorFromTheStart) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate("nodevice");
        EXPECT_EQ(psykra.Read(), 2);
        EXPECT_EQ(psykra.Read(), 2) << "every call searches again";
        EXPECT_EQ(psykra.ReadTempOnly(), 2);
        EXPECT_EQ(psykra.GetTemp(), 0.0);
        Simulate();
        EXPECT_EQ(psykra.Read(), 0) << "plugged in";
    });
}

// Reset uses only the open sensor and never searches: 4 before any Read, and 0 once Read has
// opened it. After an unplug its failed write closes the sensor, so Reset keeps returning 4 until
// a Read opens it again.
TEST(PsykraLibrary, ResetUsesOnlyAnOpenSensor) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        EXPECT_EQ(psykra.Reset(), 4) << "no sensor opened yet, and Reset does not search";
        ASSERT_EQ(psykra.Read(), 0);
        EXPECT_EQ(psykra.Reset(), 0);
        Simulate("nodevice");
        EXPECT_EQ(psykra.Reset(), 4) << "unplugged";
        Simulate();
        EXPECT_EQ(psykra.Reset(), 4) << "the failed write closed the sensor";
        EXPECT_EQ(psykra.Read(), 0);
    });
}

// The device ID counts only at a search: 0x0200 finds nothing, 0x0100 opens the sensor, and
// changing the ID back leaves the open sensor in use. The time-out closes it, so the next search
// looks for 0x0200 and returns 2.
TEST(PsykraLibrary, DeviceIdSelectsTheSensorAtTheNextSearch) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        psykra.SetDevID(0x0200);
        EXPECT_EQ(psykra.Read(), 2) << "the simulated sensor has version number 0100";
        psykra.SetDevID(0x0100);
        ASSERT_EQ(psykra.Read(), 0);
        psykra.SetDevID(0x0200);
        EXPECT_EQ(psykra.Read(), 0) << "the open sensor stays in use";
        Simulate("timeout");
        EXPECT_EQ(psykra.Read(), 3);
        Simulate();
        EXPECT_EQ(psykra.Read(), 2) << "the next search looks for 0200";
    });
}

// With PSYKRA_SIMULATE unset the library searches real devices through hidapi, so this test
// expects a machine with no such sensor attached.
TEST(PsykraLibrary, WithoutSimulationAndWithoutSensorNothingIsFound) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        unsetenv("PSYKRA_SIMULATE");
        EXPECT_EQ(psykra.Read(), 2) << "hidapi found a sensor on this machine";
    });
}

// ReadTempOnly and ReadExternalTempOnly both follow PSYKRA_SIM_TEMP, here 21.5 and −12.5; the
// other simulated measurements return status 0 and value 0.0.
TEST(PsykraLibrary, OtherMeasurementsOfTheSimulatedSensor) {
    TempDataRoot root;
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        setenv("PSYKRA_SIM_TEMP", "21.5", 1);
        EXPECT_EQ(psykra.ReadTempOnly(), 0);
        EXPECT_NEAR(psykra.GetTempOnly(), 21.5, kTol);
        setenv("PSYKRA_SIM_TEMP", "-12.5", 1);
        EXPECT_EQ(psykra.ReadExternalTempOnly(), 0);
        EXPECT_NEAR(psykra.GetExternalTempOnly(), -12.5, kTol);
        EXPECT_EQ(psykra.ReadIRprox(), 0);
        EXPECT_EQ(psykra.GetIRprox(), 0.0);
        // Each pair joins a Read pointer with its Get pointer, so the loop calls every remaining
        // measurement through the bound functions.
        for (auto [read, get] : {std::pair{psykra.ReadSwitch, psykra.GetSwitch},
                                 std::pair{psykra.ReadSwitch2, psykra.GetSwitch2},
                                 std::pair{psykra.ReadSwitch3, psykra.GetSwitch3},
                                 std::pair{psykra.ReadUltrasonic, psykra.GetUltrasonic}}) {
            EXPECT_EQ(read(), 0);
            EXPECT_EQ(get(), 0.0);
        }
        // After the unplug the open sensor's write fails (4) and closes it, so the next call
        // searches and finds nothing (2).
        Simulate("nodevice");
        EXPECT_EQ(psykra.ReadExternalTempOnly(), 4) << "unplugged: the write fails";
        EXPECT_EQ(psykra.ReadIRprox(), 2);
    });
}

// The offsets file below the data root: created when missing, never rewritten, read once.
TEST(PsykraLibrary, OffsetsFileCasesGiveDefaultsOrTheirValues) {
    // The file is written before the child starts, so the child's first Read is the one that loads
    // it.
    struct Case {
        const char* what;
        std::optional<QByteArray> file;  // none: no file
        double tempC, rh, dewC;
    };
    // A decimal comma reads as 1, not 1.5. Humidity and dew point move with the internal offset
    // alone: 1.5 takes the humidity from 49.999909 to 50.193229. The garbled bytes give the
    // defaults.
    const Case cases[] = {
        {"missing", std::nullopt, kExampleTemp, kExampleRH, kExampleDewPt},
        {"empty", QByteArray(""), kExampleTemp, kExampleRH, kExampleDewPt},
        {"garbled", QByteArray("\x01\xff[OFF\0SETS\n=\n==INTERNAL_TEMPERATURE\r\n[", 40), kExampleTemp,
         kExampleRH, kExampleDewPt},
        {"decimal comma", QByteArray("[OFFSETS]\r\nINTERNAL_TEMPERATURE = 1,5\r\n"), kExampleTemp + 1.0,
         50.128789, 14.796910},
        {"internal 1.5", QByteArray("[OFFSETS]\r\nINTERNAL_TEMPERATURE = 1.5\r\n"), 26.4989, 50.193229,
         15.275303},
        {"humidity -2.5", QByteArray("[OFFSETS]\nHUMIDITY=-2.5\n"), kExampleTemp, kExampleRH - 2.5,
         13.052154},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDataRoot root;
        if (c.file) WriteBytes(root.file("Psykra/Psykra_Offsets.ini"), *c.file);
        InFreshProcess([&] {
            PsykraApi psykra;
            ASSERT_TRUE(psykra.ok);
            Simulate();
            SimWords(6611, 1486);
            ASSERT_EQ(psykra.Read(), 0);
            EXPECT_NEAR(psykra.GetTemp(), c.tempC, kTol);
            EXPECT_NEAR(psykra.GetRH(), c.rh, kTol);
            EXPECT_NEAR(psykra.GetDewPt(), c.dewC, kTol);
        });
        // Read after the child has ended: an existing file keeps its bytes, and a missing one has
        // been created equal to the default fixture.
        const QByteArray after = ReadBytes(root.file("Psykra/Psykra_Offsets.ini"));
        if (c.file) {
            EXPECT_EQ(after, *c.file) << "an existing file is never rewritten";
        } else {
            EXPECT_EQ(after, ReadBytes(FIXTURES_DIR "/Psykra_Offsets_default.ini"));
        }
    }
}

// The internal offset moves Fahrenheit by 1.5 × 1.8 = 2.7. The file is then changed to 5 inside
// the same child, yet the next Read still gives 24.9989 + 1.5 = 26.4989, because the offsets are
// read once per process.
TEST(PsykraLibrary, InternalOffsetShiftsFahrenheitAndIsReadOncePerProcess) {
    TempDataRoot root;
    WriteBytes(root.file("Psykra/Psykra_Offsets.ini"), "[OFFSETS]\r\nINTERNAL_TEMPERATURE = 1.5\r\n");
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        SimWords(6611, 1486);
        ASSERT_EQ(psykra.Read(), 0);
        EXPECT_NEAR(psykra.Fahrenheit().first, 76.99802 + 2.7, kTol);

        WriteBytes(root.file("Psykra/Psykra_Offsets.ini"), "[OFFSETS]\r\nINTERNAL_TEMPERATURE = 5\r\n");
        ASSERT_EQ(psykra.Read(), 0);
        EXPECT_NEAR(psykra.GetTemp(), 26.4989, kTol) << "a changed file counts from the next start";
    });
}

// A humidity offset that takes the humidity to 0 or below: there is no dew point, so the
// reading fails instead of handing over an undefined number.
TEST(PsykraLibrary, HumidityOffsetToZeroOrBelowFailsTheRead) {
    // With HUMIDITY = −50, words 5000 and 3000 give 88.27 % − 50 % = 38.27 %, a good Read whose
    // dew point is saved. Word 1486 gives 49.999909 − 50, just below 0, so each later Read returns
    // 6 and the dew point, compared exactly, stays as it was.
    TempDataRoot root;
    WriteBytes(root.file("Psykra/Psykra_Offsets.ini"), "[OFFSETS]\r\nHUMIDITY = -50\r\n");
    InFreshProcess([&] {
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        SimWords(5000, 3000);  // 88.27 % - 50 %
        ASSERT_EQ(psykra.Read(), 0);
        const double dewPt = psykra.GetDewPt();
        // Just below 0 % after the offset, well below it, and below 0 % before the offset.
        for (uint16_t rhWord : {1486, 1400, 0}) {
            SCOPED_TRACE(rhWord);
            SimWords(6611, rhWord);
            EXPECT_EQ(psykra.Read(), 6);
            EXPECT_EQ(psykra.GetDewPt(), dewPt);
        }
    });
}

// ORVALIS_DATA_ROOT is set in the child before the library is loaded, to a path below a plain
// file, so no folder and no offsets file can be made there. The Read still succeeds, with zero
// offsets.
TEST(PsykraLibrary, UnwritableDataRootGivesZeroOffsets) {
    TempDataRoot root;
    WriteBytes(root.file("plain-file"), "x");
    InFreshProcess([&] {
        setenv("ORVALIS_DATA_ROOT", root.file("plain-file/below").toUtf8().constData(), 1);
        PsykraApi psykra;
        ASSERT_TRUE(psykra.ok);
        Simulate();
        SimWords(6611, 1486);
        ASSERT_EQ(psykra.Read(), 0);
        EXPECT_NEAR(psykra.GetTemp(), kExampleTemp, kTol);
    });
}
