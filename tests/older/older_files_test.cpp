// The older program's system parameter file: its name, its 17 scale keys and the FIXED
// set-point option kept as stored.
#include <gtest/gtest.h>

#include <QFile>

#include "core/globals.h"
#include "core/logs.h"
#include "core/system_file.h"
#include "core/test_log.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

// Read afresh on each call: the reference that the rewritten file must match byte for byte.
QByteArray Golden() { return ReadBytes(FIXTURES_DIR "/VEVUraVized.dat"); }

class OlderSysFile : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(gsLogPath);
        gbFullOperation = true;
    }
    TempDataRoot root;
    ScriptedPrompt prompts;
};

TEST_F(OlderSysFile, ReadsAndWritesTheSeventeenScaleKeys) {
    // Copied in under the exact name that SysFilePath is then asserted to give, so the read below
    // parses the golden file.
    WriteBytes(root.file("VEVUraVized.dat"), Golden());
    ASSERT_EQ(QFileInfo(modFileUtils::SysFilePath()).fileName(), "VEVUraVized.dat");
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    const std::array<float, 17> scales = {0.25f,  5.433f, 2.0f, 40.123f, 40, 40, 0,      0,   0,
                                          -0.25f, 0,      0,    0.05f,   0,  0,  123456, 1.5f};
    EXPECT_EQ(gscale, scales);
    EXPECT_EQ(SysParamNum(kSp_ChillerFixedTemp), 0) << "kept as stored";
    EXPECT_EQ(SysParamNum(kSp_TesterModel), 9100);

    // Written afresh from memory, the file is the golden one byte for byte.
    QFile::remove(root.file("VEVUraVized.dat"));
    Profile::ClearCache();
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(false));
    EXPECT_EQ(ReadBytes(root.file("VEVUraVized.dat")).toStdString(), Golden().toStdString());
}

TEST_F(OlderSysFile, AFileOfTheNewerProgramReadsItsMissingScaleKeysAsZero) {
    // Written by Orvalis_MC under its spelling: the same file for the older program.
    WriteBytes(root.file("VEVUravized.dat"), ReadBytes(ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat"));
    // Filled with 7 first, so a 0 read back at index 0 or 16 shows that a key absent from the
    // newer file was set to zero rather than left alone.
    gscale.fill(7);
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    EXPECT_EQ(gscale[0], 0);
    EXPECT_EQ(gscale[16], 0);
    EXPECT_EQ(gscale[1], 5.433f);
    EXPECT_EQ(SysParamNum(kSp_ChillerFixedTemp), 1)
        << "the newer program's 1 stays until the operator drops it";
    SysParams[kSp_ChillerFixedTemp] = 0.0;
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(false));
    // On a case-sensitive file system the two spellings are different files; the write must go to
    // the one already present and make no second file.
    EXPECT_FALSE(QFileInfo::exists(root.file("VEVUraVized.dat"))) << "the existing file is written in place";
    const QString file = root.file("VEVUravized.dat");
    // Every key from Scale0 to Scale16 must exist after the write, including those the newer file
    // lacked, so no lookup falls back to the "missing" default.
    for (int i = 0; i <= 16; ++i)
        EXPECT_FALSE(Profile::GetString(file, "ScaleData", "Scale" + QString::number(i), "missing", 100) ==
                     "missing")
            << "Scale" << i;
    EXPECT_EQ(Profile::GetString(file, "ScaleData", "Scale0", "", 100), "0.00000000000 : -unused-");
    EXPECT_EQ(Profile::GetString(file, "SysParams", "ChillerFixedTemp", "", 100), "0");
}

TEST(OlderScaleLabels, LabelZeroUnusedAndLeaveSixToEightAndSixteenEmpty) {
    // Each case shows the value with " : " and the index's label appended; indexes 7 and 16 get
    // nothing after the separator.
    const std::pair<short, const char*> cases[] = {{0, "1 : -unused-"},
                                                   {1, "1 : V Sense Scale"},
                                                   {7, "1 : "},
                                                   {15, "1 : LVDT Serial No."},
                                                   {16, "1 : "}};
    for (const auto& [index, text] : cases) {
        QString value = "1";
        modFileUtils::ScaleDataLabel(index, value, true);
        EXPECT_EQ(value, text);
    }
}

}  // namespace

namespace {

// The virtual clock is installed for the fixture's lifetime, so the time stamp in each log line
// comes from that clock and the expected lines can spell it out.
class OlderLogs : public ::testing::Test {
  protected:
    void SetUp() override { QDir().mkpath(gsLogPath); }
    QByteArray Log(const QString& name) const { return ReadBytes(gsLogPath + name); }
    TempDataRoot root;
    VirtualClock clock;
    ScopedClock useClock{&clock};
};

// The folder is set off from the text by a blank: a text that ends in a word (a calibration
// step's name) is not run into the folder.
TEST_F(OlderLogs, AnErrorLogLineCarriesTheDataFolderAfterTheText) {
    struct Case {
        QString folder, file;
        QByteArray line;
    };
    const Case cases[] = {
        {"Samples", "pad7", "Bad thing. Samples pad7 01-05-2026 09:00:00\r\n"},
        {"Samples", "", "Bad thing. Samples  01-05-2026 09:00:00\r\n"},  // no data file: two blanks
    };
    for (const Case& c : cases) {
        // Removed before each case so the log holds only that case's line and the whole file can
        // be compared.
        QFile::remove(gsLogPath + "ErrorLog.txt");
        gsDataFolder = c.folder;
        gsDataFileName = c.file;
        modFileUtils::ErrorLog("Bad thing.");
        EXPECT_EQ(Log("ErrorLog.txt"), c.line);
    }
}

TEST_F(OlderLogs, TheTestLogStaysSilentInCalibrationModeGaugeZeroingIncluded) {
    // A launch entry is logged first, so the log already exists and any later write would show up
    // as a difference.
    modFileUtils::TestLog(modFileUtils::kTl_Launch, QString());
    const QByteArray launched = Log("TestLog.txt");
    ASSERT_FALSE(launched.isEmpty());
    gbCalib = true;
    // Both calibration steps are tried; the log still equal to the launch entry alone proves that
    // neither step wrote.
    for (short step : {3, 1}) {
        gCalibState = step;
        modFileUtils::TestLog(modFileUtils::kTl_StatusAlways, "Gauge zeroed");
    }
    EXPECT_EQ(Log("TestLog.txt"), launched);
    // gbCalib is global, so it is reset here for the tests that follow.
    gbCalib = false;
}

}  // namespace
