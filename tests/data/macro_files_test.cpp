// Macro test files against files written by hand from their layout, read back and
// applied; their exclusions, locks and listing; damaged files; the pressure and thickness
// checks; the comparison report of a parent and a child test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/system_file.h"
#include "data/data_file.h"
#include "data/macro_checks.h"
#include "data/macro_compare.h"
#include "data/macro_file.h"
#include "instrument/chiller/chiller_control.h"
#include "instrument/pressure/contact_pressure.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/prompt.h"
#include "platform/text_file.h"
#include "tests/data/data_file_test_env.h"
#include "tests/support/fakes.h"
#include "tests/support/file_size_limit.h"

namespace {

// Compares byte for byte, so line endings and text encoding both count; on a mismatch both
// contents are printed whole.
void ExpectBytes(const QByteArray& written, const QByteArray& expected) {
    EXPECT_TRUE(written == expected) << "written:\n"
                                     << written.toStdString() << "\nexpected:\n"
                                     << expected.toStdString();
}

// The mode bits: the tests run as root, who may write any file.
bool Writable(const QString& path) {
    // Any one write bit, for owner, group or others, counts as writable; a file with none of the
    // three is taken as read-only.
    return QFile::permissions(path) &
           (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

// The data-file station, at the fourth stage of a single test with full operation.
class MacroTest : public DataFileTest {
  protected:
    // Every test starts from one Sample1 single test at 50 degrees in full operation; its comment,
    // thickness and core target (85.5) are the values the fixture's Sample1 section holds.
    void SetUp() override {
        DataFileTest::SetUp();
        SysParams[kSp_SampleTemp] = 50.0;
        SysParams[kSp_AccuracyOption] = 1.0;
        SysParams[kSp_BatchType] = 0.0;
        gbFullOperation = true;
        gTc1Target = 85.5f;
        gTestState = 5;
        gPowerReadings[6] = 100;
        // The data folder must exist before the first save creates the macro file in it.
        QDir().mkpath(gsDataFolder);
        // RA 0.2 and thickness 0.01 give the Sample1 section, whose thickness is read back as
        // "0.0100".
        Single("Sample1", 0.2f, 0.01f);
        // The degree sign is non-ASCII, so the fixture bytes and the information lines must both
        // keep it intact.
        window_.SetText(MainCtl::Comment, QStringLiteral("S1 epoxy 90°"));
    }

    // One macro file per data folder, holding one section per test name.
    QString MacroFile() const { return gsDataFolder + "MacroTest_Eng.dat"; }
    // Both thickness globals get the same value, so either one the save reads gives the same
    // result.
    void Single(const QString& name, float ra, float thickness) {
        gsDataFileName = name;
        gsDataFilePath = gsDataFolder + name + "_TIM.txt";
        gFinalRA = ra;
        gThickness = gKThickness = thickness;
    }
    // A save leaves the file without write bits, so the owner's write bit is given back before
    // overwriting it. The profile cache is then dropped so the next read sees the new bytes.
    void PutMacroFile(const QByteArray& bytes) {
        if (QFileInfo::exists(MacroFile()))
            QFile::setPermissions(MacroFile(), QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        WriteBytes(MacroFile(), bytes);
        Profile::ClearCache();
    }
    // Batch values 10, 20, 40 psi and the result of step index (0-based).
    void BatchStep(int index, float ra, float thickness) {
        Single("Batch1", ra, thickness);
        window_.SetText(MainCtl::Comment, "B1 grease");
        // The batch gauges its thickness, unlike Sample1, whose thickness was entered by hand.
        SysParams[kSp_ThicknessData] = 1.0;
        gbPressBatch = true;
        // The zeros fill the unused slots; a zero ends a pressure list, as the pressure check
        // further down shows.
        const char* values[] = {"10", "20", "40", "0", "0", "0"};
        for (int i = 0; i < kSp_BatchCount; ++i) SysParams[size_t(kSp_Batch + i)] = QString(values[i]);
        gBatchIndex = short(index);
    }
    bool Save() { return modFileUtils::ReadWriteMacroFile(false, false); }
    // The first argument picks reading over writing, and the section read is named by
    // gsDataFileName. Quiet does not hold back every message: a pressure refusal still appears.
    bool Load(const QString& name, bool quiet) {
        gsDataFileName = name;
        return modFileUtils::ReadWriteMacroFile(true, quiet);
    }
};

// The Sample1 save from SetUp comes first, then three batch saves, so the file ends up with the
// Sample1 section followed by Batch1.
TEST_F(MacroTest, SectionsAreWrittenAsTheLayoutSays) {
    ASSERT_TRUE(Save());
    EXPECT_FALSE(Writable(MacroFile())) << "read-only between uses";
    const float ra[] = {0.300f, 0.250f, 0.200f};
    const float thickness[] = {0.012f, 0.011f, 0.010f};
    // Each step is saved on its own and adds its slot to the lists, which end as
    // RA=0.300,0.250,0.200.
    for (int step = 0; step < 3; ++step) {
        BatchStep(step, ra[step], thickness[step]);
        ASSERT_TRUE(Save());
    }
    ExpectBytes(ReadBytes(MacroFile()), Fixture("MacroTest_Eng.dat"));
    EXPECT_FALSE(Writable(MacroFile()));
    // The creation is logged with the full path of the file.
    EXPECT_TRUE(TestLogText().contains("Macro file created: " + MacroFile().toLatin1()));
}

// A step that is not stored keeps 0.000 in its RA slot. Its pressure (20) and the later step's
// values stay in place, so the slots keep lining up with their pressures.
TEST_F(MacroTest, ABatchStepThatWasNotStoredKeepsTheLaterResultsWithTheirPressures) {
    BatchStep(0, 0.300f, 0.012f);
    ASSERT_TRUE(Save());
    BatchStep(1, 0.250f, 0.011f);
    gTsampPegged = 1;  // this step is not stored
    ASSERT_TRUE(Save());
    gTsampPegged = 0;
    BatchStep(2, 0.200f, 0.010f);
    ASSERT_TRUE(Save());
    // Reading back fills gMacroParams with the comma lists as text, one slot per step.
    ASSERT_TRUE(Load("Batch1", true));
    EXPECT_EQ(gMacroParams[kMacroRA].toString(), "0.300,0.000,0.200");
    EXPECT_EQ(gMacroParams[kMacroContactPressure].toString(), "10,20,40");
}

TEST_F(MacroTest, ASectionReadBackIsAppliedToTheStation) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    // In macro-test mode the read section is applied to the station, not only loaded into
    // gMacroParams.
    gbMacroTest = true;
    ASSERT_TRUE(Load("Sample1", false));
    EXPECT_FALSE(Writable(MacroFile()));
    EXPECT_EQ(gMacroParams[kMacroComment].toString(), QStringLiteral("S1 epoxy 90°"));
    EXPECT_EQ(gMacroParams[kMacroSampleThickness].toString(), "0.0100");
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroCoreTargetTemp].toDouble(), 85.5);
    // The section's pressure and temperature (both 50) go to the station, and the temperature
    // display is refreshed exactly once.
    EXPECT_EQ(window_.Text(MainCtl::ContactPress), "50");
    EXPECT_EQ(window_.Text(MainCtl::TempCommTxt), "50");
    EXPECT_FALSE(gbPressBatch);
    EXPECT_EQ(calls_.Count("TestTempCommandDisplay"), 1);

    // Loading Batch1 right after Sample1 turns the pressure batch on and sets the batch up exactly
    // once.
    ASSERT_TRUE(Load("Batch1", false));
    EXPECT_TRUE(gbPressBatch);
    EXPECT_EQ(window_.Value(MainCtl::BatchCheck), 1);
    EXPECT_EQ(calls_.Count("BatchTestSetup"), 1);
    const char* batch[] = {"10", "20", "40", "0", "0", "0"};
    for (int i = 0; i < kSp_BatchCount; ++i) EXPECT_EQ(SysParamText(kSp_Batch + i), batch[i]);
    // The first index picks the quantity (1 is RA and 2 is thickness, as these values show), the
    // second the 1-based step, and the last index 0 the macro's stored value. Step 4 lies beyond
    // the three stored steps and stays zero.
    EXPECT_FLOAT_EQ(gBatchResults[1][2][0], 0.250f);
    EXPECT_FLOAT_EQ(gBatchResults[2][3][0], 0.010f);
    EXPECT_FLOAT_EQ(gBatchResults[3][1][0], 1.57f);
    EXPECT_FLOAT_EQ(gBatchResults[1][4][0], 0);
}

TEST_F(MacroTest, TheHighestReasonNotToStoreWins) {
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* logged;
    };
    // The second case sets two reasons together and expects only the limited-operation message, so
    // just one reason is ever logged.
    const Case cases[] = {
        {"macro test", [] { gbMacroTest = true; }, "No Macro file created in Macro-Test Mode."},
        {"macro test in limited operation",
         [] {
             gbMacroTest = true;
             gbFullOperation = false;
         },
         "No Macro file created in Limited-Operator Mode."},
        {"pegged", [] { gTsampPegged = -1; }, "No Macro file created: sample temperature not achieved."},
        {"loop", [] { gLoopCount = 1; }, "No Macro file created: Loop or Continuous test modes excluded."},
        {"temperature batch",
         [] {
             gContCount = 1;
             gbTempBatch = true;
         },
         "No Macro file created: temperature batch tests excluded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every flag is reset before each case, so only that case's own setter decides the
        // outcome.
        gbMacroTest = gbTempBatch = false;
        gbFullOperation = true;
        gTsampPegged = gLoopCount = gContCount = 0;
        c.set();
        // A refused store is no failure: the save still returns true, but it creates no file.
        ASSERT_TRUE(Save());
        EXPECT_FALSE(QFileInfo::exists(MacroFile()));
        // The message must be the last log line, CRLF included, so no later line could have
        // replaced it.
        EXPECT_TRUE(TestLogText().endsWith(QByteArray(c.logged) + "\r\n"))
            << TestLogText().right(200).toStdString();
    }
}

TEST_F(MacroTest, ALockedSectionIsNeverOverwritten) {
    // The replaced FileLock is the last key before [Batch1], so it is the lock of the Sample1
    // section.
    PutMacroFile(Fixture("MacroTest_Eng.dat").replace("FileLock=0\r\n[Batch1]", "FileLock=1\r\n[Batch1]"));
    const QByteArray before = ReadBytes(MacroFile());
    Single("Sample1", 0.5f, 0.02f);
    // Saving Sample1 with new results still returns true, but it leaves every byte of the file
    // unchanged.
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadBytes(MacroFile()), before);
    EXPECT_TRUE(TestLogText().contains("No Macro file created: Macro file is locked."));
}

// Adding a Sample2 section makes the file larger than the fixture. The limit below stops that
// write, and the message names the error and the file.
TEST_F(MacroTest, AFullDiskLeavesTheMacroFileAsItWas) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    Single("Sample2", 0.5f, 0.02f);
    prompt_.ExpectMsgBox("Error in modFileUtils.ReadWriteMacroFile: \rFile too large Writing file: " +
                         MacroFile());
    const QString logs = gsLogPath;
    // Clearing the log path keeps log writes out of the size limit, so only the macro write can
    // fail.
    gsLogPath.clear();  // the test log is no file under test here
    bool saved = true;
    {
        // The scoped object holds a file-size limit equal to the fixture's size, only for this
        // block.
        const FileSizeLimit full(rlim_t(Fixture("MacroTest_Eng.dat").size()));
        saved = Save();
    }
    gsLogPath = logs;
    EXPECT_FALSE(saved);
    // The old contents survive the failed write.
    EXPECT_EQ(ReadBytes(MacroFile()), Fixture("MacroTest_Eng.dat"));
    // No other file starting with MacroTest, hidden ones included, is left behind by the failed
    // write.
    EXPECT_EQ(QDir(gsDataFolder).entryList({"MacroTest*"}, QDir::Files | QDir::Hidden),
              QStringList{"MacroTest_Eng.dat"});
}

// A sample area of 0.5, a baseline test and a surface test are each skipped silently: no file is
// made and, unlike the exclusions above, nothing is logged.
TEST_F(MacroTest, NothingIsStoredOnAPartialAreaOrForABaselineOrSurfaceTest) {
    SysParams[kSp_TestSampleArea] = 0.5;
    ASSERT_TRUE(Save());
    SysParams[kSp_TestSampleArea] = 1.0;
    gbBaseLineTest = true;
    ASSERT_TRUE(Save());
    gbBaseLineTest = false;
    gbSurfaceTest = true;
    ASSERT_TRUE(Save());
    EXPECT_FALSE(QFileInfo::exists(MacroFile()));
    EXPECT_FALSE(TestLogText().contains("Macro")) << "and nothing is logged";
}

TEST_F(MacroTest, TheLockIsWrittenOnlyInFullOperation) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    gsDataFileName = "Batch1";
    gMacroParams[kMacroFileLock] = 1;
    // False writes the lock held in gMacroParams, and the file is read-only again afterwards.
    ASSERT_TRUE(modFileUtils::ReadWriteMacroFileLock(false));
    EXPECT_FALSE(Writable(MacroFile()));
    gMacroParams[kMacroFileLock] = 0;
    // The parameter is cleared first, so the 1 must come from the file.
    ASSERT_TRUE(modFileUtils::ReadWriteMacroFileLock(true));
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroFileLock].toDouble(), 1);

    gbFullOperation = false;
    prompt_.ExpectMsgBox("Macro-file: " + MacroFile() + " cannot be set to LOCKED in Operator Mode", Vb::vbOK,
                         Vb::vbOKOnly, "Operator Mode Limit");
    // In limited operation the lock write is refused with a message, and the call returns false.
    EXPECT_FALSE(modFileUtils::ReadWriteMacroFileLock(false));
}

TEST_F(MacroTest, AStartIsRefusedWithTheMacrosOwnMessages) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    gbMacroTest = true;
    prompt_.ExpectMsgBox(
        "There is no Macro-data associated with this file name.\r\nThis Macro-test cannot be started.",
        Vb::vbOK, Vb::vbOKOnly, "File Naming Error");
    // A name with no section refuses the start with a title of its own.
    EXPECT_FALSE(Load("Missing", false));

    SysParams[kSp_ThicknessData] = 1.0;  // the station gauges; Sample1 was measured by hand
    prompt_.ExpectMsgBox("According to this Macro Test, the sample thickness must be measured", Vb::vbOK,
                         Vb::vbOKOnly, "Missing Thickness Entry");
    // Sample1 was measured by hand while the station is set to gauge, so the start is refused.
    EXPECT_FALSE(Load("Sample1", false));
    EXPECT_DOUBLE_EQ(SysParamNum(kSp_ThicknessData), 0) << "switched to nominal for the entry";

    QFile::remove(MacroFile());
    prompt_.ExpectMsgBox("Macro-file: " + MacroFile() + " cannot be found.", Vb::vbOK, Vb::vbOKOnly,
                         "Macro-File Name Error");
    // A missing file gives its message only when not quiet; both calls return false.
    EXPECT_FALSE(Load("Sample1", false));
    EXPECT_FALSE(Load("Sample1", true)) << "quietly";
}

TEST_F(MacroTest, AMacroWhosePressureTheKitCannotGiveIsRefused) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    gbMacroTest = true;
    // Kit 0 cannot give the 50 psi that the Sample1 section asks for.
    gPressKit = 0;  // 6, 8, ... 46 psi
    prompt_.ExpectMsgBox("This Macro-Test requires a contact pressure of 50 psi.");
    EXPECT_FALSE(Load("Sample1", false));
    prompt_.ExpectMsgBox("This Macro-Test requires a contact pressure of 50 psi.");
    EXPECT_TRUE(Load("Sample1", true)) << "the information window still shows it";
}

TEST_F(MacroTest, ALongCommentIsReadBackCut) {
    // 120 characters go in and only 99 come back. Only the value read back is checked here, not
    // the saved bytes.
    window_.SetText(MainCtl::Comment, QString(120, 'c'));
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Load("Sample1", true));
    EXPECT_EQ(gMacroParams[kMacroComment].toString(), QString(99, 'c'));
}

// A damaged macro file gives its message, the start is refused, and nothing is lost: the
// file is as it was and the station's settings stay.
struct Damage {
    // This name is also used as the parameter's printed form and as its test name.
    const char* name;
    // Turns the fixture bytes into the damaged file contents.
    std::function<QByteArray(QByteArray)> damage;
    // Only part of the message box text; a part is enough to match, as the full text in the
    // pressure test shows.
    const char* message;
};

// Lets gtest print a parameter by its name instead of dumping the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedMacroFile : public MacroTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedMacroFile, GivesItsMessageAndLosesNothing) {
    const QByteArray bytes = GetParam().damage(Fixture("MacroTest_Eng.dat"));
    PutMacroFile(bytes);
    gbMacroTest = true;
    // The station values (33 degrees, 75 psi) differ from the file's 50 and 50, so any partial
    // apply would show up below.
    SysParams[kSp_SampleTemp] = 33.0;
    window_.SetText(MainCtl::ContactPress, "75");
    prompt_.ExpectMsgBox(GetParam().message);
    EXPECT_FALSE(Load("Sample1", false));
    QFile::setPermissions(MacroFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadBytes(MacroFile()), bytes);
    EXPECT_DOUBLE_EQ(SysParamNum(kSp_SampleTemp), 33);
    EXPECT_EQ(window_.Text(MainCtl::ContactPress), "75");
}

// The start of the no-data message; the full message adds a second sentence saying the macro test
// cannot start.
const char* kNoData = "There is no Macro-data associated with this file name.";

// Most damage leaves no readable Sample1 section and gives the no-data message. An oversized file
// gives the read error, and a number past the double range gives an overflow error.
INSTANTIATE_TEST_SUITE_P(
    MacroFiles, DamagedMacroFile,
    ::testing::Values(Damage{"Truncated", [](QByteArray b) { return b.left(b.indexOf("ChillerSetPt")); },
                             kNoData},
                      Damage{"WrongSection",
                             [](QByteArray b) {
                                 // Only the header changes, so the section's keys are intact but
                                 // Sample1 no longer exists.
                                 b.replace("[Sample1]", "[Sample2]");
                                 return b;
                             },
                             kNoData},
                      Damage{"BinaryJunk",
                             [](QByteArray) {
                                 QByteArray junk;
                                 // 4096 bytes from a fixed formula, the same on every run.
                                 for (int i = 0; i < 4096; ++i) junk += char((i * 151 + 7) % 256);
                                 return junk;
                             },
                             kNoData},
                      Damage{"Huge",
                             [](QByteArray b) {
                                 // The fixture plus kMaxDataFileBytes more bytes, so the file is
                                 // larger than that limit.
                                 b += QByteArray(int(kMaxDataFileBytes), 'x');
                                 return b;
                             },
                             "Error in modFileUtils.ReadWriteMacroFile"},
                      Damage{"Empty", [](QByteArray) { return QByteArray(); }, kNoData},
                      Damage{"TemperatureBeyondAnyNumber",
                             [](QByteArray b) {
                                 // 1e999 lies beyond the double range, so reading it overflows.
                                 b.replace("SampleTemp=50", "SampleTemp=1e999");
                                 return b;
                             },
                             "Error in modFileUtils.ReadWriteMacroFile: \rOverflow Reading file: "},
                      Damage{"PressureBeyondAnyNumber",
                             [](QByteArray b) {
                                 b.replace("ContactPressure=50", "ContactPressure=5e999");
                                 return b;
                             },
                             "Error in modFileUtils.ReadWriteMacroFile: \rOverflow Reading file: "}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A number beyond any range in a batch list or in the lock ends the start or the lock
// read with its message; the program goes on and the batch settings stay.
TEST_F(MacroTest, ANumberBeyondAnyRangeEndsTheReadWithItsMessage) {
    // One RA slot of Batch1 overflows. The read then ends with a message naming SetMacroParams,
    // before the batch is set up.
    PutMacroFile(Fixture("MacroTest_Eng.dat").replace("RA=0.300,0.250,0.200", "RA=0.300,1e999,0.200"));
    gbMacroTest = true;
    // These station batch values differ from the file's 10, 20 and 40, so keeping them shows that
    // nothing was applied.
    const char* batch[] = {"5", "6", "7", "0", "0", "0"};
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[size_t(kSp_Batch + i)] = QString(batch[i]);
    prompt_.ExpectMsgBox("Error in reading SetMacroParams: Overflow");
    EXPECT_FALSE(Load("Batch1", false));
    EXPECT_FALSE(gbPressBatch);
    for (int i = 0; i < kSp_BatchCount; ++i) EXPECT_EQ(SysParamText(kSp_Batch + i), batch[i]);
    EXPECT_EQ(calls_.Count("BatchTestSetup"), 0);

    PutMacroFile(
        Fixture("MacroTest_Eng.dat").replace("FileLock=0\r\n[Batch1]", "FileLock=1e999\r\n[Batch1]"));
    // Sample1 is the section whose lock now overflows.
    gsDataFileName = "Sample1";
    gMacroParams[kMacroFileLock] = 0;
    prompt_.ExpectMsgBox("Error in modFileUtils.ReadWriteMacroFileLock: \rOverflow Reading file: " +
                         MacroFile());
    EXPECT_FALSE(modFileUtils::ReadWriteMacroFileLock(true));
    // A failed lock read leaves the parameter as it was.
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroFileLock].toDouble(), 0);
}

TEST_F(MacroTest, TheListingHoldsTheNamesSortedWithoutRegardToCase) {
    testDataSvc().MakeMacroListing();
    EXPECT_TRUE(gMacroListing.isEmpty()) << "no macro file";
    // Names come only from headers that start a line; "[Fake]" inside a value is not one. Names
    // differing only in case are both kept, a comma and space stay part of the name, and equal
    // names keep their file order (Alpha before alpha, beta before BETA).
    PutMacroFile("[beta]\r\nRA=1\r\n[Alpha]\r\nComment=x,[Fake]\r\n[BETA]\r\n[gamma, two]\r\n[alpha]\r\n");
    testDataSvc().MakeMacroListing();
    EXPECT_EQ(gMacroListing, (QStringList{"Alpha", "alpha", "beta", "BETA", "gamma, two"}));
    PutMacroFile("; no sections\r\n");
    testDataSvc().MakeMacroListing();
    EXPECT_TRUE(gMacroListing.isEmpty());
}

TEST_F(MacroTest, TheInformationLinesDescribeTheSection) {
    // Sample1 is locked and Batch1 is not, so the two sections' lock lines differ.
    PutMacroFile(Fixture("MacroTest_Eng.dat").replace("FileLock=0\r\n[Batch1]", "FileLock=1\r\n[Batch1]"));
    ASSERT_TRUE(Load("Batch1", true));
    const QStringList batch = modFileUtils::MacroInfoLines();
    // A batch section gives exactly ten lines, and its pressure line lists every step.
    ASSERT_EQ(batch.size(), 10);
    EXPECT_EQ(batch[2], "  Pressure Batch: 10,20,40 psi");
    EXPECT_EQ(batch[8], "  PCM Test: No");
    EXPECT_EQ(batch[9], "  File Lock: No");
    ASSERT_TRUE(Load("Sample1", true));
    const QStringList single = modFileUtils::MacroInfoLines();
    // Only the start of a single section's lines is fixed here.
    ASSERT_GE(single.size(), 10);
    EXPECT_EQ(single[0], QStringLiteral("  Notes: S1 epoxy 90°"));
    EXPECT_EQ(single[1], QStringLiteral("  Sample Temp.: 50°C"));
    EXPECT_EQ(single[2], "  Pressure: 50 psi");
    EXPECT_EQ(single[4], "  Typical Thickness: 0.0100 in");
    EXPECT_EQ(single[5], "  Thickness Measurement: Nominal, manual");
    EXPECT_EQ(single[7], "  Accuracy: Highest; longer test times");
    EXPECT_EQ(single[9], "  File Lock: Yes");
}

// ---- Checks -------------------------------------------------------------------------

TEST_F(MacroTest, PressuresAreCheckedAgainstTheInstalledKit) {
    struct Case {
        short kit;
        bool english;
        const char* pressures;
        const char* message;  // "" passes
    };
    // Kit 1 in psi allows 5 to 95 with a gap from 10 to 15. Each value is checked in order until a
    // zero, and the message names the first value that fails. Kit 0 shows an empty kit name, kPa
    // kits state their limits in kPa, and 40000 ends in the routine's own error instead of a range
    // message.
    const Case cases[] = {
        {1, true, "5", ""},
        {1, true, "50", ""},
        {1, true, "95", ""},
        {1, true, "10,20,0,96", ""},  // a zero ends the list
        {1, true, "96", "The installed pressure kit (1) maximum pressure is 95 psi."},
        {1, true, "12", "The installed pressure kit (1)  settings straddle this pressure (10-15 psi)."},
        {1, true, "4", "The installed pressure kit (1) minimum pressure is 5 psi."},
        {1, true, "0", "The installed pressure kit (1) minimum pressure is 5 psi."},
        {1, true, "10,12", "requires a contact pressure of 12 psi."},
        {0, true, "11", "The installed pressure kit ()  settings straddle this pressure (10-12 psi)."},
        {0, true, "12.5", ""},             // halves to even: 12
        {1, true, "13.5", "(10-15 psi)"},  // 14
        {3, false, "2600", ""},
        {3, false, "2650", "maximum pressure is 2600 kPa."},
        {2, false, "125", "(100-150 kPa)"},
        {1, true, "40000", "Error in modutils.OkMacroPress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pressures) + " on kit " + std::to_string(c.kit));
        gPressKit = c.kit;
        gbEnglishUnits = c.english;
        // An empty message means the check passes, so no box is expected.
        const bool passes = QString(c.message).isEmpty();
        if (!passes) prompt_.ExpectMsgBox(c.message);
        EXPECT_EQ(modUtils::OkMacroPress(c.pressures), passes);
    }
    gPressKit = 1;
    gbEnglishUnits = true;
    // The full message: the required pressure, the kit's limit, then the way to resolve it, under
    // a critical icon and its own title.
    prompt_.ExpectMsgBox(
        "This Macro-Test requires a contact pressure of 12 psi.\r\nThe installed pressure kit (1)  settings "
        "straddle "
        "this pressure (10-15 psi).\r\nTo resolve this incompatibility, change the pressure kit or create a "
        "new "
        "Macro Test.",
        Vb::vbOK, Vb::vbCritical, "Macro Test / Pressure Kit Incompatibility");
    EXPECT_FALSE(modUtils::OkMacroPress("12"));
}

TEST_F(MacroTest, TheSampleThicknessIsCheckedAgainstTheMacro) {
    struct Case {
        const char* typical;
        int batch;
        int mode;
        bool english;
        float gauged;
        const char* entered;
        bool passes;
    };
    // A thickness passes if it is within 0.01 in of the macro's or within a percentage; failing
    // both fails. For example, 0.062 against 0.050 is 0.012 in and 24 % off, which fails a single
    // test but passes a batch. Mode 1 checks the gauged value and mode 0 the entered text. In cm,
    // 0.01 in is 0.0254, so 0.025 passes and 0.030 does not.
    const Case cases[] = {
        {"0.020", 0, 1, true, 0.025f, "", true},        // 25 % but within 0.01 in
        {"0.100", 0, 1, true, 0.112f, "", true},        // 12 %
        {"0.050", 0, 1, true, 0.062f, "", false},       // 24 % and 0.012 in
        {"0.050,0.049", 1, 1, true, 0.062f, "", true},  // a batch allows 30 %
        {"0.100", 0, 1, false, 0.125f, "", true},       // 0.025 cm is within 0.01 in
        {"0.100", 0, 1, false, 0.130f, "", false},      // 0.030 cm is not
        {"0.050", 0, 0, true, 0.050f, "0.060", false},  // entered 20 % and 0.010 in off
        {"0.050", 0, 0, true, 0.050f, "0.057", true},   // 0.007 in off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typical) + " gauged " + std::to_string(c.gauged));
        gbMacroTest = true;
        gTestState = 0;
        gbEnglishUnits = c.english;
        gMacroParams[kMacroSampleThickness] = QString(c.typical);
        gMacroParams[kMacroPressureBatch] = double(c.batch);
        gMacroParams[kMacroThicknessMode] = double(c.mode);
        gGaugedThickness = c.gauged;
        window_.SetText(MainCtl::TextBoxThickness, c.entered);
        // A failure shows the general message form instead of a message box.
        if (!c.passes) prompt_.ExpectForm("frmGeneralMessage");
        EXPECT_EQ(testDataSvc().OkMacroSampleThickness(), c.passes);
        EXPECT_EQ(gTestState, c.passes ? 0 : -2) << "a failure ends the test";
    }
    gbMacroTest = false;
    // A gauged value far off passes when no macro test runs.
    gGaugedThickness = 1;
    EXPECT_TRUE(testDataSvc().OkMacroSampleThickness()) << "no macro test";
}

TEST_F(MacroTest, AMacroWithoutAThicknessEndsTheTestNotTheProgram) {
    gbMacroTest = true;
    gTestState = 0;
    gMacroParams[kMacroSampleThickness] = QString();
    // An empty thickness ends in the routine's error message, but the test is still ended (-2) and
    // the call returns instead of stopping the program.
    prompt_.ExpectMsgBox("Error in OkMacroSampleThickness: ");
    EXPECT_FALSE(testDataSvc().OkMacroSampleThickness());
    EXPECT_EQ(gTestState, -2);
}

// ---- Comparison ---------------------------------------------------------------------

TEST_F(MacroTest, AChildTestIsComparedWithItsParent) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    ASSERT_TRUE(Load("Sample1", true));  // the parent
    Single("Sample1", 0.19f, 0.011f);    // the child
    // A single test returns 0. The report file is named after the test with _MacComp.txt added.
    EXPECT_EQ(modFileUtils::CompareMacroResults(), 0);
    ExpectBytes(ReadBytes(gsDataFolder + "Sample1_MacComp.txt"), Fixture("Sample1_MacComp.txt"));
    const modFileUtils::CompareGrid grid = modFileUtils::FillCompareBoxes(0);
    // Deviation is child minus parent over parent: (0.19 − 0.200) / 0.200 = −5.0 %.
    EXPECT_EQ(grid[6], "-5.0");
    EXPECT_EQ(grid[8], "15.7");
}

TEST_F(MacroTest, ABatchIsComparedStepByStep) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    gbMacroTest = true;
    ASSERT_TRUE(Load("Batch1", false));  // the parents of three steps
    // Index 1 in the last place is the child's result and 0 the parent's: 0.240 against 0.300
    // gives −20.0 %.
    gBatchResults[1][1][1] = 0.240f;     // the child's first step is 20 % lower
    gBatchResults[1][2][1] = 0.250f;
    gBatchResults[1][3][1] = 0.250f;
    gBatchResults[1][2][0] = 0;  // a parent step without a result has no deviation
    gPressKit = 0;
    gsDataFileName = "Batch1";
    gsDataFilePath = gsDataFolder + "Batch1_TIM.txt";
    // Three steps compared give three blocks of eight lines each.
    EXPECT_EQ(modFileUtils::CompareMacroResults(), 3);
    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(gsDataFolder + "Batch1_MacComp.txt", lines));
    ASSERT_EQ(lines.size(), 3 * 8);
    for (int block = 0; block < 3; ++block) {
        // Each block repeats the same header and ends with a row of '=' as long as that header.
        EXPECT_EQ(lines[block * 8], lines[0]);
        EXPECT_TRUE(lines[block * 8].endsWith("  Kit:")) << "kit 0 shows nothing";
        EXPECT_EQ(lines[block * 8 + 7], QString(lines[0].size(), '='));
    }
    // Each block's second line names its step number and that step's pressure.
    EXPECT_EQ(lines[1], QString(11, ' ') + "Batch Test #1  @10 psi");
    EXPECT_EQ(lines[9], QString(11, ' ') + "Batch Test #2  @20 psi");
    EXPECT_TRUE(lines[4].endsWith("-20.0 %")) << lines[4].toStdString();
    EXPECT_TRUE(lines[12].endsWith("- %")) << lines[12].toStdString();
    EXPECT_TRUE(lines[20].endsWith("25.0 %")) << "0.250 against 0.200";

    // A parent of a single step is compared as a single test.
    for (auto& step : gBatchResults[1]) step[0] = 0;
    gBatchResults[1][1][0] = 0.3f;
    gMacroParams[kMacroPressureBatch] = 1.0;
    EXPECT_EQ(modFileUtils::InitBatchSelect(), 0);
    EXPECT_DOUBLE_EQ(gMacroParams[kMacroPressureBatch].toDouble(), 0);
}

TEST_F(MacroTest, AValueTooLongForItsColumnIsCutWhereTheNextBegins) {
    // The 40-character RA goes in the parent's column. The other values are set so that the
    // single-test report can be written.
    gMacroParams[kMacroRA] = QString(40, '9');
    gMacroParams[kMacroSampleThickness] = QStringLiteral("0.0100");
    gMacroParams[kMacroApparentThermalK] = QStringLiteral("1.97");
    gMacroParams[kMacroPressureBatch] = 0.0;
    modFileUtils::CompareMacroResults();
    QStringList lines;
    ASSERT_TRUE(TextFile::ReadLines(gsDataFolder + "Sample1_MacComp.txt", lines));
    // The parent's column starts at position 16 and holds 23 characters, so the value is cut at
    // position 39, where the child's RA (0.200) begins.
    EXPECT_EQ(lines[4].left(39), QString(16, ' ') + QString(23, '9'));
    EXPECT_EQ(lines[4].mid(39, 5), "0.200");
}

}  // namespace

namespace {

TEST_F(MacroTest, TheInformationWindowLocksAndUnlocksInFullOperationOnly) {
    PutMacroFile(Fixture("MacroTest_Eng.dat"));
    gsDataFileName = "Sample1";
    // Opening the window reads the Sample1 section and fills the label, the text and the lock
    // button.
    modFileUtils::MacroInfoView v = modFileUtils::MacroInfoActivate();
    ASSERT_TRUE(v.shown && v.read);
    EXPECT_EQ(v.label, "Macro-file: Sample1");
    EXPECT_TRUE(v.text.startsWith(QStringLiteral("  Notes: S1 epoxy 90°\r\n  Sample Temp.: 50°C\r\n")));
    EXPECT_EQ(v.lockCaption, "Lock");
    EXPECT_TRUE(v.lockEnabled);

    // Locking needs no confirmation, and the caption then reads "Unlock".
    ASSERT_TRUE(modFileUtils::MacroInfoLockClick("Lock"));
    EXPECT_EQ(modFileUtils::MacroInfoActivate().lockCaption, "Unlock");
    // Unlocking asks first; answering Cancel returns false and keeps the lock.
    prompt_.ExpectMsgBox("Are you sure you want to Unlock this Macro File?", Vb::vbCancel,
                         Vb::vbOKCancel | Vb::vbExclamation, "Unlock Verification");
    EXPECT_FALSE(modFileUtils::MacroInfoLockClick("Unlock"));
    EXPECT_EQ(modFileUtils::MacroInfoActivate().lockCaption, "Unlock") << "Cancel leaves the lock set";

    gbFullOperation = false;
    // Outside full operation the lock button is disabled, but the window still opens.
    EXPECT_FALSE(modFileUtils::MacroInfoActivate().lockEnabled);

    SysParams[kSp_TestSampleArea] = 0.5;
    // A partial sample area refuses to open the window at all and shows its own message.
    prompt_.ExpectMsgBox(
        "Error: Macro File functions are disabled when sample is area is less than full-size.", Vb::vbOK,
        Vb::vbOKOnly, "Invalid Sample Size for Macro Test Functions");
    EXPECT_FALSE(modFileUtils::MacroInfoActivate().shown);
}

}  // namespace
