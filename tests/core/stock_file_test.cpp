// The stock parameter file that lets the program start on a fresh machine with
// the simulated instrument: it is exactly what the writer makes of the stock
// values, and it reads back as a model 9121 calibrated like the simulator.
// ORVALIS_WRITE_STOCK=1 rewrites resources/stock/VEVUravized.dat from the values.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/model_constants.h"
#include "core/system_file.h"
#include "tests/support/test_env.h"

namespace {

const QString kStockFile = ORVALIS_SOURCE_RESOURCES "/stock/VEVUravized.dat";

void SetStockValues() {
    const std::pair<int, double> values[] = {
        {kSp_TesterModel, 9121},     {kSp_TestSampleArea, 1.327},
        {kSp_SerialNumber, 1001},    {kSp_Units, 0},
        {kSp_ThicknessData, 0},      {kSp_BatchType, 0},
        {kSp_SampleTemp, 50},        {kSp_ChillerMin, 10},
        {kSp_ChillerMax, 35},        {kSp_ChillerDefaultTemp, 18},
        {kSp_ChillerFixedTemp, 1},   {kSp_ChillerControl, 1},
        {kSp_PDFdataWrite, 1},       {kSp_AccuracyOption, 0},
        {kSp_GaugeNullTemp, 22},     {kSp_SleeveExpiration, 80},
        {kSp_PcomSlope, 1},          {kSp_PcomOffset, 0},
        {kSp_PfbakSlope, 1},         {kSp_PfbakOffset, 0},
        {kSp_MoistureSensor, 0},     {kSp_EnclosureSensor, 0},
        {kSp_NoFlowSensorSwitch, 0}, {kSp_LDTpts, 5},
    };
    for (const auto& [index, value] : values) SysParams[index] = value;
    SysParams[kSp_CylinderArea] = QVariant(1.75f);
    SysParams[kSp_CalibrationDate] = QString("12-12-2026");
    SysParams[kSp_Password] = QString();
    const char* batch[] = {"10", "20", "30", "40", "50", "60"};
    for (int i = 0; i < kSp_BatchCount; ++i) SysParams[kSp_Batch + i] = QString(batch[i]);
    gscale.fill(0);
    gscale[kGs_VSense] = 5.433f;
    gscale[kGs_ISense] = 2;
    for (int t = 0; t < 3; ++t) gscale[kGs_SlopeT1 + t] = 40;
    gscale[kGs_LVDTslope] = 0.05f;
    // A gauge table without corrections: no warning at start-up, no change to any reading.
    const float readings[] = {0, 0.02f, 0.05f, 0.1f, 0.2f};
    for (int p = 0; p < 5; ++p) gLdtTable[1][p] = readings[p];
    ModGlobals::SetModelConstants();
}

TEST(StockFile, IsWhatTheWriterMakesOfTheStockValues) {
    TempDataRoot root;
    ScriptedPrompt prompts;
    ResetCoreGlobals();
    gbFullOperation = true;
    SetStockValues();
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(false));
    const QByteArray written = ReadBytes(root.file("VEVUravized.dat"));
    if (qEnvironmentVariableIntValue("ORVALIS_WRITE_STOCK") == 1) WriteBytes(kStockFile, written);
    EXPECT_EQ(ReadBytes(kStockFile), written);
    ResetCoreGlobals();
}

TEST(StockFile, ReadsAsTheSimulatedInstrument) {
    TempDataRoot root;
    ScriptedPrompt prompts;
    ResetCoreGlobals();
    WriteBytes(root.file("VEVUravized.dat"), ReadBytes(kStockFile));
    ASSERT_TRUE(modFileUtils::ReadWriteSysFile(true));
    EXPECT_EQ(SysParamNum(kSp_TesterModel), 9121);
    EXPECT_FALSE(gbSecondModel);
    EXPECT_EQ(gPressKit, 1);
    EXPECT_EQ(gscale[kGs_VSense], 5.433f);
    EXPECT_EQ(gscale[kGs_ISense], 2.0f);  // nominal for the first model line: no reset
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(gscale[kGs_SlopeT1 + t], 40.0f);
        EXPECT_EQ(gscale[kGs_OffsetT1 + t], 0.0f);
    }
    EXPECT_EQ(SysParamText(kSp_CalibrationDate), "12-12-2026");
    EXPECT_EQ(SysParamText(kSp_Password), "");
    EXPECT_EQ(SysParamNum(kSp_ChillerControl), 1);
    EXPECT_EQ(SysParamNum(kSp_LDTpts), 5);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(gLdtTable[2][p], 0.0f);
    ResetCoreGlobals();
}

}  // namespace
