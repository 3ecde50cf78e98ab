// Every kind of test run to its end on the simulated instrument with each fault its end can
// meet: the heater is safe at every save and window (tests/support/end_of_test_windows.h).
#include "tests/support/end_of_test_windows.h"

#include <gtest/gtest.h>

#include "data/macro_file.h"
#include "data/test_data_services.h"
#include "tests/pdf/pdf_test_support.h"
#include "tests/sequencer/simulated_test_rig.h"

namespace {

using EndOfTest::Kind;

class EndOfTestRoad : public SimulatedTestRig {
  protected:
    void SetUp() override {
        SimulatedTestRig::SetUp();
        SetTestDataServices(&TheDataFileServices());
        InstallFonts(root_.appDir());
        WriteBytes(gsCommonDataPath + "Logosml.jpg", ReadBytes(ResourceFile("Logosml.jpg")));
    }
    void TearDown() override {
        SetTestDataServices(nullptr);
        SimulatedTestRig::TearDown();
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
    void RunUntilDone(const std::function<bool()>& done, int seconds) { TickUntil(done, seconds); }
};

using EndOfTestWindows = EndOfTest::WindowsTest<EndOfTestRoad>;

TEST_P(EndOfTestWindows, FindTheHeaterSafeAtEverySaveAndWindow) {
    CheckTheHeaterIsSafeAtEverySaveAndWindow();
}

INSTANTIATE_TEST_SUITE_P(Faults, EndOfTestWindows, testing::ValuesIn(EndOfTest::Cases(true)),
                         &EndOfTest::CaseName);

}  // namespace
