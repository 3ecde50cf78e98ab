// Every kind of test run to its end on the simulated instrument with each fault its end can
// meet: the heater is safe at every save and window (tests/support/end_of_test_windows.h).
#include "tests/support/end_of_test_windows.h"

#include <gtest/gtest.h>

#include "data/macro_file.h"
#include "instrument/daq/mcc/cbw_faults.h"
#include "tests/data/data_file_rig.h"
#include "tests/pdf/pdf_test_support.h"

namespace {

using EndOfTest::Kind;

class EndOfTestRoad : public DataFileRig {
  protected:
    void SetUp() override {
        DataFileRig::SetUp();
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }

  public:
    void ChoosePressure(int psi) { window_.SetText(MainCtl::ContactPress, QString::number(psi)); }
    void UseKind(Kind kind) {
        switch (kind) {
            case Kind::Surface:
                gbSurfaceTest = true;
                SysParams[kSp_ThicknessData] = 1.0;
                break;
            case Kind::Repeating:
                gLoopCount = 1;
                gNextLoopTime = 0;
                break;
            case Kind::Continuous:
                gContCount = 1;
                break;
            case Kind::PressureBatch:
                gbPressBatch = true;
                break;
            case Kind::TemperatureBatch:
                gbTempBatch = true;
                break;
            case Kind::Baseline:
                gbBaseLineTest = true;
                window_.SetText(MainCtl::DataFileCombo, "Base1");
                break;
            case Kind::Macro:
                // The test that leaves the macro, then the macro chosen as Start chooses it.
                PressStart();
                TickUntil([] { return gTestState == 5; });
                TickUntil([] { return gTestState == -2; });
                ASSERT_TRUE(prompt_.AllAnswered());
                gbMacroTest = true;
                ASSERT_TRUE(modFileUtils::ReadWriteMacroFile(true, false));
                break;
            default:
                break;
        }
        PressStart();
    }
    // The heater power stage's switch-on line refuses every write from now on.
    static void RefuseTheSwitchOn() { CbwFaults::FailNext(CbwCall::DBitOut, DEVNOTRESPONDING, -1, -1, 0, 3); }
    static inline const QString kRefusingOutput = QStringLiteral("digital line 3 (heater power stage A)");
    static constexpr int kBaselinePoints = 6;  // from 300 W
    // The heater drive (analog output 0) refuses every write from now on: the batch ends.
    static void RefuseTheDrive() { CbwFaults::FailNext(CbwCall::AOut, DEVNOTRESPONDING, -1, -1, 0, 0); }
    static inline const QString kDriveRefused = QStringLiteral("Error in WriteAnalogLine:");
    static constexpr bool kDriveRefusalEndsTheProgram = false;

  private:
    ScopedCbwFaults faults_;
};

using EndOfTestWindows = EndOfTest::WindowsTest<EndOfTestRoad>;

TEST_P(EndOfTestWindows, FindTheHeaterSafeAtEverySaveAndWindow) {
    CheckTheHeaterIsSafeAtEverySaveAndWindow();
}

INSTANTIATE_TEST_SUITE_P(Faults, EndOfTestWindows, testing::ValuesIn(EndOfTest::Cases(true)),
                         &EndOfTest::CaseName);

// The finished result outlives an end of the program under a window of its finish.
using SavedBeforeTold = EndOfTest::SavedBeforeToldTest<EndOfTestRoad>;

TEST_P(SavedBeforeTold, TheResultOutlivesTheEndUnderTheFinishsWindow) {
    CheckTheResultOutlivesTheEndUnderTheFinishsWindow();
}

INSTANTIATE_TEST_SUITE_P(FinishFaults, SavedBeforeTold, testing::ValuesIn(EndOfTest::FinishCases(true)),
                         &EndOfTest::FinishCaseName);

// A batch or baseline whose next step cannot start is told ended as what it is.
using SeriesEnd = EndOfTest::SeriesEndTest<EndOfTestRoad>;

TEST_P(SeriesEnd, TheSwitchOnRefusedIsToldAsTheSeriesEnd) { CheckTheSwitchOnRefusedIsToldAsTheSeriesEnd(); }

INSTANTIATE_TEST_SUITE_P(Series, SeriesEnd, testing::ValuesIn(EndOfTest::kSeriesCases),
                         &EndOfTest::SeriesCaseName);

// A failure that ends what a batch's step change holds back is read before its end.
using ResumeEnds = EndOfTest::ResumeEndsTest<EndOfTestRoad>;

TEST_P(ResumeEnds, ItsMessageShowsBeforeTheEnd) { CheckItsMessageShowsBeforeTheEnd(); }

INSTANTIATE_TEST_SUITE_P(Resume, ResumeEnds, testing::ValuesIn(EndOfTest::kResumeCases),
                         &EndOfTest::ResumeCaseName);

// A failure that ends the program in a heated tick: the heater safe under the windows the tick
// kept, and the end keeps the failure whatever request comes meanwhile.
using FatalEnd = EndOfTest::FatalEndTest<EndOfTestRoad>;

TEST_P(FatalEnd, TheHeaterIsSafeUnderItsWindowsAndTheEndKeepsTheFailure) {
    CheckTheHeaterIsSafeUnderItsWindowsAndTheEndKeepsTheFailure();
}

INSTANTIATE_TEST_SUITE_P(InAHeatedTick, FatalEnd, testing::ValuesIn(EndOfTest::kFatalEndCases),
                         &EndOfTest::FatalEndCaseName);

}  // namespace
