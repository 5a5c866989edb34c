// Matrix functions: MMULT, MDETERM and MINVERSE over arrays of numbers.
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

}  // namespace

void AddMatrixFunctions(TFunctionTable& table)
{
    table.Add({u"MMULT", MMult, 2, 2, 0b11});
    table.Add({u"MDETERM", MDeterm, 1, 1, 0b1});
    table.Add({u"MINVERSE", MInverse, 1, 1, 0b1});
    table.Add({u"SEQUENCE", Sequence, 1, 4});
}

}  // namespace varnex
