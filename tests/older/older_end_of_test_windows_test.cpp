// Every kind of test run to its end in the older program, on the simulated model 9100, with
// each fault its end can meet: the heater is safe at every save and window
// (tests/support/end_of_test_windows.h). The older program has no surface test.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "tests/older/older_test_rig.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/support/end_of_test_windows.h"

namespace {

using EndOfTest::Kind;

class OlderEndOfTestRoad : public OlderTestRig {
  protected:
    void SetUp() override {
        OlderTestRig::SetUp();
        InstallFonts(root_.appDir());
        // A sample temperature the stock instrument reaches: a finished test leaves its macro.
        SysParams[kSp_SampleTemp] = 40.0;
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }

  public:
    void ChoosePressure(int psi) { window_.SetText(MainCtl::ContactPress, QString::number(psi)); }
    // The kind chosen on the main window as the operator chooses it.
    void UseKind(Kind kind) {
        switch (kind) {
            case Kind::Repeating:
                window_.SetListIndex(MainCtl::ComboTestType, 2);
                break;
            case Kind::Continuous:
                window_.SetListIndex(MainCtl::ComboTestType, 1);
                break;
            case Kind::PressureBatch:
            case Kind::TemperatureBatch:
                window_.SetValue(MainCtl::BatchCheck, 1);
                break;
            case Kind::Baseline:
                window_.SetValue(MainCtl::BaseLineCheckBox, 1);
                ChooseDataFile("Base1");
                break;
            case Kind::Macro:
                // The test that leaves the macro, then the macro chosen for the next start.
                PressStart();
                ASSERT_TRUE(RunUntil([] { return gTestState == 5; }));
                ASSERT_TRUE(RunUntil([] { return gTestState == -2; }));
                ASSERT_TRUE(prompt_.AllAnswered());
                gbMacroSelect = true;
                break;
            default:
                break;
        }
        PressStart();
    }
    // The module's digital port, which holds the heater power stage's lines, refuses every write
    // from now on.
    static void RefuseTheSwitchOn() { Dt::TheFaults().digitalOut = {Dt::kErrNotConfigured, -1}; }
    static inline const QString kRefusingOutput = QStringLiteral("the digital output port");
    static constexpr int kBaselinePoints = 6;  // from 300 W
    // The heater drive (analog output 0) refuses every write from now on: the program cannot
    // run past it.
    static void RefuseTheDrive() { Dt::TheFaults().analogOut = {Dt::kErrNotConfigured, -1, 0}; }
    static inline const QString kDriveRefused = QStringLiteral("Error in WriteAnalogLine: ");
    static constexpr bool kDriveRefusalEndsTheProgram = true;

  protected:
    void TearDown() override {
        Dt::TheFaults() = Dt::Faults();
        OlderTestRig::TearDown();
    }
};

using OlderEndOfTestWindows = EndOfTest::WindowsTest<OlderEndOfTestRoad>;

TEST_P(OlderEndOfTestWindows, FindTheHeaterSafeAtEverySaveAndWindow) {
    CheckTheHeaterIsSafeAtEverySaveAndWindow();
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderEndOfTestWindows, testing::ValuesIn(EndOfTest::Cases(false)),
                         &EndOfTest::CaseName);

// The finished result outlives an end of the program under a window of its finish (the older
// models have no moisture sensor).
using OlderSavedBeforeTold = EndOfTest::SavedBeforeToldTest<OlderEndOfTestRoad>;

TEST_P(OlderSavedBeforeTold, TheResultOutlivesTheEndUnderTheFinishsWindow) {
    CheckTheResultOutlivesTheEndUnderTheFinishsWindow();
}

INSTANTIATE_TEST_SUITE_P(FinishFaults, OlderSavedBeforeTold, testing::ValuesIn(EndOfTest::FinishCases(false)),
                         &EndOfTest::FinishCaseName);

// A batch or baseline whose next step cannot start is told ended as what it is.
using OlderSeriesEnd = EndOfTest::SeriesEndTest<OlderEndOfTestRoad>;

TEST_P(OlderSeriesEnd, TheSwitchOnRefusedIsToldAsTheSeriesEnd) {
    CheckTheSwitchOnRefusedIsToldAsTheSeriesEnd();
}

INSTANTIATE_TEST_SUITE_P(Series, OlderSeriesEnd, testing::ValuesIn(EndOfTest::kSeriesCases),
                         &EndOfTest::SeriesCaseName);

// A failure that ends what a batch's step change holds back is read before the program ends.
using OlderResumeEnds = EndOfTest::ResumeEndsTest<OlderEndOfTestRoad>;

TEST_P(OlderResumeEnds, ItsMessageShowsBeforeTheEnd) { CheckItsMessageShowsBeforeTheEnd(); }

INSTANTIATE_TEST_SUITE_P(Resume, OlderResumeEnds, testing::ValuesIn(EndOfTest::kResumeCases),
                         &EndOfTest::ResumeCaseName);

// A failure that ends the program in a heated tick: the heater safe under the windows the tick
// kept, and the end keeps the failure whatever request comes meanwhile.
using OlderFatalEnd = EndOfTest::FatalEndTest<OlderEndOfTestRoad>;

TEST_P(OlderFatalEnd, TheHeaterIsSafeUnderItsWindowsAndTheEndKeepsTheFailure) {
    CheckTheHeaterIsSafeUnderItsWindowsAndTheEndKeepsTheFailure();
}

INSTANTIATE_TEST_SUITE_P(InAHeatedTick, OlderFatalEnd, testing::ValuesIn(EndOfTest::kFatalEndCases),
                         &EndOfTest::FatalEndCaseName);

}  // namespace
