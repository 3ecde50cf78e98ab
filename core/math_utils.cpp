/*
 * Fits least-squares polynomials through the normal equations and leaves the coefficients in the
 * shared gFitCoef. PolynomialFit builds the sums matrix (sums of x to the power i + j) and the
 * right-hand side (sums of x^i times y). It inverts the sums matrix, transposes it, then
 * multiplies it by the right-hand side. Private helpers do the dense product, the LU determinant
 * and the Gauss-Jordan inverse on row-major cells. The public wrappers turn a thrown OrvalisError
 * into a failure text. GetSlopeAndInter runs a first-order fit over all points and shows any
 * failure to the operator.
 */
#include "core/math_utils.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "platform/errors.h"
#include "platform/prompt.h"

namespace modMathUtils {

// Each PolynomialFit first resets this to zeros of size order + 1, so a fit that fails after that
// point leaves zeros rather than the previous coefficients.
Matrix gFitCoef;

namespace {

[[noreturn]] void SubscriptOutOfRange() { throw OrvalisError(kErrSubscript, "Subscript out of range"); }

// ---- The small dense matrix library: product, determinant, inverse ----------------
// Works on the cells alone; index bases do not matter to it.

Matrix Product(const Matrix& a, const Matrix& b) {
    // Only the counts of cells are compared; the index bases of the two matrices are ignored.
    if (!a.IsArray() || !b.IsArray() || a.cols != b.rows)
        throw OrvalisError(kErrMatrix, "Matrix dimensions must agree");
    // c starts zero-filled and collects the sums; the i-k-j order reads each a cell once and walks
    // b and c along their rows.
    Matrix c(a.rows, b.cols);
    for (int i = 0; i < a.rows; ++i)
        for (int k = 0; k < a.cols; ++k) {
            const double aik = a.cells[i * a.cols + k];
            for (int j = 0; j < b.cols; ++j) c.cells[i * c.cols + j] += aik * b.cells[k * b.cols + j];
        }
    return c;
}

// A NaN or infinite cell is rejected before elimination as an Overflow.
void RequireSquareAndFinite(const Matrix& a) {
    if (a.rows != a.cols) throw OrvalisError(kErrMatrix, "Matrix must be square");
    for (double v : a.cells)
        if (!std::isfinite(v)) throw OrvalisError(kErrOverflow, "Overflow");
}

// Row with the largest magnitude in column `col` from row `from` down.
int PivotRow(const std::vector<double>& m, int n, int width, int col, int from) {
    // The comparison is strict, so when magnitudes tie the earliest row wins.
    int best = from;
    for (int r = from + 1; r < n; ++r)
        if (std::fabs(m[r * width + col]) > std::fabs(m[best * width + col])) best = r;
    return best;
}

void SwapRows(std::vector<double>& m, int width, int r1, int r2) {
    for (int c = 0; c < width; ++c) std::swap(m[r1 * width + c], m[r2 * width + c]);
}

// LU elimination with partial pivoting; exactly 0 when a column has no pivot left.
double Determinant(const Matrix& a) {
    RequireSquareAndFinite(a);
    const int n = a.rows;
    std::vector<double> m = a.cells;
    double det = 1;
    for (int col = 0; col < n; ++col) {
        const int p = PivotRow(m, n, n, col, col);
        // Only an exact zero counts as no pivot; a tiny pivot still divides.
        if (m[p * n + col] == 0) return 0;
        if (p != col) {
            SwapRows(m, n, p, col);
            det = -det;
        }
        const double pivot = m[col * n + col];
        // The determinant is the product of the pivots, with the sign flipped once per swap. For
        // [[0,2],[3,4]], rows 0 and 1 swap, so det becomes -3, and the next pivot 2 gives -6.
        det *= pivot;
        for (int r = col + 1; r < n; ++r) {
            const double f = m[r * n + col] / pivot;
            for (int c = col; c < n; ++c) m[r * n + c] -= f * m[col * n + c];
        }
    }
    return det;
}

// Gauss-Jordan elimination with partial pivoting on [A | I].
Matrix Inverse(const Matrix& a) {
    RequireSquareAndFinite(a);
    const int n = a.rows;
    const int w = 2 * n;
    std::vector<double> m(size_t(n) * w, 0.0);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) m[r * w + c] = a.cells[r * n + c];
        m[r * w + n + r] = 1;
    }
    for (int col = 0; col < n; ++col) {
        const int p = PivotRow(m, n, w, col, col);
        if (m[p * w + col] == 0) throw OrvalisError(kErrMatrix, "Matrix is singular");
        // When p equals col, the row is swapped with itself, which leaves it unchanged.
        SwapRows(m, w, p, col);
        const double pivot = m[col * w + col];
        // The pivot row is scaled so that its pivot becomes 1. Every other row then loses its
        // entry in this column, so the right half ends as the inverse.
        for (int c = 0; c < w; ++c) m[col * w + c] /= pivot;
        for (int r = 0; r < n; ++r) {
            if (r == col || m[r * w + col] == 0) continue;
            const double f = m[r * w + col];
            for (int c = 0; c < w; ++c) m[r * w + c] -= f * m[col * w + c];
        }
    }
    // The inverse takes the input's row and column bases.
    Matrix inv(n, n, a.row0, a.col0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) inv.cells[r * n + c] = m[r * w + n + c];
    return inv;
}

// A value of a point array, as a subscript of the array.
double At(const std::vector<double>& v, int k) {
    // A short y array throws error 9 here. PolynomialFit catches it and turns it into its failure
    // text.
    if (k < 0 || k >= int(v.size())) SubscriptOutOfRange();
    return v[k];
}

double Finite(double v) {
    if (!std::isfinite(v)) throw OrvalisError(kErrOverflow, "Overflow");
    return v;
}

}  // namespace

Matrix::Matrix(int rows_, int cols_, int row0_, int col0_)
    : row0(row0_), col0(col0_), rows(rows_), cols(cols_) {
    // A zero or negative size throws, so only a default-constructed Matrix is undimensioned.
    if (rows <= 0 || cols <= 0) SubscriptOutOfRange();
    cells.assign(size_t(rows) * size_t(cols), 0.0);
}

Matrix Matrix::FromRows(const std::vector<std::vector<double>>& values) {
    if (values.empty() || values[0].empty()) return Matrix();
    Matrix m(int(values.size()), int(values[0].size()));
    for (int r = 0; r < m.rows; ++r) {
        if (int(values[r].size()) != m.cols) SubscriptOutOfRange();
        for (int c = 0; c < m.cols; ++c) m.cells[r * m.cols + c] = values[r][c];
    }
    return m;
}

double& Matrix::operator()(int r, int c) {
    if (r < row0 || r > RowUpper() || c < col0 || c > ColUpper()) SubscriptOutOfRange();
    // Subscripts are offset by the bases, e.g. with row0 = col0 = 1, element (1, 1) is cells[0].
    return cells[size_t(r - row0) * cols + (c - col0)];
}

// The const_cast lets the const overload reuse the bounds check; it only reads the cell.
double Matrix::operator()(int r, int c) const { return const_cast<Matrix&>(*this)(r, c); }

void GetSlopeAndInter(const std::vector<double>& x, const std::vector<double>& y, float& slope,
                      float& intercept, bool& ok) {
    QString failure;
    // An empty x gives last = -1, so every sum is 0. The determinant is then 0, and the fit fails
    // with "no inverse exists".
    PolynomialFit(x, y, 0, int(x.size()) - 1, 1, failure);
    // A coefficient beyond single precision cannot be handed back.
    if (failure.isEmpty() && (std::fabs(gFitCoef(1, 0)) > FLT_MAX || std::fabs(gFitCoef(0, 0)) > FLT_MAX))
        failure = "Error in PolynomialFit: Overflow";
    if (!failure.isEmpty()) {
        MsgBox("Mattrix in PolynominalFit from GetSlopeAndInter: \r\n" + failure, Vb::vbOKOnly);
        ok = false;
        return;
    }
    // Row 1 holds the coefficient of x and row 0 the constant term.
    slope = float(gFitCoef(1, 0));
    intercept = float(gFitCoef(0, 0));
    ok = true;
}

void PolynomialFit(const std::vector<double>& x, const std::vector<double>& y, int first, int last, int order,
                   QString& failure) {
    failure.clear();
    try {
        const int n = order;
        gFitCoef = Matrix(n + 1, 1);
        Matrix sums(n + 1, n + 1);
        Matrix rhs(n + 1, 1);
        for (int i = 0; i <= n; ++i) {
            for (int j = i; j <= n; ++j) {
                double s = 0;
                for (int k = first; k <= last; ++k) s += std::pow(At(x, k), i + j);
                sums(i, j) = Finite(s);
                // The sums matrix is symmetric, so each off-diagonal sum is computed once and
                // mirrored.
                sums(j, i) = sums(i, j);
            }
        }
        for (int i = 0; i <= n; ++i) {
            double s = 0;
            // Example for order 1 with x = 1, 2, 3 and y = 2, 4, 6: sums is [[3,6],[6,14]] and rhs
            // is [12,28]. The inverse is [[14/6,-1],[-1,0.5]], which gives intercept 0 and slope
            // 2.
            for (int k = first; k <= last; ++k) s += std::pow(At(x, k), i) * At(y, k);
            rhs(i, 0) = Finite(s);
        }
        failure = GetMatrixInverse(sums);
        if (!failure.isEmpty()) return;
        // The sums matrix is symmetric, so its inverse is too, and transposing changes its values
        // by rounding at most.
        TransposeMatrix(sums);
        Matrix product;
        failure = GetMatrixProduct(sums, rhs, product);
        if (!failure.isEmpty()) return;
        for (int i = 0; i <= n; ++i) gFitCoef(i, 0) = product(i, 0);
    } catch (const OrvalisError& e) {
        // Reported through the failure text; the program goes on.
        failure = "Error in PolynomialFit: " + e.Description();
    }
}

QString GetMatrixProduct(const Matrix& A, const Matrix& B, Matrix& C) {
    QString result;
    try {
        if (A.ColUpper() != B.RowUpper())
            result = "Error: incompatible number of rows & columns for matrix multiplication";
        // C is first dimensioned from 0 by the upper bounds of A's rows and B's columns.
        C = Matrix(A.RowUpper() + 1, B.ColUpper() + 1);
        const Matrix p = Product(A, B);
        // A 1 by 1 product is written into cell (0, 0) of that C; any other product replaces C
        // whole, with both bases 0.
        if (p.rows == 1 && p.cols == 1)
            C(0, 0) = p.cells[0];
        else
            C = p;
    } catch (const OrvalisError& e) {
        result = "Error in GetMatrixProduct: " + e.Description();
    }
    return result;
}

QString GetMatrixInverse(Matrix& A) {
    try {
        if (!A.IsArray()) return "Error: input matrix is not an array";
        // The determinant test catches a singular matrix before inversion. A is only assigned on
        // success, so it keeps its values on any failure.
        if (Determinant(A) == 0) return "Error: Matrix determinant = 0 - no inverse exists!";
        A = Inverse(A);
        return QString();
    } catch (const OrvalisError& e) {
        return "Error in GetMatrixInverse: " + e.Description();
    }
}

void TransposeMatrix(Matrix& A) {
    if (!A.IsArray()) return;
    Matrix t(A.cols, A.rows);
    for (int i = 0; i < A.rows; ++i)
        for (int j = 0; j < A.cols; ++j) t(j, i) = A(A.row0 + i, A.col0 + j);
    A = std::move(t);
}

}  // namespace modMathUtils
