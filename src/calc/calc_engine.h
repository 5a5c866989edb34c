// Recalculation of a workbook's formulas: each formula cell is computed after the cells it reads, in an
// order found with an explicit stack (no recursion), and its result stored beside its text. After changes
// only the formulas that read the changed cells, directly or through others, are computed again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc_context.h"

namespace varnex {

class TWorkbook;

struct TRecalcRequest {
    // Every formula, not only those without a stored result and those that read changed cells.
    bool All = false;
    // Volatile formulas (NOW, RAND, OFFSET, INDIRECT...) and the formulas that read them are computed
    // again although nothing changed; off, a conversion keeps their stored results.
    bool Volatile = true;
    // Now as a serial of the 1900 date system; unset: the system clock.
    std::function<double()> Clock;
    uint64_t RandomSeed = 0;  // 0: from the system
    // Work units (formula nodes and cells read) one recalculation may spend; past it the formulas not yet
    // computed get #NUM! and the summary says so.
    uint64_t Budget = 4'000'000'000ull;
};

struct TRecalcSummary {
    uint64_t Computed = 0;                      // formulas computed
    uint64_t Errors = 0;                        // of them, those whose result is an error value
    uint64_t Unparsed = 0;                      // formulas whose text could not be read (their results are kept)
    std::vector<TCellPosition> Circular;        // cells on circular references (sheet order)
    std::vector<std::u16string> CircularNames;  // the first kMaxNamedCells of them as "Sheet1!A1"
    uint64_t UnknownFunctionCalls = 0;
    std::vector<std::u16string> UnknownFunctions;  // their names, each once
    bool BudgetSpent = false;
};

// The error value of a cell on a circular reference when the workbook does not ask for iteration.
constexpr TCalcError kCircularError = TCalcError::ErrNum;

constexpr size_t kMaxNamedCells = 100;

class TCalcEngine {
public:
    explicit TCalcEngine(TWorkbook& workbook);
    ~TCalcEngine();
    // A cell whose value or formula changed since the last recalculation: the next one computes it (when it
    // is a formula) and every formula that reads it, directly or through others.
    void MarkChanged(const TCellPosition& cell);
    // Changes too many to name: the next recalculation computes every formula.
    void MarkAllChanged();
    // Computes the formulas without a stored result, those the marked changes reach and, as the request
    // says, the volatile ones or all; then forgets the marks.
    TRecalcSummary Recalculate(const TRecalcRequest& request);

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// "Sheet1!A1" for warnings.
std::u16string CellPositionText(const TWorkbook& workbook, const TCellPosition& cell);

}  // namespace varnex
