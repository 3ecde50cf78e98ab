// Any bytes as a data folder's macro file: listing the names, reading a section and
// storing a finished test must not crash; a read leaves the file as it was, and a test
// stored into the file reads back as it was stored.
#include "data/macro_file.h"

#include <QStringList>
#include <cstdint>

#include "core/data_services.h"
#include "core/system_file.h"
#include "fuzz/data_fuzz_env.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/errors.h"
#include "sequencer/sequencer_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DataFuzz;
    const Run run;
    Env& env = TheEnv();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    gbEnglishUnits = true;
    const QString path = modFileUtils::GetMacroFileName();
    Put(path, bytes);

    modFileUtils::MakeMacroListing();
    for (qsizetype i = 0; i < gMacroListing.size(); ++i) {
        Require(!gMacroListing[i].isEmpty());
        if (i > 0) Require(gMacroListing[i - 1].toUpper() <= gMacroListing[i].toUpper());
    }
    gsDataFileName = gMacroListing.isEmpty() ? QStringLiteral("Sample1") : gMacroListing.first();
    gMacroParams.fill(QVariant());
    if (Ran([] { return modFileUtils::ReadWriteMacroFile(true, true); })) modFileUtils::MacroInfoLines();
    // Applying a batch macro splits its lists: a number there beyond any range is an error
    // that applying reports.
    try {
        modFileUtils::ParseMacroLists();
    } catch (const OrvalisError&) {
    }
    Require(Bytes(path) == bytes);

    // A finished single test stored under a plain name reads back as stored.
    gsDataFileName = "Stored";
    gbFullOperation = true;
    gbMacroTest = gbBaseLineTest = gbSurfaceTest = gbTempBatch = gbPressBatch = false;
    gTsampPegged = gLoopCount = gContCount = 0;
    gBatchIndex = 0;
    gTestState = 5;
    SysParams[kSp_TestSampleArea] = double(gConst[7]);
    SysParams[kSp_SampleTemp] = 50.0;
    env.view.SetText(MainCtl::Comment, "fuzz");
    env.view.SetText(MainCtl::ContactPress, "50");
    gFinalRA = 0.2f;
    gThickness = gKThickness = 0.01f;
    if (Ran([] { return modFileUtils::ReadWriteMacroFile(false, false); })) {
        const auto stored = gMacroParams;
        gMacroParams.fill(QVariant());
        if (Ran([] { return modFileUtils::ReadWriteMacroFile(true, true); }) &&
            stored[kMacroFileLock].toDouble() == 0) {
            Require(gMacroParams[kMacroRA].toString() == stored[kMacroRA].toString());
            Require(gMacroParams[kMacroComment].toString() == stored[kMacroComment].toString());
        }
    }
    return 0;
}
