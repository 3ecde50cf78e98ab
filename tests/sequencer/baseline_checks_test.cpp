// Baseline data and the internal-resistance checks: the data-string parser and the
// lookup from tables, the stack check's verdicts, and the procedures on the globals.
#include "sequencer/baseline_checks.h"

#include <optional>

#include "core/globals.h"
#include "core/main_window.h"
#include "instrument/chiller/chiller_control.h"
#include "platform/errors.h"
#include "sequencer/sequencer_globals.h"
#include "tests/sequencer/sequencer_test_env.h"

using namespace BaselineMath;

namespace {

// Set when the abort of a bad baseline file shows its message to the operator.
constexpr bool kAbortShowsMessage = true;

// A data string as the data-file writer leaves it: power, voltage, current, Tc1..Tc3,
// then heat loss, interface RA and the chiller set point.
QString DataString(const QString& power, const QString& setPt) {
    // Nine comma-separated fields with Tc1 95.5, Tc2 80.5 and Tc3 25.5 fixed, so each expected row
    // below is worked from these three temperatures and the given power and set point.
    return power + ",48.1,6.2,95.5,80.5,25.5,2.84,0.010," + setPt;
}

}  // namespace

TEST(BaselineMathTest, RowFromDataString) {
    struct Case {
        const char* name;
        QString line;
        std::optional<InternalRRow> row;
        QString rest;  // what is left of the line after a good parse
    };
    // Each good row is {power, (Tc1-Tc2)/P, (Tc2-set point)/P, (Tc3-set point)/P}; for example 300
    // W at 18 gives 15/300, 62.5/300 and 7.5/300. The rest shows that the parse consumes the line
    // up to Tc3.
    const Case cases[] = {
        {"set point 18", DataString("300", "18"), InternalRRow{300, 15.0f / 300, 62.5f / 300, 7.5f / 300},
         "25.5,2.84,0.010,18"},
        {"one-digit set point reads as 0", DataString("150", "8"),
         InternalRRow{150, 15.0f / 150, 80.5f / 150, 25.5f / 150}, "25.5,2.84,0.010,8"},
        {"no comma after Tc3", "300,48,6,95.5,80.5,25.5", std::nullopt, {}},
        {"Tc3 missing", "300,48,6,95.5,80.5", std::nullopt, {}},
        {"no comma at all", "300", std::nullopt, {}},
        {"empty line", "", std::nullopt, {}},
        {"power 0", DataString("0", "18"), std::nullopt, {}},
        {"power not a number", DataString("P", "18"), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString line = c.line;
        // The line is passed as a copy because the parser cuts away what it has read.
        const std::optional<InternalRRow> row = RowFromDataString(line);
        ASSERT_EQ(row.has_value(), c.row.has_value());
        // A failed parse has no row, and its leftover line is not compared.
        if (!row) continue;
        // All four columns are compared with float tolerance, so the divisions need not match bit
        // for bit.
        for (size_t k = 0; k < 4; ++k) EXPECT_FLOAT_EQ((*row)[k], (*c.row)[k]) << "column " << k;
        EXPECT_EQ(line, c.rest);
    }
}

// The example table: 150 W with R12 0.05 over 90 W with 0.04, normal value 0.04.
TEST(BaselineMathTest, LookUp) {
    // Row 0 stays zero, so the points start at row 1, with power in column 0 and kinds 1 to 3 in
    // columns 1 to 3.
    InternalRTable table{};
    table[1] = {150, 0.05f, 0.5f, 0.001f};
    table[2] = {90, 0.04f, 0.4f, 0.001f};
    // The same table with its first point moved to 99.9 W, under 100.
    InternalRTable lowFirst = table;
    lowFirst[1][0] = 99.9f;
    InternalRTable full{};
    // Ten points at 159 down to 150 W, so none lies below 150 W.
    for (size_t i = 1; i <= 10; ++i) full[i] = {float(160 - i), 0.05f, 0.05f, 0.05f};

    struct Case {
        const char* name;
        const InternalRTable& table;
        short kind;
        float power;
        bool noLimit, baselineRunning;
        float expected;
    };
    // Worked values: at 120 W kind 1 is 0.04 + (120-90)/(150-90) x 0.01 = 0.045. At 45 W with no
    // limit it is 0.04 x 45/90 = 0.02. Kind 2 at 120 W is 0.45, which is clamped to 1.8 x 0.04 =
    // 0.072.
    const Case cases[] = {
        {"between the points", table, 1, 120, false, false, 0.045f},
        {"above the first point", table, 1, 200, false, false, 0.05f},
        {"at the first point: the second row is the first below", table, 1, 150, false, false, 0.05f},
        {"below the last point runs toward 0 at 0 W", table, 1, 45, true, false, 0.02f},
        {"... and is held at normal / 1.8", table, 1, 45, false, false, 0.04f / 1.8f},
        {"above normal x 1.8 is held there", table, 2, 120, false, false, 0.072f},
        {"... unless not limited", table, 2, 120, true, false, 0.45f},
        {"below normal / 1.8 is held there", table, 3, 120, false, false, 0.04f / 1.8f},
        {"below 3 W: normal", table, 1, 2.9f, false, false, 0.04f},
        {"at 3 W the table is used", table, 1, 3, true, false, 0.04f * 3 / 90},
        {"first point below 100 W: normal", lowFirst, 1, 120, false, false, 0.04f},
        {"during a baseline test: normal", table, 1, 120, false, true, 0.04f},
        {"every point at or above the power: normal", full, 1, 150, false, false, 0.04f},
        {"no such kind: normal", table, 4, 120, false, false, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0.04 is the normal value passed in and the clamp base throughout.
        EXPECT_FLOAT_EQ(LookUp(c.table, c.kind, c.power, 0.04f, c.noLimit, c.baselineRunning), c.expected);
    }
    // This checks the printed figure 0.0222 against normal/1.8.
    EXPECT_NEAR(0.04f / 1.8f, 0.0222f, 1e-4);
}

TEST(BaselineMathTest, JudgeStack) {
    struct Case {
        const char* name;
        float ratio23, rr30, power;
        int serial;
        bool ok;
        float messageKind, messageValue;
    };
    // Limits are Ratio23 1.9 (message kind 2) and RR30 1.8 (kind 3). At 100 W or below every case
    // passes. Serial 1140612 allows RR30 up to 3.6 and reports the value halved, so 3.7 is shown
    // as 1.85.
    const Case cases[] = {
        {"normal", 1, 1, 300, 9121001, true, 0, 0},
        {"Ratio23 at 1.9", 1.9f, 1, 300, 9121001, true, 0, 0},
        {"Ratio23 above 1.9", 1.91f, 1, 300, 9121001, false, 2, 1.91f},
        {"Ratio23 is judged first", 2, 3, 300, 9121001, false, 2, 2},
        {"RR30 at 1.8", 1, 1.8f, 300, 9121001, true, 0, 0},
        {"RR30 above 1.8", 1, 1.81f, 300, 9121001, false, 3, 1.81f},
        {"100 W or less always passes", 5, 5, 100, 9121001, true, 0, 0},
        {"the relaxed instrument passes up to 3.6", 1, 3.6f, 300, 1140612, true, 0, 0},
        {"... and is shown halved above it", 1, 3.7f, 300, 1140612, false, 3, 1.85f},
        {"... but not for Ratio23", 1.95f, 1, 300, 1140612, false, 2, 1.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StackVerdict v = JudgeStack(c.ratio23, c.rr30, c.power, c.serial);
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_FLOAT_EQ(v.messageKind, c.messageKind);
        EXPECT_FLOAT_EQ(v.messageValue, c.messageValue);
    }
}

namespace {

class BaselineChecks : public SequencerTest {
  protected:
    // Each test starts with the baseline globals reset and outside a baseline test, so a lookup
    // does not fall back to normal by accident.
    void SetUp() override {
        SequencerTest::SetUp();
        ResetBaselineGlobals();
        gbBaseLineTest = false;
    }
    // The flag and the serial number are globals, so they are put back for the tests that follow.
    void TearDown() override {
        gbBaseLineTest = false;
        gSerialNumber = 0;
    }
    void ExpectCorruptFileAbort() {
        // The expected message box is queued before the call that should raise it. The case's
        // AllAnswered check confirms it was shown.
        if (kAbortShowsMessage)
            prompt_.ExpectMsgBox("BaseLine File is Corrupt or Obsolete:\r\nPerform a new BaseLine Test",
                                 Vb::vbOK, Vb::vbOKOnly, "Invalid BaseLine File");
    }
    // The table counts as empty only if every value in every row is zero.
    bool TableIsEmpty() const {
        for (const auto& row : gInternalRTable)
            for (float v : row)
                if (v != 0) return false;
        return true;
    }

    // The recorded calls let a test count writes such as SaveBLCheck.
    FakeTestData data_{&calls_};
};

}  // namespace

// A file's sections fill rows 1..n; a new file starts afresh at its first section, and
// the lookups then use it.
TEST_F(BaselineChecks, SectionsFillTheTableAndTheLookupUsesIt) {
    // This row comes from no parsed section, so it can only be zero afterwards if section 1
    // cleared the table.
    gInternalRTable[7] = {40, 1, 1, 1};  // from an older file
    QString first = "150,48,3.1,86,80,25.5,2.1,0.010,18";
    QString second = "90,40,2.2,81.6,78,23.4,1.5,0.010,18";
    ASSERT_TRUE(modUtils::ParseBaselineLine(first, 1));
    ASSERT_TRUE(modUtils::ParseBaselineLine(second, 2));
    EXPECT_FLOAT_EQ(gInternalRTable[7][0], 0) << "the first section clears the table";
    // Section 1 gives Tc1-Tc2 = 86-80 = 6 at 150 W. Section 2 gives Tc3-18 = 23.4-18 = 5.4 at 90
    // W.
    EXPECT_NEAR(gInternalRTable[1][1], 6.0f / 150, 1e-6);
    EXPECT_NEAR(gInternalRTable[2][3], 5.4f / 90, 1e-6);
    // R12 0.04 at both points; R20 62/150 and 60/90, held at 1.8 x normal.
    EXPECT_NEAR(modUtils::InternalResistanceStats(1, 120, false), 0.04f, 1e-6);
    // R20 is 62/150 ≈ 0.41 and 60/90 ≈ 0.67, both well above 1.8 times normal, so the limit is
    // what comes back.
    EXPECT_FLOAT_EQ(modUtils::InternalResistanceStats(2, 120, false), gConst[23] * 1.8f);
    gbBaseLineTest = true;
    // The same lookup during a baseline test returns the normal value itself.
    EXPECT_FLOAT_EQ(modUtils::InternalResistanceStats(2, 120, false), gConst[23]);
}

TEST_F(BaselineChecks, ABadSectionClearsTheTableAndAbortsTheTest) {
    struct Case {
        const char* name;
        QString line;
        short n;
    };
    // Row 11 is past the ten rows the table fills, so it fails even though the line is good.
    const Case cases[] = {
        {"too few commas", "150,48,3.1,86,80", 2},
        {"power 0", "0,48,3.1,86,80,25.5,2.1,0.010,18", 2},
        {"an eleventh section", "150,48,3.1,86,80,25.5,2.1,0.010,18", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is refilled before each case so that the clearing can be seen every time.
        gInternalRTable[1] = {150, 0.04f, 0.4f, 0.05f};
        ExpectCorruptFileAbort();
        QString line = c.line;
        EXPECT_FALSE(modUtils::ParseBaselineLine(line, c.n));
        EXPECT_TRUE(TableIsEmpty());
        EXPECT_TRUE(prompt_.AllAnswered());
    }
}

// At the end of a baseline point (state 5, the 30-reading means) at set point 18: the
// normal stack gives Tc2 33 and Tc3 28 at 200 W.
TEST_F(BaselineChecks, StackCheckAtTheEndOfABaselinePoint) {
    struct Case {
        const char* name;
        float power, tc2, tc3;
        int serial;
        bool ok;
        const char* message;  // nullptr: none
    };
    // Against the normal stack (Tc2-Tc3 = 5 K, Tc3-18 = 10 K at 200 W), Tc2 38 doubles the first
    // gap to 10 K (+200%) and Tc3 37 makes the second 19 K (+190%). On the relaxed serial, 40 K is
    // four times normal and is shown halved as +200%.
    const Case cases[] = {
        {"normal", 200, 33, 28, 9121001, true, nullptr},
        {"Tc2 to Tc3 twice normal", 200, 38, 28, 9121001, false,
         "The Tc2-to-Tc3 thermal resistance is +200%"},
        {"Tc3 to coolant 1.9 x normal", 200, 42, 37, 9121001, false,
         "The Tc3-to-coolant thermal resistance is +190%"},
        {"the relaxed instrument at 3 x normal", 200, 53, 48, 1140612, true, nullptr},
        {"the relaxed instrument at 4 x normal", 200, 63, 58, 1140612, false,
         "The Tc3-to-coolant thermal resistance is +200%"},
        {"100 W", 100, 63, 58, 9121001, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared for every case so that calls[0] is this case's SaveBLCheck.
        data_.log().Clear();
        gTestState = 5;
        gChillerSetPt = 18;
        gPowerCmd = c.power;
        gReadings[2][5] = c.tc2;
        gReadings[3][5] = c.tc3;
        gSerialNumber = c.serial;
        if (c.message) prompt_.ExpectForm("frmGeneralMessage");
        // The count before the call proves the check adds exactly one prompt.
        const size_t seen = prompt_.Seen().size();
        EXPECT_EQ(modUtils::InternalResistanceCheck(), c.ok);
        if (c.message) {
            ASSERT_EQ(prompt_.Seen().size(), seen + 1);
            const QVariantMap& args = prompt_.Seen().back().args;
            EXPECT_EQ(args["title"].toString(), "Abnormal Internal Resistances");
            const QString expected =
                QString(c.message) +
                " of normal.\r\nSee the Troubleshooting section of the Operators Manual. \r\n"
                "If this problem persists, contact Brenmark.";
            EXPECT_EQ(args["message"].toString().toStdString(), expected.toStdString());
        }
        // The check file gets its block every time.
        ASSERT_EQ(data_.log().Count("SaveBLCheck"), 1);
        const QString args = data_.log().calls[0].args;
        // These are the baseline resistances in K/W. In the normal case they are 15/200 = 0.075
        // and 10/200 = 0.05.
        const float r20 = (c.tc2 - 18) / c.power, r30 = (c.tc3 - 18) / c.power;
        EXPECT_TRUE(args.startsWith(FakeArg(r20) + ", " + FakeArg(r30) + ", ")) << args.toStdString();
        EXPECT_TRUE(args.endsWith(", 1.8")) << args.toStdString();
    }
}

// Without a power command there is nothing to divide by: the finish's handler gets the error.
TEST_F(BaselineChecks, StackCheckWithoutPowerIsAnError) {
    gTestState = 5;
    gPowerCmd = 0;
    // With power 0 the call throws before it writes a check block.
    EXPECT_THROW(modUtils::InternalResistanceCheck(), OrvalisError);
    EXPECT_EQ(data_.log().Count("SaveBLCheck"), 0);
}

TEST_F(BaselineChecks, OnlyTheTwoKindsHaveAMessage) {
    // Kinds 1 and 2.5 are neither of the two verdict kinds, 2 and 3, so neither shows anything.
    modUtils::InternalResistanceMsg(1.0f, 2.0f);
    modUtils::InternalResistanceMsg(2.5f, 2.0f);
    EXPECT_TRUE(prompt_.Seen().empty());
}
