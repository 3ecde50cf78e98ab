// Every kind of test run to its end on the simulated instrument with each fault its end can
// meet: the heater is safe at every save and window (tests/support/end_of_test_windows.h).
#include "tests/support/end_of_test_windows.h"

#include <gtest/gtest.h>

#include "data/macro_file.h"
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
};

using EndOfTestWindows = EndOfTest::WindowsTest<EndOfTestRoad>;

TEST_P(EndOfTestWindows, FindTheHeaterSafeAtEverySaveAndWindow) {
    CheckTheHeaterIsSafeAtEverySaveAndWindow();
}

INSTANTIATE_TEST_SUITE_P(Faults, EndOfTestWindows, testing::ValuesIn(EndOfTest::Cases(true)),
                         &EndOfTest::CaseName);

}  // namespace
