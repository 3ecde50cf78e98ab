// The model constants of each accepted model code, and the end of the program
// for any other code.
#include "core/model_constants.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/system_file.h"
#include "tests/support/test_env.h"

namespace {

using Row = std::array<float, 25>;
// The 25 constants expected for the first and second model lines, compared exactly as floats.
const Row kFirst = {0.01f, 6.8f, 50,  300, 45, 0,         0.38f, 1.327f, 2.58f, 500,    100,    10,   3,
                    90,    100,  145, 145, 20, 0.000078f, 9,     0.25f,  0.04f, 0.008f, 0.075f, 0.05f};
const Row kSecond = {0.0075f, 12.8f, 53,  600, 0,  3.84f,     0.52f, 1.327f, 2.9f,  500,    200,    10,   3,
                     220,     230,   300, 350, 19, 0.000078f, 12,    0.2f,   0.07f, 0.008f, 0.075f, 0.05f};

// Returns a copy with its last entry (index 24) replaced; model 9100 differs from 9101 only there.
Row WithR30(Row row, float r30) {
    row[24] = r30;
    return row;
}

class ModelConstantsTest : public ::testing::Test {
  protected:
    // Resetting the globals keeps values left by an earlier test from meeting the expectations.
    void SetUp() override { ResetCoreGlobals(); }
};

TEST_F(ModelConstantsTest, EachAcceptedModelGetsItsRow) {
    const struct {
        double model;
        Row row;
        bool secondModel;
    } cases[] = {
        {9100, WithR30(kFirst, 0.012f), false},
        {9101, kFirst, false},
        {9121, kFirst, false},
        {9201, kSecond, true},
        {9221, kSecond, true},
    };
    // Every accepted model gets the same four press-kit pairs and the same equilibrium limits.
    const std::array<std::array<float, 2>, 4> kits = {
        {{0.878f, 0.32f}, {1.75f, 0.448f}, {3.142f, 0.672f}, {7.069f, 1.232f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        SysParams[kSp_TesterModel] = c.model;
        ModGlobals::SetModelConstants();
        EXPECT_EQ(gConst, c.row);
        EXPECT_EQ(gbSecondModel, c.secondModel);
        EXPECT_EQ(gPressKits, kits);
        EXPECT_EQ(gEquilibLimit, (std::array<float, 2>{4, 1}));
    }
}

// Going from 9221 back to 9100 must rewrite the whole row and clear gbSecondModel, keeping nothing
// from the second model.
TEST_F(ModelConstantsTest, ChangingTheModelLineReplacesEveryValue) {
    SysParams[kSp_TesterModel] = 9221.0;
    ModGlobals::SetModelConstants();
    SysParams[kSp_TesterModel] = 9100.0;
    ModGlobals::SetModelConstants();
    EXPECT_EQ(gConst, WithR30(kFirst, 0.012f));
    EXPECT_FALSE(gbSecondModel);
}

TEST_F(ModelConstantsTest, UnknownModelEndsTheProgram) {
    // 9200, zero and an empty value all count as unknown. Each shows the titled message, calls End
    // once and unwinds with ProgramEnded.
    for (const QVariant& model : {QVariant(9200.0), QVariant(0.0), QVariant()}) {
        SCOPED_TRACE(model.toString().toStdString());
        ScriptedPrompt prompts;
        EndRecorder ended;
        prompts.ExpectMsgBox("Unknown tester model number stored in Sysparam.dat", Vb::vbOK, Vb::vbOKOnly,
                             "Conduvant Model Error");
        SysParams[kSp_TesterModel] = model;
        EXPECT_THROW(ModGlobals::SetModelConstants(), ProgramEnded);
        EXPECT_EQ(ended.calls, 1);
    }
}

// The same check runs while the system file is read, with a shorter message text, so the program
// ends before ReadWriteSysFile returns.
TEST_F(ModelConstantsTest, UnknownModelInTheFileEndsTheProgramDuringTheRead) {
    TempDataRoot root;
    ScriptedPrompt prompts;
    EndRecorder ended;
    WriteBytes(root.file("VEVUravized.dat"), "[SysParams]\r\nTesterModel=9200\r\nBatch=/////\r\n");
    prompts.ExpectMsgBox("Unknown tester model number", Vb::vbOK, Vb::vbOKOnly, "Conduvant Model Error");
    EXPECT_THROW(modFileUtils::ReadWriteSysFile(true), ProgramEnded);
    EXPECT_EQ(ended.calls, 1);
}

}  // namespace
