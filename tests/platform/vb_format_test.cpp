/*
 * Tests the Basic-style number and date helpers: Format with numeric, sectioned, scientific, named
 * and date patterns; the general texts of Str and StrSingle; banker's rounding and the overflow
 * checks of CInt and CLng; and the parsing in Val and IsNumeric. Most tests are tables, and each
 * failure message shows the input and its pattern. RoundAsShown is checked against Format's text
 * read back through Val, over fixed and seeded random values.
 */
#include "platform/vb_format.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/errors.h"

namespace {

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

// Format rounds halves away from zero, unlike RoundHalfEven below. A trailing comma scales by
// 1000, so 1234567 with "#,##0," gives 1,235. A second section formats negatives without their
// sign, and a third formats zero.
TEST(VbFormat, NumericPatterns) {
    const FormatCase cases[] = {
        // Whole numbers; "#" writes zero as nothing.
        {0, "#", ""},
        {7, "#", "7"},
        {1234567, "#", "1234567"},
        {0.4, "#", ""},
        {0.5, "#", "1"},
        {0, "0", "0"},
        {2.5, "0", "3"},  // half away from zero, not to even
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {7, "00", "07"},
        {123, "00", "123"},
        {5, "000", "005"},
        {42, "####", "42"},
        // Decimals.
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},  // rounded from its 15-digit decimal form
        {1.005, "0.00", "1.01"},
        {0.05, "0.0", "0.1"},
        {-1.25, "0.0", "-1.3"},
        {23.45, "0.0", "23.5"},
        {9.96, "0.0", "10.0"},
        {99.999, "0.00", "100.00"},
        {1.23456, "0.000", "1.235"},
        {-0.0004, "0.000", "-0.000"},  // the sign stays, as Format writes it
        {0, "0.0000", "0.0000"},
        {0.12345, ".0000", ".1235"},
        {1.5, ".00", "1.50"},  // whole part shows without a placeholder
        {0.5, "#.0", ".5"},
        {12.25, "#.0", "12.3"},
        {1.5, "#.00", "1.50"},
        {1, "#.##", "1."},  // the point stays without decimals
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {1.234, "#0.00", "1.23"},
        {0.5, "##0.00", "0.50"},
        {123.45, "###.0", "123.5"},
        {0.5, "###0.00", "0.50"},
        {1234.567, "###0.00", "1234.57"},
        {-2, "###0.00", "-2.00"},
        {0.123456789012345, "0.00000000000", "0.12345678901"},
        {1.0 / 3, "0.00000000000", "0.33333333333"},
        // Grouping, scaling and percent.
        {1234567.891, "#,##0", "1,234,568"},
        {999, "#,##0", "999"},
        {0, "#,##0", "0"},
        {1234.5, "#,##0.###", "1,234.5"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0.0%", "25.6%"},
        {1, "0%", "100%"},
        // Scientific.
        {12345, "0.00E+00", "1.23E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {0, "0.00E+00", "0.00E+00"},
        {-12345, "0.000E+00", "-1.235E+04"},
        {99999, "0.00E+00", "1.00E+05"},  // rounding carries into the exponent
        {12345, "0.00E-00", "1.23E04"},
        {0.000012345, "0.0000#E-#", "1.2345E-5"},
        {0.0000123456, "0.0000#E-#", "1.23456E-5"},
        {2.5e-7, "0.0000#E-#", "2.5000E-7"},
        {12345, "00.00E+00", "12.35E+03"},
        // Literals and sections.
        {5, "0 \\m\\m", "5 mm"},
        {5, "\"T=\"0.0", "T=5.0"},
        {-5, "0.0;(0.0)", "(5.0)"},
        {0, "0.0;(0.0);\"zero\"", "zero"},
        {3, "0.0;(0.0);\"zero\"", "3.0"},
        // Named patterns.
        {1234.5, "Standard", "1,234.50"},
        {0.5, "Fixed", "0.50"},
        {0.25, "Percent", "25.00%"},
        {1234.5, "", "1234.5"},
    };
    // Each failure prints the value and the pattern.
    for (const auto& c : cases)
        EXPECT_EQ(Vb::Format(c.value, c.pattern).toStdString(), c.expected)
            << c.value << " with \"" << c.pattern << "\"";
}

TEST(VbFormat, SingleRoundsFromSevenDigits) {
    // 1.15f is 1.14999997...; as a Single it is 1.15 and rounds up.
    EXPECT_EQ(Vb::Format(1.15f, "0.0"), "1.2");
    EXPECT_EQ(Vb::Format(double(1.15f), "0.0"), "1.1");
    // Integer overloads take the same patterns, and an int zero with "#" is empty just as a double
    // zero is.
    EXPECT_EQ(Vb::Format(short(7), "#"), "7");
    EXPECT_EQ(Vb::Format(0, "#"), "");
}

// The shown-and-read-back rounding the power history keeps its rows with must agree
// with the texts, halves and the 7 significant digits of a single included.
TEST(VbFormat, RoundAsShownReadsBackWhatFormatShows) {
    // Indexed by the number of decimals, 0 to 4.
    const QString patterns[] = {"#", "0.0", "0.00", "0.000", "0.0000"};
    std::vector<float> values{0.0f,    0.5f,      1.5f,     2.5f,    -2.5f,   0.125f, 0.0625f, 1234567.5f,
                              83.05f,  -0.0049f,  0.00005f, 199.95f, 9.9995f, 1e-9f,  -1e-9f,  3e7f,
                              12.345f, 0.049999f, 100.0f,   -7.25f,  0.35f,   2.675f, 1.005f,  4.4445f};
    // The fixed seed gives the same 2000 values on each run, so a failure reproduces.
    std::mt19937 random(5470);
    std::uniform_real_distribution<float> spread(-500.0f, 500.0f);
    for (int i = 0; i < 2000; ++i) values.push_back(spread(random));
    for (float v : values)
        for (int decimals = 0; decimals <= 4; ++decimals) {
            // The reference is the shown text read back with Val and narrowed to float.
            // RoundAsShown must equal it exactly, not just nearly.
            const float viaText = static_cast<float>(Vb::Val(Vb::Format(v, patterns[decimals])));
            EXPECT_EQ(Vb::RoundAsShown(v, decimals), viaText) << v << " with " << decimals << " decimals";
        }
}

// Patterns ignore case. "mm" is the month unless it follows hours, "nn" is always minutes, half
// past midnight shows hour 12 in the AM/PM forms, the am/pm marker keeps the pattern's case, and
// "q" gives the quarter.
TEST(VbFormat, DatePatterns) {
    const QDateTime t(QDate(2026, 3, 7), QTime(14, 5, 9));
    const QDateTime morning(QDate(2026, 12, 25), QTime(0, 30, 0));
    const struct {
        QDateTime when;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {t, "mm-dd-yyyy", "03-07-2026"},
        {t, "MM-DD-YYYY", "03-07-2026"},
        {t, "MMDDYYYY", "03072026"},
        {t, "m/d/yy", "3/7/26"},
        {t, "hh:nn:ss", "14:05:09"},
        {t, "hh:mm:ss", "14:05:09"},  // mm after hh is minutes
        {t, "HH:MM:SS", "14:05:09"},
        {t, "h:m", "14:5"},
        {t, "nn:ss", "05:09"},
        {t, "mm/dd/yyyy hh:nn:ss", "03/07/2026 14:05:09"},
        {t, "mm-dd-yyyy hh:mm:ss", "03-07-2026 14:05:09"},
        {t, "mmm d, yyyy", "Mar 7, 2026"},
        {t, "mmmm d", "March 7"},
        {t, "dddd", "Saturday"},
        {t, "ddd", "Sat"},
        {t, "yyyy", "2026"},
        {t, "h:nn AM/PM", "2:05 PM"},
        {morning, "hh:nn am/pm", "12:30 am"},
        {morning, "h A/P", "12 A"},
        {morning, "\"Day \"d", "Day 25"},
        {morning, "q", "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vb::FormatDate(c.when, c.pattern).toStdString(), c.expected) << "\"" << c.pattern << "\"";
}

// Str keeps 15 significant digits, so 123456789012345 stays plain while 1e15 becomes 1E+15. Small
// values like 1/30 switch to an exponent of at least two digits. StrSingle keeps 7 digits, so
// 12345678 becomes 1.234568E+07.
TEST(VbFormat, GeneralNumberText) {
    const struct {
        double value;
        const char* expected;
    } doubles[] = {
        {0, "0"},
        {5, "5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1.0 / 30, "3.33333333333333E-02"},
        {0.00001, "0.00001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {-1.5e-20, "-1.5E-20"},
    };
    for (const auto& c : doubles) EXPECT_EQ(Vb::Str(c.value).toStdString(), c.expected) << c.value;

    EXPECT_EQ(Vb::StrSingle(0.1f), "0.1");
    EXPECT_EQ(Vb::StrSingle(23.45f), "23.45");
    EXPECT_EQ(Vb::StrSingle(1.0f / 3), "0.3333333");
    EXPECT_EQ(Vb::StrSingle(12345678.0f), "1.234568E+07");
}

// Halves go to the even digit: 0.5 to 0, 1.5 to 2, and 0.125 at two digits to 0.12.
TEST(VbFormat, BankersRoundingAndOverflow) {
    const struct {
        double value;
        int digits;
        double expected;
    } rounds[] = {
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {-3.5, 0, -4},    {2.4, 0, 2},
        {2.6, 0, 3}, {0.5, 0, 0}, {1.5, 0, 2},   {0.125, 2, 0.12}, {0.375, 2, 0.38},
    };
    for (const auto& c : rounds)
        EXPECT_DOUBLE_EQ(Vb::RoundHalfEven(c.value, c.digits), c.expected) << c.value;

    EXPECT_EQ(Vb::CInt(2.5), 2);
    EXPECT_EQ(Vb::CInt(-2.5), -2);
    EXPECT_EQ(Vb::CInt(32767.4), 32767);
    EXPECT_EQ(Vb::CInt(-32768.5), -32768);
    // CInt rounds half to even before checking its range. 32767.5 rounds to 32768 and overflows,
    // while -32768.5 rounds to -32768 and fits. NaN overflows too.
    for (double bad : {32767.5, -32769.0, 1e10, std::nan("")}) {
        try {
            Vb::CInt(bad);
            ADD_FAILURE() << "no overflow for " << bad;
        } catch (const OrvalisError& e) {
            EXPECT_EQ(e.Number(), 6);
            EXPECT_EQ(e.Description(), "Overflow");
        }
    }
    // CLng's range is wider: 100000.5 rounds to the even 100000, while 3e9 throws.
    EXPECT_EQ(Vb::CLng(100000.5), 100000);
    EXPECT_THROW(Vb::CLng(3e9), OrvalisError);
}

// Val skips whitespace anywhere, so "1 2" reads as 12, and stops at the first character that
// cannot continue the number. Hex of up to four digits is a signed 16-bit value, so &HFFFF is -1
// but &H10000 is 65536. "d" also marks an exponent.
TEST(VbFormat, ValReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"  12.5abc", 12.5}, {"&HFF", 255},
        {"&hff", 255},       {"&HFFFF", -1},
        {"&H10000", 65536},  {"&O17", 15},
        {"abc", 0},          {"", 0},
        {"1 2", 12},         {"-3.2e2x", -320},
        {"1e3", 1000},       {"1d2", 100},
        {"1,5", 1},          {"+7", 7},
        {".5", 0.5},         {"-", 0},
        {"1e", 1},           {"\t-4 .2\n5", -4.25},
        {"12-3", 12},        {"$5", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Vb::Val(c.text), c.expected) << "\"" << c.text << "\"";
    // A number too large for a double throws instead of returning infinity.
    EXPECT_THROW(Vb::Val("1e999"), OrvalisError);
}

// The whole text, apart from surrounding spaces, must be a number. A grouping comma inside is
// accepted ("1,000") but not in front (",5"), and "1 2" fails even though Val reads 12.
TEST(VbFormat, IsNumeric) {
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {
        {"12", true},    {" 12 ", true}, {"-1.5", true},  {"+3", true},   {".5", true},   {"5.", true},
        {"1e5", true},   {"1E-5", true}, {"1,000", true}, {"&HFF", true}, {"", false},    {".", false},
        {"-", false},    {"+", false},   {"12a", false},  {"1e", false},  {"1e-", false}, {"1.2.3", false},
        {"&HXY", false}, {"1 2", false}, {"-.", false},   {",5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Vb::IsNumeric(c.text), c.numeric) << "\"" << c.text << "\"";
}

}  // namespace
