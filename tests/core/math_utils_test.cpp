/*
 * Tests the least-squares and matrix helpers of modMathUtils. GetSlopeAndInter and PolynomialFit
 * leave their coefficients in the shared gFitCoef matrix. A failed fit is reported through a
 * single message box, while the caller's outputs stay untouched and the program carries on.
 * Matrices carry their own lower bounds (row0, col0), so ExpectNear compares element by element
 * relative to those bounds. The product, inverse and transpose tests check both values and
 * dimensions, including the messages returned for refused input.
 */
#include "core/math_utils.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/test_env.h"

namespace {

using modMathUtils::Matrix;

// These texts are matched exactly against the messages shown, spelling included.
const QString kSingular = "Error: Matrix determinant = 0 - no inverse exists!";
const QString kFitMessage = "Mattrix in PolynominalFit from GetSlopeAndInter: \r\n";

// Dimensions are checked with ASSERT first so a size mismatch stops before any indexing. Elements
// are read relative to the matrix's own lower bounds, so a 1-based matrix compares with a 0-based
// expected table.
void ExpectNear(const Matrix& m, const std::vector<std::vector<double>>& expected, double tol = 1e-12) {
    ASSERT_EQ(m.rows, int(expected.size()));
    ASSERT_EQ(m.cols, int(expected[0].size()));
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c)
            EXPECT_NEAR(m(m.row0 + r, m.col0 + c), expected[r][c], tol) << "(" << r << ", " << c << ")";
}

TEST(LeastSquares, ExactLine) {
    ScriptedPrompt p;  // no message on success
    float slope = -1, intercept = -1;
    bool ok = false;
    // The points (0,1), (1,3) and (2,5) lie on y = 2x + 1, so the fit must be exact, and gFitCoef
    // comes back as a 2 x 1 column.
    modMathUtils::GetSlopeAndInter({0, 1, 2}, {1, 3, 5}, slope, intercept, ok);
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(slope, 2);
    EXPECT_FLOAT_EQ(intercept, 1);
    EXPECT_EQ(modMathUtils::gFitCoef.rows, 2);
    EXPECT_EQ(modMathUtils::gFitCoef.cols, 1);
}

TEST(LeastSquares, PolynomialThroughChosenPoints) {
    // y = 1 - 2x + 0.5x² on points 1..5; points 0 and 6 are outside the range and wild.
    std::vector<double> x{-100, 0, 1, 2, 3, 4, 100}, y(x.size());
    for (size_t k = 0; k < x.size(); ++k) y[k] = 1 - 2 * x[k] + 0.5 * x[k] * x[k];
    y[0] = y[6] = 1e6;
    QString failure = "stale";
    // The fit uses indices 1 to 5 only (x from 0 to 4) with degree 2, so the wild values at both
    // ends must not disturb it. Coefficients come back constant first, and the stale failure text
    // must be cleared.
    modMathUtils::PolynomialFit(x, y, 1, 5, 2, failure);
    EXPECT_EQ(failure, "");
    ExpectNear(modMathUtils::gFitCoef, {{1}, {-2}, {0.5}}, 1e-9);
}

TEST(LeastSquares, FailuresReachTheOperatorAndTheProgramGoesOn) {
    // Each case must set ok to false, leave slope and intercept at 7 and 8, and show exactly one
    // message made of the fit prefix plus the failure text, without ending the program.
    const struct {
        std::vector<double> x, y;
        QString failure;
    } cases[] = {
        {{2, 2, 2}, {1, 2, 3}, kSingular},                                      // all x equal
        {{0}, {4}, kSingular},                                                  // a single point
        {{}, {}, kSingular},                                                    // no points at all
        {{0, 1, 2}, {1, 3}, "Error in PolynomialFit: Subscript out of range"},  // y shorter than x
        {{1e200, 2e200}, {1, 2}, "Error in PolynomialFit: Overflow"},
    };
    for (const auto& c : cases) {
        EndRecorder ended;
        ScriptedPrompt p;
        p.ExpectMsgBox(kFitMessage + c.failure, Vb::vbOK, Vb::vbOKOnly, "");
        float slope = 7, intercept = 8;
        bool ok = true;
        modMathUtils::GetSlopeAndInter(c.x, c.y, slope, intercept, ok);
        EXPECT_FALSE(ok) << c.failure.toStdString();
        EXPECT_EQ(slope, 7);
        EXPECT_EQ(intercept, 8);
        EXPECT_EQ(ended.calls, 0);
        ASSERT_EQ(p.Seen().size(), 1u);
        EXPECT_EQ(p.Seen()[0].text, kFitMessage + c.failure);
    }
}

TEST(MatrixHelpers, Product) {
    const Matrix a = Matrix::FromRows({{1, 2, 3}, {4, 5, 6}});
    const Matrix b = Matrix::FromRows({{7, 8}, {9, 10}, {11, 12}});
    Matrix c;
    // The first element of the product is 1*7 + 2*9 + 3*11 = 58.
    EXPECT_EQ(modMathUtils::GetMatrixProduct(a, b, c), "");
    ExpectNear(c, {{58, 64}, {139, 154}});

    // A 1 x 1 result.
    EXPECT_EQ(modMathUtils::GetMatrixProduct(Matrix::FromRows({{1, 2}}), Matrix::FromRows({{3}, {4}}), c),
              "");
    ExpectNear(c, {{11}});

    // Inner dimensions that differ: the library refuses, C stays dimensioned and empty.
    EXPECT_EQ(modMathUtils::GetMatrixProduct(a, Matrix::FromRows({{1, 2}, {3, 4}}), c),
              "Error in GetMatrixProduct: Matrix dimensions must agree");
    ExpectNear(c, {{0, 0}, {0, 0}});

    // Equal sizes but upper bounds that differ (A's columns from 1): the product is
    // formed and the mismatch is still reported.
    Matrix a1(1, 2, 0, 1);
    a1(0, 1) = 1;
    a1(0, 2) = 2;
    EXPECT_EQ(modMathUtils::GetMatrixProduct(a1, Matrix::FromRows({{3}, {4}}), c),
              "Error: incompatible number of rows & columns for matrix multiplication");
    EXPECT_EQ(c(0, 0), 11);
}

TEST(MatrixHelpers, Inverse) {
    // A zero first pivot needs a row exchange.
    Matrix a = Matrix::FromRows({{0, 2, 1}, {1, 1, 0}, {2, 0, 1}});
    // The untouched copy times the result must give the identity, which checks the inverse without
    // listing its values.
    const Matrix original = a;
    EXPECT_EQ(modMathUtils::GetMatrixInverse(a), "");
    Matrix product;
    ASSERT_EQ(modMathUtils::GetMatrixProduct(original, a, product), "");
    ExpectNear(product, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});

    Matrix two = Matrix::FromRows({{4, 7}, {2, 6}});
    EXPECT_EQ(modMathUtils::GetMatrixInverse(two), "");
    // The determinant is 4*6 - 7*2 = 10, so the inverse is [[6, -7], [-2, 4]] divided by 10.
    ExpectNear(two, {{0.6, -0.7}, {-0.2, 0.4}});

    // A nearly singular matrix whose determinant is not exactly 0 is inverted.
    Matrix near = Matrix::FromRows({{1, 1}, {1, 1 + 1e-12}});
    EXPECT_EQ(modMathUtils::GetMatrixInverse(near), "");

    // Proportional rows give a determinant of 0; the message is returned and the matrix is left as
    // it was.
    Matrix singular = Matrix::FromRows({{1, 2}, {2, 4}});
    EXPECT_EQ(modMathUtils::GetMatrixInverse(singular), kSingular);
    ExpectNear(singular, {{1, 2}, {2, 4}});  // unchanged

    Matrix none;
    EXPECT_EQ(modMathUtils::GetMatrixInverse(none), "Error: input matrix is not an array");
    Matrix wide = Matrix::FromRows({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(modMathUtils::GetMatrixInverse(wide), "Error in GetMatrixInverse: Matrix must be square");
}

TEST(MatrixHelpers, TransposeRebasesToZero) {
    Matrix a(3, 2, 1, 1);  // rows 1..3, columns 1..2
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) a(r, c) = 10 * r + c;
    // The 3 x 2 matrix with bounds from 1 becomes 2 x 3 with bounds from 0, so a(2, 0) lies past
    // the last row and throws OrvalisError.
    modMathUtils::TransposeMatrix(a);
    EXPECT_EQ(a.row0, 0);
    EXPECT_EQ(a.col0, 0);
    EXPECT_EQ(a.RowUpper(), 1);
    EXPECT_EQ(a.ColUpper(), 2);
    ExpectNear(a, {{11, 21, 31}, {12, 22, 32}});
    EXPECT_THROW(a(2, 0), OrvalisError);
}

}  // namespace
