// Any bytes as the selected baseline file at a test start: the reader must not crash, a
// refused file changes nothing in use, and the file is left as it was.
#include "data/baseline_file.h"

#include <cstdint>

#include "core/data_services.h"
#include "data/data_file.h"
#include "fuzz/data_fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DataFuzz;
    const Run run;
    Env& env = TheEnv();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = modFileUtils::BaselineFolder() + "/Fuzz_ZEVOD.txt";
    Put(path, bytes);
    gsDataFileName = "Sample";
    gbBaseLineTest = false;
    gbEnglishUnits = (size % 2) == 0;
    env.view.ListClear(MainCtl::BaseLineCombo);
    env.view.ListAddItem(MainCtl::BaseLineCombo, "None");
    env.view.ListAddItem(MainCtl::BaseLineCombo, "Fuzz");
    env.view.SetListIndex(MainCtl::BaseLineCombo, 1);
    env.view.SetText(MainCtl::BaseLineCombo, "Fuzz");

    gBaselineTable[1][1] = 111;
    gsBaselineChoice = "Older";
    if (!Ran([] { return modFileUtils::ReadBaseLineFile(); })) {
        Require(gBaselineTable[1][1] == 111);
        Require(gsBaselineChoice == "Older");
    } else {
        Require(gsBaselineChoice == "Fuzz");
        Require(gBaselineTable[1][2] > 0);  // the first RA, in the units in use
    }
    Require(Bytes(path) == bytes);
    return 0;
}
