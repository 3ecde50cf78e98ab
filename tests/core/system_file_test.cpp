// The system parameter file: exact bytes of a written file, reading it back, the
// fix-ups applied on reading and on writing, failures that must leave the file
// as it was, and the operator password kept only as a hash.
#include "core/system_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/password_hash.h"
#include "instrument/ambient/ambient_sensor.h"
#include "platform/profile.h"
#include "platform/text_file.h"
#include "tests/support/test_env.h"

using namespace modFileUtils;

namespace {

// The operator password that kKnownHash was made from; the golden test checks the pair with
// PasswordMatches.
const QString kKnownPassword = "Kelvin42";
const QString kKnownHash =
    "pbkdf2$1000$AQIDBAUGBwgJCgsMDQ4PEA==$9ZVKeram5OrGQYxdDx3XEFHp4IVK1kf/stE2FVEO4ko=";
// The procedure name that every read or write failure's message box contains; ExpectReport waits
// for it.
const QString kReportProc = "modFileUtils.ReadWriteSysFile";

QByteArray Golden() { return ReadBytes(FIXTURES_DIR "/VEVUravized_known.dat"); }

// The values of the golden file, as the program holds them in memory.
void SetKnownValues() {
    const std::pair<int, QVariant> values[] = {
        {kSp_TesterModel, 9121.0},
        {kSp_TestSampleArea, 1.327},
        {kSp_CylinderArea, QVariant(0.878f)},
        {kSp_SerialNumber, 1002.0},
        {kSp_CalibrationDate, QString("15. März 2026")},
        {kSp_Units, 0.0},
        {kSp_ThicknessData, 1.0},
        {kSp_BatchType, 0.0},
        {kSp_SampleTemp, 50.0},
        {kSp_ChillerMin, 10.0},
        {kSp_ChillerMax, 35.0},
        {kSp_ChillerDefaultTemp, 18.0},
        {kSp_ChillerFixedTemp, 1.0},
        {kSp_ChillerControl, 1.0},
        {kSp_Password, kKnownHash},
        {kSp_PDFdataWrite, 1.0},
        {kSp_AccuracyOption, 1.0},
        {kSp_GaugeNullTemp, 23.5},
        {kSp_SleeveExpiration, 199.5},
        {kSp_PcomSlope, 1.0234},
        {kSp_PcomOffset, -0.125},
        {kSp_PfbakSlope, 0.9876},
        {kSp_PfbakOffset, 0.0625},
        {kSp_MoistureSensor, 1.0},
        {kSp_EnclosureSensor, 0.0},
        {kSp_NoFlowSensorSwitch, 1.0},
        {kSp_LDTpts, 3.0},
    };
    for (const auto& [index, value] : values) SysParams[index] = value;
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString::number(10 * (i + 1));
    // Only sixteen values are given; the seventeenth element stays 0, as the read-back comparison
    // in the golden test expects.
    gscale = {0, 5.433f, 2.01f,  40.123f, 39.8765f, 40,         0,         0,
              0, -0.25f, 0.125f, 0,       0.05f,    0.0123456f, 0.000015f, 123456};
    // Three gauge points, to match LDTpts=3. Row 1 of point p is written under the key LDT1p and
    // row 2 under LDT2p (see GaugeTableKeysFollowThePointCount).
    gLdtTable[1][0] = 0, gLdtTable[2][0] = 0;
    gLdtTable[1][1] = 0.05f, gLdtTable[2][1] = -0.0004f;
    gLdtTable[1][2] = 0.1234567f, gLdtTable[2][2] = 0.000015f;
    ModGlobals::SetModelConstants();
}

class SysFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QDir().mkpath(gsLogPath);  // error reports go to the test log
        gbFullOperation = true;
    }
    // Turned off after each test, so a test that fails midway cannot leave renames failing for the
    // tests that follow.
    void TearDown() override { TextFile::SetFailRenameForTests(false); }
    QString MainFile() const { return root.file("VEVUravized.dat"); }
    QStringList FileLines(const QString& path) const {
        QStringList lines;
        TextFile::ReadLines(path, lines);
        return lines;
    }
    // The golden file with some lines replaced (each given whole, matched by its key).
    void WriteGoldenWith(const QStringList& replacements) {
        QStringList lines = FileLines(FIXTURES_DIR "/VEVUravized_known.dat");
        for (const QString& r : replacements) {
            const QString key = r.section('=', 0, 0) + '=';
            const auto it =
                std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(key); });
            ASSERT_NE(it, lines.end()) << r.toStdString();
            *it = r;
        }
        WriteBytes(MainFile(), TextFile::EncodeCp1252(lines.join("\r\n") + "\r\n"));
        Profile::ClearCache();  // rewritten in place, perhaps within the same clock tick
    }
    void ExpectReport() { prompts.ExpectMsgBox(kReportProc); }

    TempDataRoot root;
    ScriptedPrompt prompts;
};

// The golden file is matched byte for byte, so any change to number formatting, key order or
// encoding in the writer shows up here.
TEST_F(SysFileTest, WrittenFileMatchesGoldenBytesAndReadsBack) {
    SetKnownValues();
    ASSERT_TRUE(ReadWriteSysFile(false));
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), Golden().toStdString());

    // Reset first so that every value checked below comes from the file, not from SetKnownValues;
    // full operation is then set again.
    ResetCoreGlobals();
    gbFullOperation = true;
    ASSERT_TRUE(ReadWriteSysFile(true));
    EXPECT_EQ(SysParamNum(kSp_TesterModel), 9121);
    EXPECT_EQ(SysParamNum(kSp_TestSampleArea), 1.327);
    EXPECT_EQ(SysParams[kSp_CylinderArea].toFloat(), 0.878f);
    // A cylinder area of 0.878 is the area of kit 0 (see the read fix-ups), so the kit number
    // comes from the area.
    EXPECT_EQ(gPressKit, 0);
    EXPECT_EQ(SysParamNum(kSp_SerialNumber), 1002);
    EXPECT_EQ(gSerialNumber, 1002);
    EXPECT_EQ(SysParamText(kSp_CalibrationDate), "15. März 2026");
    EXPECT_EQ(SysParamText(kSp_Password), kKnownHash);
    const std::pair<int, double> numbers[] = {
        {kSp_Units, 0},
        {kSp_ThicknessData, 1},
        {kSp_BatchType, 0},
        {kSp_SampleTemp, 50},
        {kSp_ChillerMin, 10},
        {kSp_ChillerMax, 35},
        {kSp_ChillerDefaultTemp, 18},
        {kSp_ChillerFixedTemp, 1},
        {kSp_ChillerControl, 1},
        {kSp_PDFdataWrite, 1},
        {kSp_AccuracyOption, 1},
        {kSp_GaugeNullTemp, 23.5},
        {kSp_SleeveExpiration, 199.5},
        {kSp_PcomSlope, 1.0234},
        {kSp_PcomOffset, -0.125},
        {kSp_PfbakSlope, 0.9876},
        {kSp_PfbakOffset, 0.0625},
        {kSp_MoistureSensor, 1},
        {kSp_EnclosureSensor, 0},
        {kSp_NoFlowSensorSwitch, 1},
        {kSp_LDTpts, 3},
    };
    for (const auto& [index, value] : numbers) EXPECT_EQ(SysParamNum(index), value) << "index " << index;
    for (int i = 0; i < kSp_BatchCount; ++i)
        EXPECT_EQ(SysParamText(kSp_Batch + i), QString::number(10 * (i + 1)));
    const std::array<float, 17> scales = {0,      5.433f, 2.01f, 40.123f, 39.8765f,   40,        0,      0, 0,
                                          -0.25f, 0.125f, 0,     0.05f,   0.0123456f, 0.000015f, 123456, 0};
    EXPECT_EQ(gscale, scales);
    EXPECT_EQ(gLdtTable[1][1], 0.05f);
    EXPECT_EQ(gLdtTable[2][1], -0.0004f);
    EXPECT_EQ(gLdtTable[1][2], 0.1234567f);
    EXPECT_EQ(gLdtTable[2][2], 0.000015f);
    EXPECT_TRUE(PasswordMatches(kKnownPassword));

    // Writing what was read gives the same bytes again.
    ASSERT_TRUE(ReadWriteSysFile(false));
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), Golden().toStdString());
}

// A value in the file that the reader corrects: what memory holds after reading,
// and what the file holds after the next write.
struct ReadFixup {
    const char* name;
    QStringList fileLines;
    std::function<void()> checkMemory;
    QStringList writtenLines;
};

// Each case writes the golden file with a few lines replaced, reads it, checks memory, writes it
// again and then looks for the corrected lines. Examples: a gauge null temperature of 5 becomes
// 21, while 10 is kept. A command slope of 0.3 resets the slope to 1 and the offset to 0, while
// -0.6 is kept along with the golden offset of -0.125. A cylinder area of 1.95825 is 11.9 % above
// kit 1's 1.75 and snaps to it, while 1.96175 (12.1 %) becomes kit 3's 7.069.
TEST_F(SysFileTest, ReadFixupsApplyInMemoryAndReachTheFileAtTheNextWrite) {
    const ReadFixup cases[] = {
        {"gauge null temperature below 10",
         {"GaugeNullTemp=5"},
         [] { EXPECT_EQ(SysParamNum(kSp_GaugeNullTemp), 21); },
         {"GaugeNullTemp=21"}},
        {"gauge null temperature of 10",
         {"GaugeNullTemp=10"},
         [] { EXPECT_EQ(SysParamNum(kSp_GaugeNullTemp), 10); },
         {"GaugeNullTemp=10"}},
        {"command slope below 0.5",
         {"PcomSlope=0.3", "PcomOffset=0.2"},
         [] {
             EXPECT_EQ(SysParamNum(kSp_PcomSlope), 1);
             EXPECT_EQ(SysParamNum(kSp_PcomOffset), 0);
         },
         {"PcomSlope=1", "PcomOffset=0"}},
        {"negative command slope of 0.6",
         {"PcomSlope=-0.6"},
         [] { EXPECT_EQ(SysParamNum(kSp_PcomSlope), -0.6); },
         {"PcomSlope=-0.6", "PcomOffset=-0.125"}},
        {"feedback slope below 0.5",
         {"PfbakSlope=-0.49", "PfbakOffset=3"},
         [] {
             EXPECT_EQ(SysParamNum(kSp_PfbakSlope), 1);
             EXPECT_EQ(SysParamNum(kSp_PfbakOffset), 0);
         },
         {"PfbakSlope=1", "PfbakOffset=0"}},
        {"fixed chiller set point 0",
         {"ChillerFixedTemp=0"},
         [] { EXPECT_EQ(SysParamNum(kSp_ChillerFixedTemp), 1); },
         {"ChillerFixedTemp=1"}},
        {"cylinder area near kit 1",
         {"CylinderArea=1.8"},
         [] {
             EXPECT_EQ(gPressKit, 1);
             EXPECT_EQ(SysParams[kSp_CylinderArea].toFloat(), 1.75f);
         },
         {"CylinderArea=1.75"}},
        {"cylinder area near kit 0",
         {"CylinderArea=0.9"},
         [] { EXPECT_EQ(gPressKit, 0); },
         {"CylinderArea=0.878"}},
        {"cylinder area 11.9 % above kit 1",
         {"CylinderArea=1.95825"},
         [] { EXPECT_EQ(gPressKit, 1); },
         {"CylinderArea=1.75"}},
        {"cylinder area 12.1 % above kit 1",
         {"CylinderArea=1.96175"},
         [] { EXPECT_EQ(gPressKit, 3); },
         {"CylinderArea=7.069"}},
        {"cylinder area matching no kit",
         {"CylinderArea=2.2"},
         [] {
             EXPECT_EQ(gPressKit, 3);
             EXPECT_EQ(SysParams[kSp_CylinderArea].toFloat(), 7.069f);
         },
         {"CylinderArea=7.069"}},
        {"current scale 11 % off nominal",
         {"Scale2=2.25 : I Sense Scale"},
         [] {
             EXPECT_EQ(gscale[kGs_ISense], 2.0f);
             EXPECT_EQ(SysParamText(kSp_CalibrationDate), "01-01-2000");
         },
         {"Scale2=2.00000000000 : I Sense Scale", "CalibrationDate=01-01-2000"}},
        {"current scale 9 % off nominal",
         {"Scale2=2.2 : I Sense Scale"},
         [] { EXPECT_EQ(gscale[kGs_ISense], 2.2f); },
         {"Scale2=2.20000000000 : I Sense Scale"}},
        {"current scale of 0",
         {"Scale2=0 : I Sense Scale"},
         [] {
             EXPECT_EQ(gscale[kGs_ISense], 2.0f);
             EXPECT_EQ(SysParamText(kSp_CalibrationDate), "01-01-2000");
         },
         {"Scale2=2.00000000000 : I Sense Scale"}},
        {"negative current scale",
         {"Scale2=-2 : I Sense Scale"},
         [] { EXPECT_EQ(gscale[kGs_ISense], 2.0f); },
         {"Scale2=2.00000000000 : I Sense Scale"}},
        {"unlabelled scale",
         {"Scale7=3.5 : "},
         [] { EXPECT_EQ(gscale[7], 3.5f); },
         {"Scale7=3.50000000000 : "}},
        {"scale without its label",
         {"Scale9=-1.25"},
         [] { EXPECT_EQ(gscale[9], -1.25f); },
         {"Scale9=-1.25000000000 : Offset T1"}},
    };
    for (const ReadFixup& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCoreGlobals();
        gbFullOperation = true;
        WriteGoldenWith(c.fileLines);
        ASSERT_TRUE(ReadWriteSysFile(true));
        c.checkMemory();
        ASSERT_TRUE(ReadWriteSysFile(false));
        const QStringList written = FileLines(MainFile());
        for (const QString& line : c.writtenLines) EXPECT_TRUE(written.contains(line)) << line.toStdString();
    }
}

// A value in memory that the writer corrects: the file gets what memory held
// (except where the correction comes before the key), memory the corrected value.
struct WriteFixup {
    const char* name;
    std::function<void()> set;
    QStringList writtenLines;
    std::function<void()> checkMemory;
};

// The writer puts what memory held in the file, except for the fixed chiller set point, which is
// corrected before its key is written, so the file gets 1. For the current scale, the file keeps
// 2.25 and the old calibration date while memory gets 2.0 and 01-01-2000.
TEST_F(SysFileTest, WriteFixupsApplyAroundTheirKeys) {
    const WriteFixup cases[] = {
        {"gauge null temperature below 10",
         [] { SysParams[kSp_GaugeNullTemp] = 5.0; },
         {"GaugeNullTemp=5"},
         [] { EXPECT_EQ(SysParamNum(kSp_GaugeNullTemp), 21); }},
        {"command slope below 0.5",
         [] {
             SysParams[kSp_PcomSlope] = 0.3;
             SysParams[kSp_PcomOffset] = 0.2;
         },
         {"PcomSlope=0.3", "PcomOffset=0.2"},
         [] {
             EXPECT_EQ(SysParamNum(kSp_PcomSlope), 1);
             EXPECT_EQ(SysParamNum(kSp_PcomOffset), 0);
         }},
        {"fixed chiller set point 0",
         [] { SysParams[kSp_ChillerFixedTemp] = 0.0; },
         {"ChillerFixedTemp=1"},
         [] { EXPECT_EQ(SysParamNum(kSp_ChillerFixedTemp), 1); }},
        {"current scale 11 % off nominal",
         [] { gscale[kGs_ISense] = 2.25f; },
         {"Scale2=2.25000000000 : I Sense Scale", "CalibrationDate=15. März 2026"},
         [] {
             EXPECT_EQ(gscale[kGs_ISense], 2.0f);
             EXPECT_EQ(SysParamText(kSp_CalibrationDate), "01-01-2000");
         }},
    };
    for (const WriteFixup& c : cases) {
        SCOPED_TRACE(c.name);
        SetKnownValues();
        c.set();
        ASSERT_TRUE(ReadWriteSysFile(false));
        const QStringList written = FileLines(MainFile());
        for (const QString& line : c.writtenLines) EXPECT_TRUE(written.contains(line)) << line.toStdString();
        c.checkMemory();
    }
}

// The keys run point by point, LDT1p and then LDT2p. With 13 points the last is p = 12, so
// gLdtTable[2][12] is written and read back only when there are more than 12 points. With 0 points
// only LDTpts is left in the section.
TEST_F(SysFileTest, GaugeTableKeysFollowThePointCount) {
    const struct {
        double points;
        QStringList keys;
    } cases[] = {
        {0, {}},
        {3, {"LDT10", "LDT20", "LDT11", "LDT21", "LDT12", "LDT22"}},
        {13, {"LDT10", "LDT20", "LDT11",  "LDT21",  "LDT12",  "LDT22",  "LDT13",  "LDT23", "LDT14",
              "LDT24", "LDT15", "LDT25",  "LDT16",  "LDT26",  "LDT17",  "LDT27",  "LDT18", "LDT28",
              "LDT19", "LDT29", "LDT110", "LDT210", "LDT111", "LDT211", "LDT112", "LDT212"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        SetKnownValues();
        SysParams[kSp_LDTpts] = c.points;
        gLdtTable[2][12] = 0.25f;
        ASSERT_TRUE(ReadWriteSysFile(false));
        EXPECT_EQ(Profile::KeyNames(MainFile(), "LDTdata").join(' ').toStdString(),
                  (QStringList{"LDTpts"} + c.keys).join(' ').toStdString());
        ResetCoreGlobals();
        gbFullOperation = true;
        ASSERT_TRUE(ReadWriteSysFile(true));
        EXPECT_EQ(gLdtTable[2][12], c.points > 12 ? 0.25f : 0.0f);
    }
}

TEST_F(SysFileTest, MissingKeysReadAsZeroOrEmpty) {
    // Only the model and a batch list of six empty values are present. Every other key is missing
    // and is named in a single message, 41 in all.
    WriteBytes(MainFile(), "[SysParams]\r\nTesterModel=9121\r\nBatch=/////\r\n");
    // Named once, all of them; the backup is then kept from them (see the session end's tests).
    prompts.ExpectMsgBox(
        "The system parameter file " + MainFile() +
            " has missing or unreadable values, read as 0: TestSampleArea, CylinderArea, "
            "SerialNumber, CalibrationDate, Units, ThicknessData, BatchType, SampleTemp, "
            "ChillerMin, ChillerMax, ChillerDefaultTemp, ChillerFixedTemp, ChillerControl, "
            "Password, PDFdataWrite, AccuracyOption, GaugeNullTemp, SleeveExpiration, PcomSlope, "
            "PcomOffset, PfbakSlope, PfbakOffset, Moisture Sensor, EnclosureSensor, "
            "NoFlowSensorSwitch, Scale1, Scale2, Scale3, Scale4, Scale5, Scale6, Scale7, Scale8, "
            "Scale9, Scale10, Scale11, Scale12, Scale13, Scale14, Scale15, LDTpts. The parameter "
            "backup is not replaced from them.",
        Vb::vbOK, Vb::vbExclamation | Vb::vbOKOnly, "");
    ASSERT_TRUE(ReadWriteSysFile(true));
    EXPECT_EQ(gSysReadGaps.size(), 41);
    // A read with gaps blocks the backup, so with serial 0 no VEVUravized.bak is written.
    EXPECT_FALSE(ReadWriteSysFile(false, true));
    EXPECT_FALSE(QFileInfo::exists(root.file("VEVUravized.bak")));
    for (int index : {kSp_TestSampleArea, kSp_SerialNumber, kSp_Units, kSp_SampleTemp, kSp_ChillerDefaultTemp,
                      kSp_MoistureSensor, kSp_NoFlowSensorSwitch, kSp_LDTpts})
        EXPECT_EQ(SysParamNum(index), 0) << "index " << index;
    EXPECT_EQ(SysParamText(kSp_Password), "");
    EXPECT_EQ(SysParamText(kSp_Batch + 5), "");
    EXPECT_EQ(gscale[kGs_VSense], 0);
    // The fix-ups still apply to the zeros: no division by a current scale of 0.
    EXPECT_EQ(gscale[kGs_ISense], 2.0f);
    EXPECT_EQ(SysParamText(kSp_CalibrationDate), "01-01-2000");
    EXPECT_EQ(SysParamNum(kSp_GaugeNullTemp), 21);
    // An area of 0 matches no kit, so it becomes kit 3.
    EXPECT_EQ(gPressKit, 3);

    // A file read whole rolls the backup again.
    WriteBytes(MainFile(), Golden());
    Profile::ClearCache();
    ASSERT_TRUE(ReadWriteSysFile(true));
    EXPECT_TRUE(gSysReadGaps.isEmpty());
    // The golden file reads without gaps, so the backup is written again, now under serial 1002.
    EXPECT_TRUE(ReadWriteSysFile(false, true));
    EXPECT_EQ(ReadBytes(root.file("VEVUravized1002.bak")).toStdString(), Golden().toStdString());
}

// A chiller limit that is missing, empty or not a number keeps what the file holds (and
// reads as 0) so that the Start names it; one beyond the program's set points is named by
// its value, and the ends of those set points are sound. Written again, the file holds what it held (a
// missing key comes back empty).
TEST_F(SysFileTest, ChillerLimitsKeepWhatTheFileHolds) {
    // A missing, empty or unreadable limit reads as 0 but is written back as it stood, and a limit
    // out of range keeps its value. Only missing and non-numeric limits are named in the warning,
    // not empty ones.
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool warned;        // among the missing or unreadable values
        double reads;       // SysParamNum
        const char* fault;  // "" when the limit is sound
        const char* written;
    } cases[] = {
        {"sound", "ChillerMax=35", "ChillerMax=35", false, 35, "", "35"},
        // The ends of what the program can set, and one degree beyond each.
        {"highest", "ChillerMax=35", "ChillerMax=80", false, 80, "", "80"},
        {"lowest", "ChillerMin=10", "ChillerMin=5", false, 5, "", "5"},
        {"above the highest", "ChillerMax=35", "ChillerMax=81", false, 81,
         "The system parameter file's ChillerMax (81) is not a chiller set point the program can set (5°C to "
         "80°C).",
         "81"},
        {"below the lowest", "ChillerMin=10", "ChillerMin=4", false, 4,
         "The system parameter file's ChillerMin (4) is not a chiller set point the program can set (5°C to "
         "80°C).",
         "4"},
        {"missing", "ChillerMax=35\r\n", "", true, 0, "The system parameter file's ChillerMax is missing.",
         ""},
        {"missing minimum", "ChillerMin=10\r\n", "", true, 0,
         "The system parameter file's ChillerMin is missing.", ""},
        {"empty", "ChillerMax=35", "ChillerMax=", false, 0,
         "The system parameter file's ChillerMax is empty.", ""},
        {"not a number", "ChillerMax=35", "ChillerMax=35 C", true, 0,
         "The system parameter file's ChillerMax (35 C) is not a number.", "35 C"},
        {"infinite", "ChillerMax=35", "ChillerMax=inf", true, 0,
         "The system parameter file's ChillerMax (inf) is not a number.", "inf"},
        {"too high", "ChillerMax=35", "ChillerMax=40000", false, 40000,
         "The system parameter file's ChillerMax (40000) is not a chiller set point the program can set (5°C "
         "to "
         "80°C).",
         "40000"},
        {"far too high", "ChillerMax=35", "ChillerMax=1e9", false, 1e9,
         "The system parameter file's ChillerMax (1000000000) is not a chiller set point the program can set "
         "(5°C to 80°C).",
         "1000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's `from` text tells which limit is being changed. Where `from` ends in CRLF,
        // replacing it with "" removes the whole line.
        const int index = QByteArray(c.from).startsWith("ChillerMin") ? kSp_ChillerMin : kSp_ChillerMax;
        const QString key = index == kSp_ChillerMin ? "ChillerMin" : "ChillerMax";
        WriteBytes(MainFile(), Golden().replace(c.from, c.to));
        Profile::ClearCache();
        if (c.warned) prompts.ExpectMsgBox("has missing or unreadable values, read as 0: " + key + ".");
        ASSERT_TRUE(ReadWriteSysFile(true));
        EXPECT_TRUE(prompts.AllAnswered());
        EXPECT_EQ(SysParamNum(index), c.reads);
        EXPECT_EQ(modUtils::ChillerLimitFault(index).toStdString(), QString::fromUtf8(c.fault).toStdString());
        ASSERT_TRUE(ReadWriteSysFile(false));
        Profile::ClearCache();
        // 1e9 is written back as 1000000000, the same form in which ChillerLimitFault names it.
        EXPECT_EQ(Profile::GetString(MainFile(), "SysParams", key), c.written);
    }
}

TEST_F(SysFileTest, BadContentFailsTheReadWithAReport) {
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        {"batch of five values", "Batch=1/2/3/4/5"},
        {"no batch", "Batch"},
        {"gauge table of 22 points", "LDTpts=22"},
        {"scale beyond single precision", "Scale1=1E+39 : V Sense Scale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCoreGlobals();
        WriteGoldenWith({c.line});
        ExpectReport();
        // Each of these lines fails the whole read, and the report names the reading phase.
        EXPECT_FALSE(ReadWriteSysFile(true));
        ASSERT_FALSE(prompts.Seen().empty());
        EXPECT_EQ(prompts.Seen().back().text.contains(" Reading file: "), true);
    }
    // 21 points is the most the table holds (the 18 the file lacks read as 0, and are named).
    ResetCoreGlobals();
    WriteGoldenWith({"LDTpts=21"});
    prompts.ExpectMsgBox("has missing or unreadable values, read as 0: LDT13, LDT23, LDT14,");
    EXPECT_TRUE(ReadWriteSysFile(true));
}

TEST_F(SysFileTest, ContentTheProgramDoesNotKnowIsKeptInPlace) {
    QStringList lines = FileLines(FIXTURES_DIR "/VEVUravized_known.dat");
    // Inserts the extra lines, in order, right after the first line that starts with `start`.
    const auto after = [&](const QString& start, const QStringList& extra) {
        const auto it =
            std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        ASSERT_NE(it, lines.end()) << start.toStdString();
        const qsizetype at = it - lines.begin() + 1;
        for (qsizetype i = 0; i < extra.size(); ++i) lines.insert(at + i, extra[i]);
    };
    lines.prepend("; Conduvant 1002, serviced 11/03/2025");
    after("SerialNumber=", {"ServiceCode=77"});
    after("Scale15=", {"Scale16=1.00250000000 : Old Scale A", "Scale17=0.99870000000 : Old Scale B"});
    after("[LDTdata]", {"; measured with gauge block set 4"});
    lines << "[Service]"
          << "Technician=J. Doe"
          << "LastVisit=11/03/2025";
    const QByteArray foreign = TextFile::EncodeCp1252(lines.join("\r\n") + "\r\n");
    WriteBytes(MainFile(), foreign);

    ASSERT_TRUE(ReadWriteSysFile(true));
    SysParams[kSp_SampleTemp] = 70.0;
    ASSERT_TRUE(ReadWriteSysFile(false));
    // The comment lines, unknown keys, extra scales and the foreign section all keep their places;
    // only SampleTemp changes. The file list also shows that no temporary file was left behind.
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(),
              QByteArray(foreign).replace("SampleTemp=50\r\n", "SampleTemp=70\r\n").toStdString());
    EXPECT_EQ(QDir(root.root()).entryList({"*VEVU*"}, QDir::Files | QDir::Hidden),
              QStringList{"VEVUravized.dat"});
}

TEST_F(SysFileTest, AfterAFailedReadNoFileIsWrittenUntilAReadSucceeds) {
    // A short batch list fails the read before the scale factors and the gauge table.
    WriteGoldenWith({"Batch=1/2/3/4/5"});
    const QByteArray before = ReadBytes(MainFile());
    ExpectReport();
    ASSERT_FALSE(ReadWriteSysFile(true));

    // The chiller falls back to manual control and saves; so does the session end.
    SysParams[kSp_ChillerControl] = 0.0;
    // Return values are not checked: what matters is that neither the main file nor a backup is
    // written after the failed read.
    ReadWriteSysFile(false);
    ReadWriteSysFile(false, true);
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), before.toStdString());
    EXPECT_EQ(QDir(root.root()).entryList({"*VEVU*"}, QDir::Files | QDir::Hidden),
              QStringList{"VEVUravized.dat"});

    // Once the file reads again, changes are saved again.
    WriteGoldenWith({});
    ASSERT_TRUE(ReadWriteSysFile(true));
    SysParams[kSp_SampleTemp] = 70.0;
    ASSERT_TRUE(ReadWriteSysFile(false));
    EXPECT_TRUE(FileLines(MainFile()).contains("SampleTemp=70"));
}

TEST_F(SysFileTest, MissingFileIsNamedAndTheReadFails) {
    prompts.ExpectMsgBox("Missing Application File:  " + MainFile(), Vb::vbOK, Vb::vbOKOnly, "");
    EXPECT_FALSE(ReadWriteSysFile(true));
}

// In limited operation, both writes report success yet leave the main file unchanged and make no
// backup.
TEST_F(SysFileTest, LimitedOperationWritesNothing) {
    WriteBytes(MainFile(), Golden());
    SetKnownValues();
    SysParams[kSp_SampleTemp] = 70.0;
    gbFullOperation = false;
    EXPECT_TRUE(ReadWriteSysFile(false));
    EXPECT_TRUE(ReadWriteSysFile(false, true));
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), Golden().toStdString());
    EXPECT_FALSE(QFileInfo::exists(root.file("VEVUravized1002.bak")));
}

TEST_F(SysFileTest, InterruptedWriteLeavesThePreviousFile) {
    WriteBytes(MainFile(), Golden());
    SetKnownValues();
    SysParams[kSp_SampleTemp] = 70.0;
    // The failed rename stands for a write cut short before the new file takes the old one's
    // place. The report names the writing phase, the old bytes stay, and no temporary file is
    // left.
    TextFile::SetFailRenameForTests(true);
    ExpectReport();
    EXPECT_FALSE(ReadWriteSysFile(false));
    ASSERT_FALSE(prompts.Seen().empty());
    EXPECT_TRUE(prompts.Seen().back().text.contains(" Writing file: "));
    EXPECT_EQ(ReadBytes(MainFile()).toStdString(), Golden().toStdString());
    EXPECT_EQ(QDir(root.root()).entryList({"*VEVU*"}, QDir::Files | QDir::Hidden),
              QStringList{"VEVUravized.dat"});
}

// An existing file in another letter case is read and rewritten in place; no file under the main
// name is created.
TEST_F(SysFileTest, FileOfAnotherLetterCaseIsTheSameFile) {
    const QString other = root.file("VEVUraVized.dat");
    WriteBytes(other, Golden());
    ASSERT_TRUE(ReadWriteSysFile(true));
    SysParams[kSp_SampleTemp] = 70.0;
    ASSERT_TRUE(ReadWriteSysFile(false));
    EXPECT_FALSE(QFileInfo::exists(MainFile()));
    EXPECT_TRUE(FileLines(other).contains("SampleTemp=70"));
}

TEST_F(SysFileTest, PlainPasswordIsAcceptedAndStoredHashedAtTheNextWrite) {
    // Surrounding spaces are dropped, while case counts: "kelvin42" and "" do not match.
    WriteGoldenWith({"Password=  " + kKnownPassword + "  "});
    ASSERT_TRUE(ReadWriteSysFile(true));
    EXPECT_TRUE(PasswordMatches(kKnownPassword));
    EXPECT_FALSE(PasswordMatches("kelvin42"));
    EXPECT_FALSE(PasswordMatches(""));

    ASSERT_TRUE(ReadWriteSysFile(false));
    const QByteArray bytes = ReadBytes(MainFile());
    EXPECT_FALSE(bytes.contains(kKnownPassword.toLatin1()));
    const QString stored = Profile::GetString(MainFile(), "SysParams", "Password");
    EXPECT_TRUE(stored.startsWith("pbkdf2$"));
    EXPECT_TRUE(PasswordHash::IsHash(stored));

    ResetCoreGlobals();
    gbFullOperation = true;
    ASSERT_TRUE(ReadWriteSysFile(true));
    // The stored hash is read back as it is; it is not hashed a second time.
    EXPECT_EQ(SysParamText(kSp_Password), stored);
    EXPECT_TRUE(PasswordMatches(kKnownPassword));
    EXPECT_FALSE(PasswordMatches("Kelvin4"));
}

TEST_F(SysFileTest, EmptyPasswordStaysEmpty) {
    SetKnownValues();
    SysParams[kSp_Password] = QString();
    ASSERT_TRUE(ReadWriteSysFile(false));
    EXPECT_TRUE(FileLines(MainFile()).contains("Password="));
}

// A comma in the cylinder area shows the regional settings form and ends the program through
// ProgramEnded, exactly once, before any file is written.
TEST_F(SysFileTest, CommaInCylinderAreaEndsTheProgramWithTheRegionalNotice) {
    EndRecorder ended;
    SetKnownValues();
    SysParams[kSp_CylinderArea] = QString("1,75");
    prompts.ExpectForm("frmSystemRegionalSettingsWarning");
    EXPECT_THROW(ReadWriteSysFile(false), ProgramEnded);
    EXPECT_EQ(ended.calls, 1);
    EXPECT_FALSE(QFileInfo::exists(MainFile()));
}

// The label is appended after " : " and cut off again. Indexes 0, 6 and 16 get an empty label.
TEST_F(SysFileTest, ScaleDataLabelAddsAndCuts) {
    const struct {
        short index;
        QString bare, labelled;
    } cases[] = {
        {1, "5.4", "5.4 : V Sense Scale"},
        {6, "0", "0 : "},
        {15, "7", "7 : LVDT Serial No."},
        {0, "1", "1 : "},
        {16, "1", "1 : "},
    };
    for (const auto& c : cases) {
        QString text = c.bare;
        ScaleDataLabel(c.index, text, true);
        EXPECT_EQ(text, c.labelled);
        ScaleDataLabel(c.index, text, false);
        EXPECT_EQ(text, c.bare);
    }
    QString shortText = " :";
    // A text with no complete " : " separator is left as it stands.
    ScaleDataLabel(1, shortText, false);
    EXPECT_EQ(shortText, " :");
}

}  // namespace
