#pragma once
// Least-squares polynomial fits (in practice straight lines: the plots' best-fit
// lines and the pressure-regulator calibration) through the normal equations,
// solved by explicit inversion and multiplication. Failures come back as texts.
#include <QString>
#include <vector>

namespace modMathUtils {

// A matrix of doubles with its own index ranges: rows row0 .. row0 + rows - 1 and
// columns col0 .. col0 + cols - 1, as arrays may be dimensioned from any base.
// A matrix with no rows or no columns has never been dimensioned ("not an array").
struct Matrix {
    int row0 = 0;
    int col0 = 0;
    int rows = 0;
    int cols = 0;
    std::vector<double> cells;  // row by row

    Matrix() = default;
    // Zero-filled rows x cols with the given bases.
    Matrix(int rows, int cols, int row0 = 0, int col0 = 0);
    // From rows of values, both bases 0.
    static Matrix FromRows(const std::vector<std::vector<double>>& values);

    bool IsArray() const { return rows > 0 && cols > 0; }
    int RowUpper() const { return row0 + rows - 1; }
    int ColUpper() const { return col0 + cols - 1; }
    // Element (r, c) in the matrix's own index ranges; throws OrvalisError 9
    // ("Subscript out of range") outside them.
    double& operator()(int r, int c);
    double operator()(int r, int c) const;
};

// The last fit's coefficients: rows 0..order, column 0; row i is the coefficient of x^i.
extern Matrix gFitCoef;

// Fits a straight line through the points 0 .. last index of x. On success slope and
// intercept are set and ok is True; on failure the operator sees the failure text,
// ok is False and slope and intercept keep their values.
void GetSlopeAndInter(const std::vector<double>& x, const std::vector<double>& y, float& slope,
                      float& intercept, bool& ok);

// Fits the polynomial of the given order through x(first..last), y(first..last) into
// gFitCoef. failure is empty on success, else it says why (a singular system, points
// missing from y, an overflow); the program goes on either way.
void PolynomialFit(const std::vector<double>& x, const std::vector<double>& y, int first, int last, int order,
                   QString& failure);

// C = A x B, dimensioned (rows of A) by (columns of B) from 0. Empty text on success.
QString GetMatrixProduct(const Matrix& A, const Matrix& B, Matrix& C);
// Replaces A by its inverse (A keeps its bases). Empty text on success; A is left
// unchanged on failure.
QString GetMatrixInverse(Matrix& A);
// Replaces A by its transpose, both index ranges from 0: result(j, i) = A(r0 + i, c0 + j).
void TransposeMatrix(Matrix& A);

}  // namespace modMathUtils
