// Matrix functions: MMULT, MDETERM, MINVERSE and SEQUENCE, and the least-squares fits LINEST, LOGEST,
// TREND and GROWTH, over arrays of numbers.
#include <cmath>
#include <memory>
#include <vector>

#include "calc/formula_evaluator.h"
#include "calc/function_table.h"

namespace varnex {

namespace {

struct TMatrix {
    int Rows = 0, Cols = 0;
    std::vector<double> Values;  // row by row
    double& At(int r, int c) { return Values[static_cast<size_t>(r) * Cols + c]; }
    double At(int r, int c) const { return Values[static_cast<size_t>(r) * Cols + c]; }
};

// Argument i as a matrix: every element must be a number (#VALUE! otherwise); an error is passed on.
bool MatrixOf(TFunctionCall& call, int i, TMatrix& out)
{
    const TValueGrid grid(call.Context, call.Args[i]);
    out.Rows = grid.Rows();
    out.Cols = grid.Cols();
    const uint64_t cells = static_cast<uint64_t>(out.Rows) * out.Cols;
    if (cells > TFormulaEvaluator::kMaxArrayCells || !call.Context.Spend(cells)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    out.Values.reserve(static_cast<size_t>(out.Rows) * out.Cols);
    for (int r = 0; r < out.Rows; ++r)
        for (int c = 0; c < out.Cols; ++c) {
            const TCalcValue v = grid.At(r, c);
            if (v.IsError()) {
                call.Fail(v.Error);
                return false;
            }
            if (!v.IsNumber()) {
                call.Fail(TCalcError::ErrValue);
                return false;
            }
            out.Values.push_back(v.Number);
        }
    return true;
}

TCalcValue ArrayOf(const TMatrix& m)
{
    auto out = std::make_shared<TCalcArray>(m.Rows, m.Cols);
    for (size_t i = 0; i < m.Values.size(); ++i)
        out->Values[i] = std::isfinite(m.Values[i]) ? TCalcValue::MakeNumber(m.Values[i])
                                                    : TCalcValue::MakeError(TCalcError::ErrNum);
    return TCalcValue::MakeArray(std::move(out));
}

TCalcValue MMult(TFunctionCall& call)
{
    TMatrix a, b;
    if (!MatrixOf(call, 0, a) || !MatrixOf(call, 1, b)) return call.Failure();
    if (a.Cols != b.Rows) return call.Fail(TCalcError::ErrValue);
    if (static_cast<uint64_t>(a.Rows) * b.Cols > TFormulaEvaluator::kMaxArrayCells)
        return call.Fail(TCalcError::ErrNum);
    if (!call.Context.Spend(static_cast<uint64_t>(a.Rows) * a.Cols * b.Cols)) return call.Fail(TCalcError::ErrNum);
    TMatrix product{a.Rows, b.Cols, std::vector<double>(static_cast<size_t>(a.Rows) * b.Cols)};
    for (int r = 0; r < a.Rows; ++r)
        for (int c = 0; c < b.Cols; ++c) {
            double sum = 0;
            for (int k = 0; k < a.Cols; ++k) sum += a.At(r, k) * b.At(k, c);
            product.At(r, c) = sum;
        }
    return ArrayOf(product);
}

// Gaussian elimination with partial pivoting on m, mirrored on `other` (the identity for an inverse);
// returns the determinant, 0 for a singular matrix.
double Eliminate(TMatrix& m, TMatrix* other)
{
    const int n = m.Rows;
    double determinant = 1;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(m.At(r, col)) > std::fabs(m.At(pivot, col))) pivot = r;
        if (m.At(pivot, col) == 0) return 0;
        if (pivot != col) {
            determinant = -determinant;
            for (int c = 0; c < n; ++c) {
                std::swap(m.At(pivot, c), m.At(col, c));
                if (other) std::swap(other->At(pivot, c), other->At(col, c));
            }
        }
        const double p = m.At(col, col);
        determinant *= p;
        for (int r = 0; r < n; ++r) {
            if (r == col || (!other && r < col)) continue;
            const double f = m.At(r, col) / p;
            if (f == 0) continue;
            for (int c = 0; c < n; ++c) {
                m.At(r, c) -= f * m.At(col, c);
                if (other) other->At(r, c) -= f * other->At(col, c);
            }
        }
    }
    if (other)
        for (int r = 0; r < n; ++r) {
            const double p = m.At(r, r);
            for (int c = 0; c < n; ++c) other->At(r, c) /= p;
        }
    return determinant;
}

bool SquareMatrix(TFunctionCall& call, TMatrix& m)
{
    if (!MatrixOf(call, 0, m)) return false;
    if (m.Rows != m.Cols) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    if (!call.Context.Spend(static_cast<uint64_t>(m.Rows) * m.Rows * m.Rows)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    return true;
}

TCalcValue MDeterm(TFunctionCall& call)
{
    TMatrix m;
    if (!SquareMatrix(call, m)) return call.Failure();
    const double d = Eliminate(m, nullptr);
    return std::isfinite(d) ? TCalcValue::MakeNumber(d) : call.Fail(TCalcError::ErrNum);
}

TCalcValue MInverse(TFunctionCall& call)
{
    TMatrix m;
    if (!SquareMatrix(call, m)) return call.Failure();
    TMatrix inverse{m.Rows, m.Cols, std::vector<double>(m.Values.size(), 0.0)};
    for (int i = 0; i < m.Rows; ++i) inverse.At(i, i) = 1;
    if (Eliminate(m, &inverse) == 0) return call.Fail(TCalcError::ErrNum);
    return ArrayOf(inverse);
}

// SEQUENCE: rows by columns of numbers from start on by step.
TCalcValue Sequence(TFunctionCall& call)
{
    double rows = 0, cols = 1, start = 1, step = 1;
    if (!call.Number(0, rows) || !call.Number(1, cols, 1) || !call.Number(2, start, 1) || !call.Number(3, step, 1))
        return call.Failure();
    rows = std::trunc(rows);
    cols = std::trunc(cols);
    if (rows < 1 || cols < 1) return call.Fail(TCalcError::ErrValue);
    if (rows * cols > static_cast<double>(TFormulaEvaluator::kMaxArrayCells) ||
        !call.Context.Spend(static_cast<uint64_t>(rows * cols)))
        return call.Fail(TCalcError::ErrNum);
    TMatrix m{static_cast<int>(rows), static_cast<int>(cols), {}};
    m.Values.resize(static_cast<size_t>(rows * cols));
    for (size_t i = 0; i < m.Values.size(); ++i) m.Values[i] = start + step * static_cast<double>(i);
    return ArrayOf(m);
}

// A least-squares fit of y on the variables of x, by the normal equations.
struct TFit {
    int Variables = 0;
    bool Constant = true;
    std::vector<double> Coefficients;  // per variable, then the constant
    TMatrix Inverse;                   // of X'X, for the standard errors
    double ResidualSquares = 0, TotalSquares = 0, Count = 0;
};

// The variables of known x as rows of observations: one per column of x when y is a column, one per row
// when y is a row, the x values themselves when x has y's shape; 1, 2, 3 ... when x is left out.
bool Observations(TFunctionCall& call, const TMatrix& y, int xArg, TMatrix& x)
{
    const int n = static_cast<int>(y.Values.size());
    if (!call.Has(xArg)) {
        x = {n, 1, {}};
        for (int i = 0; i < n; ++i) x.Values.push_back(i + 1.0);
        return true;
    }
    TMatrix given;
    if (!MatrixOf(call, xArg, given)) return false;
    if (static_cast<int>(given.Values.size()) == n && (given.Rows == y.Rows || given.Cols == y.Cols)) {
        x = {n, 1, given.Values};
        return true;
    }
    if (y.Cols == 1 && given.Rows == n) {
        x = given;
        return true;
    }
    if (y.Rows == 1 && given.Cols == n) {
        x = {n, given.Rows, std::vector<double>(static_cast<size_t>(n) * given.Rows)};
        for (int r = 0; r < given.Rows; ++r)
            for (int c = 0; c < n; ++c) x.At(c, r) = given.At(r, c);
        return true;
    }
    call.Fail(TCalcError::ErrRef);
    return false;
}

bool Fit(TFunctionCall& call, const TMatrix& y, const TMatrix& x, bool constant, TFit& fit)
{
    const int n = x.Rows, k = x.Cols, p = k + (constant ? 1 : 0);
    if (n < 1 || y.Rows * y.Cols != n || (y.Rows != 1 && y.Cols != 1)) {
        call.Fail(TCalcError::ErrRef);
        return false;
    }
    if (!call.Context.Spend(static_cast<uint64_t>(n) * p * p + static_cast<uint64_t>(p) * p * p)) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    auto column = [&](int row, int j) { return j < k ? x.At(row, j) : 1.0; };
    TMatrix normal{p, p, std::vector<double>(static_cast<size_t>(p) * p, 0.0)};
    std::vector<double> right(static_cast<size_t>(p), 0.0);
    for (int i = 0; i < n; ++i)
        for (int a = 0; a < p; ++a) {
            right[a] += column(i, a) * y.Values[i];
            for (int b = 0; b < p; ++b) normal.At(a, b) += column(i, a) * column(i, b);
        }
    fit.Inverse = {p, p, std::vector<double>(static_cast<size_t>(p) * p, 0.0)};
    for (int i = 0; i < p; ++i) fit.Inverse.At(i, i) = 1;
    if (Eliminate(normal, &fit.Inverse) == 0) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    fit.Variables = k;
    fit.Constant = constant;
    fit.Coefficients.assign(static_cast<size_t>(p), 0.0);
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) fit.Coefficients[a] += fit.Inverse.At(a, b) * right[b];
    double mean = 0;
    for (double v : y.Values) mean += v / n;
    fit.Count = n;
    for (int i = 0; i < n; ++i) {
        double predicted = 0;
        for (int a = 0; a < p; ++a) predicted += fit.Coefficients[a] * column(i, a);
        fit.ResidualSquares += (y.Values[i] - predicted) * (y.Values[i] - predicted);
        const double centred = constant ? y.Values[i] - mean : y.Values[i];
        fit.TotalSquares += centred * centred;
    }
    return true;
}

// Argument yArg as y values, their logarithms for the exponential fits (#NUM! for a value not above 0).
bool KnownY(TFunctionCall& call, int yArg, bool logarithmic, TMatrix& y)
{
    if (!MatrixOf(call, yArg, y)) return false;
    if (logarithmic)
        for (double& v : y.Values) {
            if (v <= 0) {
                call.Fail(TCalcError::ErrNum);
                return false;
            }
            v = std::log(v);
        }
    return true;
}

// LINEST and LOGEST: the coefficients, last variable first and the constant last; with stats four more
// rows (standard errors; r squared and the standard error of y; F and the degrees of freedom; the
// regression and residual sums of squares), #N/A where a row has no value.
template <bool Logarithmic>
TCalcValue LinEst(TFunctionCall& call)
{
    bool constant = true, stats = false;
    TMatrix y, x;
    if (!call.Boolean(2, constant, true) || !call.Boolean(3, stats, false) || !KnownY(call, 0, Logarithmic, y) ||
        !Observations(call, y, 1, x))
        return call.Failure();
    TFit fit;
    if (!Fit(call, y, x, constant, fit)) return call.Failure();
    const int k = fit.Variables, cols = k + 1;
    auto out = std::make_shared<TCalcArray>(stats ? 5 : 1, cols);
    for (TCalcValue& v : out->Values) v = TCalcValue::MakeError(TCalcError::ErrNA);
    auto put = [&](int row, int col, double v) {
        out->At(row, col) = std::isfinite(v) ? TCalcValue::MakeNumber(v) : TCalcValue::MakeError(TCalcError::ErrNum);
    };
    auto shown = [&](double v) { return Logarithmic ? std::exp(v) : v; };
    for (int j = 0; j < k; ++j) put(0, k - 1 - j, shown(fit.Coefficients[j]));
    put(0, k, constant ? shown(fit.Coefficients[k]) : shown(0));
    if (stats) {
        const double df = fit.Count - k - (constant ? 1 : 0);
        const double regression = fit.TotalSquares - fit.ResidualSquares;
        const double variance = df > 0 ? fit.ResidualSquares / df : NAN;
        for (int j = 0; j < k; ++j) put(1, k - 1 - j, std::sqrt(variance * fit.Inverse.At(j, j)));
        if (constant) put(1, k, std::sqrt(variance * fit.Inverse.At(k, k)));
        put(2, 0, fit.TotalSquares > 0 ? regression / fit.TotalSquares : NAN);
        put(2, 1, std::sqrt(variance));
        put(3, 0, (regression / k) / variance);
        put(3, 1, df);
        put(4, 0, regression);
        put(4, 1, fit.ResidualSquares);
    }
    return TCalcValue::MakeArray(std::move(out));
}

// TREND and GROWTH: the fitted values at new x (the known x when left out).
template <bool Logarithmic>
TCalcValue Trend(TFunctionCall& call)
{
    bool constant = true;
    TMatrix y, x, at;
    if (!call.Boolean(3, constant, true) || !KnownY(call, 0, Logarithmic, y) || !Observations(call, y, 1, x))
        return call.Failure();
    TFit fit;
    if (!Fit(call, y, x, constant, fit)) return call.Failure();
    if (call.Has(2)) {
        if (!MatrixOf(call, 2, at)) return call.Failure();
    } else {
        at = x.Cols == 1 ? TMatrix{y.Rows, y.Cols, x.Values} : x;
    }
    const int k = fit.Variables;
    // New x holds one observation per element for one variable, else one per row (or column) of k values.
    const bool single = k == 1;
    const bool byRows = !single && at.Cols == k;
    if (!single && !byRows && at.Rows != k) return call.Fail(TCalcError::ErrRef);
    const int count = single ? static_cast<int>(at.Values.size()) : byRows ? at.Rows : at.Cols;
    TMatrix out = single ? TMatrix{at.Rows, at.Cols, {}} : byRows ? TMatrix{count, 1, {}} : TMatrix{1, count, {}};
    for (int i = 0; i < count; ++i) {
        double v = constant ? fit.Coefficients[k] : 0;
        for (int j = 0; j < k; ++j)
            v += fit.Coefficients[j] * (single ? at.Values[i] : byRows ? at.At(i, j) : at.At(j, i));
        out.Values.push_back(Logarithmic ? std::exp(v) : v);
    }
    return ArrayOf(out);
}

}  // namespace

void AddMatrixFunctions(TFunctionTable& table)
{
    table.Add({u"MMULT", MMult, 2, 2, 0b11});
    table.Add({u"MDETERM", MDeterm, 1, 1, 0b1});
    table.Add({u"MINVERSE", MInverse, 1, 1, 0b1});
    table.Add({u"SEQUENCE", Sequence, 1, 4});
    table.Add({u"LINEST", LinEst<false>, 1, 4, 0b11});
    table.Add({u"LOGEST", LinEst<true>, 1, 4, 0b11});
    table.Add({u"TREND", Trend<false>, 1, 4, 0b111});
    table.Add({u"GROWTH", Trend<true>, 1, 4, 0b111});
}

}  // namespace varnex
