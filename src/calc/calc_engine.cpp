#include "calc/calc_engine.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "base/sheet_limits.h"
#include "calc/calc_coercion.h"
#include "calc/dependent_index.h"
#include "calc/formula_evaluator.h"
#include "calc/function_table.h"
#include "calc/lookup_cache.h"
#include "calc/precision_as_displayed.h"
#include "calc/text_fold.h"
#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_text.h"
#include "workbook/workbook.h"

namespace varnex {

namespace {

constexpr uint32_t kNone = UINT32_MAX;

enum class TCellState : uint8_t { Done, Pending, Visiting };

// 16 bytes a formula: a sheet of a million formulas keeps a million of them.
struct TFormulaCell {
    uint64_t Row : 20 = 0;
    uint64_t Col : 14 = 0;
    uint64_t Sheet : 30 = 0;
    uint32_t FormulaIndex = 0;
    TCellState State : 2 = TCellState::Done;
    bool PrecedentsQueued : 1 = false;
    bool InCycle : 1 = false;
    bool ArrayAnchor : 1 = false;  // the first cell of an array formula's range: computed for the whole range
    bool ArrayMember : 1 = false;  // another cell of the range, computed with the first (FAnchors)

    TCellPosition Position() const { return {static_cast<int>(Sheet), static_cast<int>(Row), static_cast<int>(Col)}; }
};
static_assert(sizeof(TFormulaCell) == 16, "formula cells must stay compact");
static_assert(kXlsxMaxRows <= (1u << 20) && kXlsxMaxColumns <= (1u << 14), "a position must fit its fields");

TFormulaResult ToResult(const TCalcValue& v)
{
    switch (v.Kind) {
    case TCalcKind::Number: return TFormulaResult::FromNumber(v.Number);
    case TCalcKind::Text: return TFormulaResult::FromString(v.Text);
    case TCalcKind::Boolean: return TFormulaResult::FromBoolean(v.Boolean);
    case TCalcKind::Error: return TFormulaResult::FromError(v.Error);
    default: return TFormulaResult::FromNumber(0);
    }
}

TCalcValue FromResult(const TFormulaResult& r)
{
    switch (r.Kind) {
    case TFormulaResultKind::Number: return TCalcValue::MakeNumber(r.Number);
    case TFormulaResultKind::String: return TCalcValue::MakeText(r.String);
    case TFormulaResultKind::Boolean: return TCalcValue::MakeBoolean(r.Boolean);
    case TFormulaResultKind::Error: return TCalcValue::MakeError(r.Error);
    default: return {};
    }
}

// The element of an array formula's result that the cell (row, col) of its range shows: an array of one row
// or column repeats along the other direction, a single value fills the range, and cells past the array
// show #N/A.
TCalcValue ArrayElement(const TCalcValue& value, int row, int col)
{
    if (value.Kind != TCalcKind::Array) return value;
    const TCalcArray& a = *value.Array;
    const int r = a.Rows == 1 ? 0 : row, c = a.Cols == 1 ? 0 : col;
    if (r >= a.Rows || c >= a.Cols || a.Values.empty()) return TCalcValue::MakeError(TCalcError::ErrNA);
    const TCalcValue& v = a.At(r, c);
    return v.IsEmpty() ? TCalcValue::MakeNumber(0) : v;
}

double SystemNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return (static_cast<double>(t) + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

}  // namespace

class TCalcEngine::TImpl final : public TCalcContext, public TNameResolver {
public:
    explicit TImpl(TWorkbook& workbook) : FBook(workbook), FEvaluator(*this, *this) {}

    TRecalcSummary Run(const TRecalcRequest& request);
    void MarkChanged(const TCellPosition& cell)
    {
        // Past this many the marks cost more than computing everything.
        if (FChanged.size() >= kMaxMarkedCells) FAllChanged = true;
        else FChanged.push_back(cell);
    }
    void MarkAllChanged() { FAllChanged = true; }

    // TCalcContext
    TCalcValue CellValue(const TCellPosition& cell) override;
    TCalcArea UsedPart(const TCalcArea& area) override;
    bool Date1904() const override { return FBook.Globals.Dates1904; }
    const TWorkbook* Workbook() const override { return &FBook; }
    double Now() override;
    double Random() override { return std::uniform_real_distribution<double>(0.0, 1.0)(FRandom); }
    int SheetCount() const override { return FBook.SheetCount(); }
    int FindSheet(std::u16string_view name) const override { return FBook.Globals.FindSheet(std::u16string(name)); }
    std::u16string SheetName(int sheet) const override { return FBook.Globals.Sheets[sheet].Name; }
    TCellPosition FormulaCell() const override { return FCurrentPosition; }
    TCalcValue ReferenceFromText(std::u16string_view text) override;
    TLookupCache& LookupCache() override { return FLookups; }
    bool Spend(uint64_t steps) override
    {
        FSpent += steps;
        return FSpent <= FBudget;
    }

    // TNameResolver
    const formula::TFormulaTree* DefinedName(std::u16string_view name, int sheet) override;

protected:
    bool VisitRow(int sheet, int row, int firstCol, int lastCol,
                  bool (*visit)(void* state, const TCellPosition& cell, const TCalcValue& value), void* state) override;

private:
    void CompleteArrayRanges();
    void CollectFormulaCells(bool all);
    void ReserveColumns(int sheet);
    TCalcValue StoredCellValue(int sheet, const TCell& cell);
    TCalcValue FormulaValue(uint32_t id);
    void RunScheduler();
    template <class F>
    bool ForEachPrecedentArea(int sheet, const formula::TFormulaTree& tree, F&& visit);
    void QueuePrecedents(uint32_t id, const formula::TFormulaTree& tree);
    void MarkDependents(bool withVolatile);
    void QueueArea(const TCalcArea& area);
    void QueueCell(uint32_t id);
    void MarkCycle(uint32_t ancestor);
    void EvaluateTop(uint32_t id);
    void Finish(uint32_t id, const TCalcValue& value);
    void FinishArray(uint32_t id, const TCalcValue& value);
    void Iterate();
    const formula::TFormulaTree* Tree(uint32_t id);
    void ReleaseTree(uint32_t id);
    static constexpr size_t kMaxSpareTrees = 16;
    TCellList& CellsOf(int sheet) { return FBook.Sheet(sheet).Cells; }
    // The id of the formula cell at a position; kNone when the cell holds no formula.
    uint32_t IdAt(int sheet, int row, int col);
    // The first cell of the array formula whose range holds the cell `id`, or kNone.
    uint32_t AnchorOf(uint32_t id) const { return FCells[id].ArrayMember ? FAnchors.at(id) : kNone; }
    uint32_t IdOf(int sheet, const TCell& cell) const
    {
        return cell.FormulaIndex < FIds[sheet].size() ? FIds[sheet][cell.FormulaIndex] : kNone;
    }

    static constexpr size_t kMaxMarkedCells = 1u << 20;
    // A formula and the defined names it reaches, names of names included, looked at for what they read.
    static constexpr size_t kMaxPrecedentTrees = 64;

    TWorkbook& FBook;
    std::vector<TCellPosition> FChanged;
    bool FAllChanged = false;
    TRecalcSummary FSummary;
    std::function<double()> FClock;
    std::mt19937_64 FRandom;
    TLookupCache FLookups;
    TFormulaEvaluator FEvaluator;  // one for every formula, so its buffers serve them all
    uint64_t FSpent = 0, FBudget = 0;

    std::vector<TFormulaCell> FCells;
    std::unordered_map<uint32_t, uint32_t> FAnchors;  // array formula cells other than the first: the first's id
    std::vector<std::vector<uint32_t>> FIds;          // per sheet: formula index -> id (kNone for texts no cell shows)
    std::vector<std::vector<std::vector<std::pair<int, uint32_t>>>> FByColumn;    // per sheet, column: (row, id)
    std::vector<int> FLastRow, FLastCol;                                          // per sheet, -1 when empty
    std::unordered_map<uint32_t, std::unique_ptr<formula::TFormulaTree>> FTrees;  // of cells not yet done
    std::unordered_map<std::u16string, std::unique_ptr<formula::TFormulaTree>> FNameTrees;
    std::unordered_set<std::u16string> FUnknown;

    std::u16string FTextBuffer;  // a formula's text, widened for the parser
    std::vector<const formula::TFormulaTree*> FPrecedentTrees;
    std::vector<std::unique_ptr<formula::TFormulaTree>> FSpareTrees;  // of cells done, for the next ones
    std::vector<uint32_t> FStack;
    std::vector<uint32_t> FFinished;  // cells computed in this recalculation, in order
    uint32_t FCurrent = kNone;
    TCellPosition FCurrentPosition;
    uint32_t FNeed = kNone;  // a cell the formula being computed read before it was computed
    bool FIterating = false;
};

TCalcEngine::TCalcEngine(TWorkbook& workbook) : FImpl(std::make_unique<TImpl>(workbook)) {}
TCalcEngine::~TCalcEngine() = default;
void TCalcEngine::MarkChanged(const TCellPosition& cell) { FImpl->MarkChanged(cell); }
void TCalcEngine::MarkAllChanged() { FImpl->MarkAllChanged(); }
TRecalcSummary TCalcEngine::Recalculate(const TRecalcRequest& request) { return FImpl->Run(request); }

std::u16string CellPositionText(const TWorkbook& workbook, const TCellPosition& cell)
{
    std::u16string text = formula::QuoteSheetName(workbook.Globals.Sheets[cell.Sheet].Name) + u"!";
    return text + formula::CellAddressText({static_cast<uint32_t>(cell.Row), static_cast<uint32_t>(cell.Col)});
}

TRecalcSummary TCalcEngine::TImpl::Run(const TRecalcRequest& request)
{
    FSummary = {};
    FClock = request.Clock;
    FRandom.seed(request.RandomSeed ? request.RandomSeed : std::random_device{}());
    FBudget = request.Budget;
    FSpent = 0;
    FLookups.Clear();
    FUnknown.clear();
    FFinished.clear();
    const bool all = request.All || FAllChanged;
    CompleteArrayRanges();
    CollectFormulaCells(all);
    const bool allPending =
        std::all_of(FCells.begin(), FCells.end(), [](const TFormulaCell& f) { return f.State == TCellState::Pending; });
    if (!all && !allPending && (!FChanged.empty() || request.Volatile)) MarkDependents(request.Volatile);
    FChanged.clear();
    FAllChanged = false;
    RunScheduler();
    if (FBook.Globals.CalcOptions.Iteration && !FSummary.Circular.empty()) Iterate();
    FTrees.clear();
    FSummary.BudgetSpent = FSpent > FBudget;
    std::sort(FSummary.Circular.begin(), FSummary.Circular.end(), [](const TCellPosition& a, const TCellPosition& b) {
        return std::tie(a.Sheet, a.Row, a.Col) < std::tie(b.Sheet, b.Row, b.Col);
    });
    for (size_t i = 0; i < FSummary.Circular.size() && i < kMaxNamedCells; ++i)
        FSummary.CircularNames.push_back(CellPositionText(FBook, FSummary.Circular[i]));
    return FSummary;
}

// Cells of an array formula's range that the file left out become cells of the range, so that they show
// their elements; at most kMaxArrayCells of them in one recalculation.
void TCalcEngine::TImpl::CompleteArrayRanges()
{
    uint64_t room = TFormulaEvaluator::kMaxArrayCells;
    for (int s = 0; s < FBook.SheetCount(); ++s) {
        TSheet& sheet = FBook.Sheet(s);
        TCellList& cells = sheet.Cells;
        for (const TArrayFormulaRange& range : cells.ArrayFormulas()) {
            const TCell* anchor = cells.Find(range.FirstRow, range.FirstCol);
            if (!anchor || anchor->Kind != TCellKind::Formula || anchor->FormulaIndex >= cells.Formulas().Count())
                continue;
            const uint64_t size = uint64_t(range.LastRow - range.FirstRow + 1) * (range.LastCol - range.FirstCol + 1);
            if (size > room) continue;
            room -= size;
            const std::u16string text = cells.Formulas().Text(anchor->FormulaIndex);
            const uint32_t xf = anchor->FormatIndex;
            for (uint32_t r = range.FirstRow; r <= range.LastRow; ++r)
                for (uint32_t c = range.FirstCol; c <= range.LastCol; ++c)
                    if (!cells.Find(r, static_cast<uint16_t>(c)))
                        cells.SetFormulaCell(r, static_cast<uint16_t>(c), xf, text, {}, sheet.DefaultRowHeight,
                                             FBook.Globals.SST);
        }
    }
}

void TCalcEngine::TImpl::CollectFormulaCells(bool all)
{
    const int sheets = FBook.SheetCount();
    FCells.clear();
    FAnchors.clear();
    FIds.assign(sheets, {});
    size_t formulas = 0;
    for (int s = 0; s < sheets; ++s) {
        FIds[s].assign(CellsOf(s).Formulas().Count(), kNone);
        formulas += CellsOf(s).Formulas().Count();
    }
    FCells.reserve(formulas);
    FByColumn.assign(sheets, {});
    FLastRow.assign(sheets, -1);
    FLastCol.assign(sheets, -1);
    for (int s = 0; s < sheets; ++s) ReserveColumns(s);
    for (int s = 0; s < sheets; ++s) {
        const TCellList& cells = CellsOf(s);
        for (uint32_t r = 0; r < cells.RowCount(); ++r) {
            const TRow* row = cells.Row(r);
            if (!row || row->Cells.empty()) continue;
            FLastRow[s] = static_cast<int>(r);
            FLastCol[s] = std::max(FLastCol[s], static_cast<int>(row->Cells.back().Column));
            for (const TCell& cell : row->Cells) {
                if (cell.Kind != TCellKind::Formula) continue;
                const auto id = static_cast<uint32_t>(FCells.size());
                TFormulaCell f;
                f.Sheet = static_cast<uint32_t>(s);
                f.Row = r;
                f.Col = cell.Column;
                f.FormulaIndex = cell.FormulaIndex;
                const bool hasResult = cells.Formulas().ResultKind(cell.FormulaIndex) != TFormulaResultKind::Empty;
                f.State = all || !hasResult ? TCellState::Pending : TCellState::Done;
                if (const TArrayFormulaRange* array =
                        cells.ArrayFormulas().empty() ? nullptr : cells.ArrayFormulaAt(r, cell.Column)) {
                    f.ArrayAnchor = array->IsAnchor(r, cell.Column);
                    if (!f.ArrayAnchor) {
                        // The range's first cell came before; without it the cell stands alone.
                        if (const uint32_t anchor = IdAt(s, static_cast<int>(array->FirstRow), array->FirstCol);
                            anchor != kNone) {
                            FAnchors[id] = anchor;
                            f.ArrayMember = true;
                            f.State = TCellState::Done;
                        }
                    }
                }
                FCells.push_back(f);
                if (cell.FormulaIndex < FIds[s].size()) FIds[s][cell.FormulaIndex] = id;
                auto& columns = FByColumn[s];
                if (columns.size() <= cell.Column) columns.resize(cell.Column + 1u);
                columns[cell.Column].emplace_back(static_cast<int>(r), id);
            }
        }
    }
}

// Room for the formula cells of each column of the sheet, counted first so that no column holds twice its room.
void TCalcEngine::TImpl::ReserveColumns(int sheet)
{
    const TCellList& cells = CellsOf(sheet);
    std::vector<uint32_t> counts;
    for (uint32_t r = 0; r < cells.RowCount(); ++r) {
        const TRow* row = cells.Row(r);
        if (!row) continue;
        for (const TCell& cell : row->Cells) {
            if (cell.Kind != TCellKind::Formula) continue;
            if (counts.size() <= cell.Column) counts.resize(cell.Column + 1u);
            ++counts[cell.Column];
        }
    }
    auto& columns = FByColumn[sheet];
    columns.resize(counts.size());
    for (size_t c = 0; c < counts.size(); ++c) columns[c].reserve(counts[c]);
}

uint32_t TCalcEngine::TImpl::IdAt(int sheet, int row, int col)
{
    if (row < 0 || col < 0 || col > UINT16_MAX) return kNone;
    const TCell* cell = CellsOf(sheet).Find(static_cast<uint32_t>(row), static_cast<uint16_t>(col));
    return cell && cell->Kind == TCellKind::Formula ? IdOf(sheet, *cell) : kNone;
}

double TCalcEngine::TImpl::Now()
{
    const double serial = FClock ? FClock() : SystemNow();
    return FBook.Globals.Dates1904 ? serial - 1462 : serial;
}

TCalcValue TCalcEngine::TImpl::StoredCellValue(int sheet, const TCell& cell)
{
    switch (cell.Kind) {
    case TCellKind::Number: return TCalcValue::MakeNumber(cell.Number);
    case TCellKind::String: return TCalcValue::MakeText(std::u16string(FBook.Globals.SST.Text(cell.SSTIndex)));
    case TCellKind::Boolean: return TCalcValue::MakeBoolean(cell.Boolean);
    case TCellKind::Error: return TCalcValue::MakeError(cell.Error);
    case TCellKind::Formula: {
        (void)sheet;
        return {};
    }
    default: return {};
    }
}

TCalcValue TCalcEngine::TImpl::CellValue(const TCellPosition& at)
{
    if (at.Sheet < 0 || at.Sheet >= FBook.SheetCount() || at.Row < 0 || at.Col < 0) return {};
    const TCell* cell = CellsOf(at.Sheet).Find(static_cast<uint32_t>(at.Row), static_cast<uint16_t>(at.Col));
    if (!cell) return {};
    if (cell->Kind != TCellKind::Formula) return StoredCellValue(at.Sheet, *cell);
    const uint32_t id = IdOf(at.Sheet, *cell);
    return id == kNone ? TCalcValue() : FormulaValue(id);
}

TCalcValue TCalcEngine::TImpl::FormulaValue(uint32_t id)
{
    if (const uint32_t anchor = AnchorOf(id); anchor != kNone && FCells[anchor].State != TCellState::Done) {
        const TCalcValue pending = FormulaValue(anchor);
        if (FCells[anchor].State != TCellState::Done) return pending;
    }
    TFormulaCell& f = FCells[id];
    const TCellList& cells = CellsOf(f.Position().Sheet);
    switch (f.State) {
    case TCellState::Done: return FromResult(cells.FormulaResult(f.FormulaIndex));
    case TCellState::Pending:
        if (FNeed == kNone) FNeed = id;
        return TCalcValue::MakeError(TCalcError::ErrNA);
    case TCellState::Visiting:
        if (FIterating) return FromResult(cells.FormulaResult(f.FormulaIndex));
        MarkCycle(id);
        return TCalcValue::MakeError(kCircularError);
    }
    return {};
}

bool TCalcEngine::TImpl::VisitRow(int sheet, int row, int firstCol, int lastCol,
                                  bool (*visit)(void* state, const TCellPosition& cell, const TCalcValue& value),
                                  void* state)
{
    const TRow* r = CellsOf(sheet).Row(static_cast<uint32_t>(row));
    if (!r || r->Cells.empty()) return true;
    const TCellArray& cells = r->Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), firstCol,
                               [](const TCell& c, int col) { return static_cast<int>(c.Column) < col; });
    for (; it != cells.end() && static_cast<int>(it->Column) <= lastCol; ++it) {
        if (!Spend(1)) return false;
        const TCellPosition at{sheet, row, it->Column};
        TCalcValue v;
        if (it->Kind == TCellKind::Formula) {
            if (const uint32_t id = IdOf(sheet, *it); id != kNone) v = FormulaValue(id);
        } else {
            v = StoredCellValue(sheet, *it);
        }
        if (v.IsEmpty()) continue;
        if (!visit(state, at, v)) return false;
    }
    return true;
}

TCalcArea TCalcEngine::TImpl::UsedPart(const TCalcArea& area)
{
    TCalcArea used = area;
    int lastRow = -1, lastCol = -1;
    for (int s = std::max(area.FirstSheet, 0); s <= area.LastSheet && s < FBook.SheetCount(); ++s) {
        lastRow = std::max(lastRow, FLastRow[s]);
        lastCol = std::max(lastCol, FLastCol[s]);
    }
    used.LastRow = std::min(area.LastRow, lastRow);
    used.LastCol = std::min(area.LastCol, lastCol);
    if (used.LastRow < used.FirstRow || used.LastCol < used.FirstCol) {
        used.LastRow = used.FirstRow - 1;
        used.LastCol = used.FirstCol - 1;
    }
    return used;
}

const formula::TFormulaTree* TCalcEngine::TImpl::DefinedName(std::u16string_view name, int sheet)
{
    const TNamedRange* found = nullptr;
    for (const TNamedRange& n : FBook.Globals.Names) {
        if (CompareFolded(n.Name, name) != 0) continue;
        if (n.SheetIndex == sheet + 1) {
            found = &n;
            break;
        }
        if (n.SheetIndex == 0) found = &n;
    }
    if (!found) return nullptr;
    const std::u16string key = std::u16string(1, static_cast<char16_t>(found->SheetIndex)) + FoldCase(found->Name);
    auto it = FNameTrees.find(key);
    if (it == FNameTrees.end()) {
        auto tree = std::make_unique<formula::TFormulaTree>();
        if (!formula::ParseFormula(found->Formula, *tree).Ok()) tree.reset();
        it = FNameTrees.emplace(key, std::move(tree)).first;
    }
    return it->second.get();
}

TCalcValue TCalcEngine::TImpl::ReferenceFromText(std::u16string_view text)
{
    formula::TFormulaTree tree;
    if (text.empty() || text.size() > 1024 || !formula::ParseFormula(text, tree).Ok())
        return TCalcValue::MakeError(TCalcError::ErrRef);
    const formula::TNode& root = tree.Node(tree.Root());
    if (!root.IsReference() && root.Kind != formula::TNodeKind::Name) return TCalcValue::MakeError(TCalcError::ErrRef);
    TFormulaEvaluator evaluator(*this, *this);
    TEvaluationNotes notes;
    TCalcValue v = evaluator.Evaluate(tree, false, notes);
    return v.Kind == TCalcKind::Reference ? v : TCalcValue::MakeError(TCalcError::ErrRef);
}

const formula::TFormulaTree* TCalcEngine::TImpl::Tree(uint32_t id)
{
    auto it = FTrees.find(id);
    if (it != FTrees.end()) return it->second.get();
    const TFormulaCell& f = FCells[id];
    std::unique_ptr<formula::TFormulaTree> tree;
    if (FSpareTrees.empty()) {
        tree = std::make_unique<formula::TFormulaTree>();
    } else {
        tree = std::move(FSpareTrees.back());
        FSpareTrees.pop_back();
        tree->Clear();
    }
    const std::u16string_view text = CellsOf(f.Position().Sheet).Formulas().Text(f.FormulaIndex, FTextBuffer);
    if (!formula::ParseFormula(text, *tree).Ok()) tree.reset();
    return FTrees.emplace(id, std::move(tree)).first->second.get();
}

// The tree of a cell done goes back for the next cell to parse into, keeping its room.
void TCalcEngine::TImpl::ReleaseTree(uint32_t id)
{
    const auto it = FTrees.find(id);
    if (it == FTrees.end()) return;
    if (it->second && FSpareTrees.size() < kMaxSpareTrees) FSpareTrees.push_back(std::move(it->second));
    FTrees.erase(it);
}

void TCalcEngine::TImpl::QueueCell(uint32_t id)
{
    if (const uint32_t anchor = AnchorOf(id); anchor != kNone)
        id = anchor;  // its array formula's first cell computes it
    TFormulaCell& f = FCells[id];
    if (f.State == TCellState::Pending) FStack.push_back(id);
    else if (f.State == TCellState::Visiting) MarkCycle(id);
}

void TCalcEngine::TImpl::QueueArea(const TCalcArea& area)
{
    for (int s = std::max(area.FirstSheet, 0); s <= area.LastSheet && s < FBook.SheetCount(); ++s) {
        const auto& columns = FByColumn[s];
        if (area.IsCell()) {
            if (const uint32_t id = IdAt(s, area.FirstRow, area.FirstCol); id != kNone) QueueCell(id);
            continue;
        }
        const int lastCol = std::min(area.LastCol, static_cast<int>(columns.size()) - 1);
        for (int c = area.FirstCol; c <= lastCol; ++c) {
            const auto& rows = columns[c];
            auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(area.FirstRow, 0u));
            for (; it != rows.end() && it->first <= area.LastRow; ++it) {
                if (!Spend(1)) return;
                QueueCell(it->second);
            }
        }
    }
}

// Calls visit(area) for each area the tree reads, also through the defined names it uses (names of names to
// a bounded depth); true when it calls a volatile function.
template <class F>
bool TCalcEngine::TImpl::ForEachPrecedentArea(int sheet, const formula::TFormulaTree& tree, F&& visit)
{
    bool isVolatile = false;
    std::vector<const formula::TFormulaTree*>& trees = FPrecedentTrees;
    trees.assign(1, &tree);
    for (size_t t = 0; t < trees.size(); ++t) {
        const formula::TFormulaTree& current = *trees[t];
        for (size_t n = 0; n < current.NodeCount(); ++n) {
            const formula::TNode& node = current.Node(static_cast<formula::TNodeIndex>(n));
            if (node.Kind == formula::TNodeKind::Function) {
                const TCalcFunction* function = FindFunction(current, node);
                if (function && function->Volatile) isVolatile = true;
                continue;
            }
            if (node.Kind == formula::TNodeKind::Name) {
                const formula::TFormulaTree* named = DefinedName(current.Text(node.Text), sheet);
                if (named && trees.size() < kMaxPrecedentTrees &&
                    std::find(trees.begin(), trees.end(), named) == trees.end())
                    trees.push_back(named);
                continue;
            }
            if (!node.IsReference() || node.Kind == formula::TNodeKind::ReferenceError) continue;
            TCalcArea area;
            area.FirstSheet = area.LastSheet = sheet;
            if (node.HasSheet()) {
                area.FirstSheet = FindSheet(current.Text(node.FirstSheet));
                area.LastSheet =
                    node.LastSheet == formula::kNoText ? area.FirstSheet : FindSheet(current.Text(node.LastSheet));
                if (area.FirstSheet < 0 || area.LastSheet < 0) continue;
                if (area.FirstSheet > area.LastSheet) std::swap(area.FirstSheet, area.LastSheet);
            }
            const auto& last = node.Kind == formula::TNodeKind::Cell ? node.First : node.Last;
            area.FirstRow = static_cast<int>(std::min(node.First.Row, last.Row));
            area.LastRow = static_cast<int>(std::max(node.First.Row, last.Row));
            area.FirstCol = static_cast<int>(std::min(node.First.Col, last.Col));
            area.LastCol = static_cast<int>(std::max(node.First.Col, last.Col));
            if (node.Kind == formula::TNodeKind::WholeColumns) {
                area.FirstRow = 0;
                area.LastRow = kXlsxMaxRows - 1;
            } else if (node.Kind == formula::TNodeKind::WholeRows) {
                area.FirstCol = 0;
                area.LastCol = kXlsxMaxColumns - 1;
            }
            visit(area);
        }
    }
    return isVolatile;
}

// Queues the formula cells the tree reads.
void TCalcEngine::TImpl::QueuePrecedents(uint32_t id, const formula::TFormulaTree& tree)
{
    ForEachPrecedentArea(FCells[id].Position().Sheet, tree, [&](const TCalcArea& area) { QueueArea(area); });
}

// Makes pending every formula that reads a changed cell or a pending formula, directly or through others;
// with withVolatile also the volatile formulas and those that read them. The index of readers is built
// from every formula's text, which costs a parse but no evaluation.
void TCalcEngine::TImpl::MarkDependents(bool withVolatile)
{
    TDependentIndex readers(FBook.SheetCount());
    std::vector<TCellPosition> queue;
    formula::TFormulaTree tree;
    std::unordered_map<uint32_t, std::vector<uint32_t>> members;  // of array formulas, by the first cell's id
    for (uint32_t id = 0; id < FCells.size(); ++id) {
        TFormulaCell& f = FCells[id];
        if (const uint32_t anchor = AnchorOf(id); anchor != kNone) {  // reads what its array formula reads
            members[anchor].push_back(id);
            continue;
        }
        tree.Clear();
        const std::u16string_view text = CellsOf(f.Position().Sheet).Formulas().Text(f.FormulaIndex, FTextBuffer);
        if (!formula::ParseFormula(text, tree).Ok()) continue;
        const bool isVolatile =
            ForEachPrecedentArea(f.Position().Sheet, tree, [&](const TCalcArea& area) { readers.Add(area, id); });
        if (isVolatile && withVolatile) f.State = TCellState::Pending;
        if (f.State == TCellState::Pending) queue.push_back(f.Position());
    }
    // A pending array formula changes every cell of its range.
    auto pushWithMembers = [&](uint32_t id) {
        queue.push_back(FCells[id].Position());
        if (auto it = members.find(id); it != members.end())
            for (uint32_t member : it->second) queue.push_back(FCells[member].Position());
    };
    for (const TCellPosition& cell : FChanged) {
        if (cell.Sheet < 0 || cell.Sheet >= FBook.SheetCount()) continue;
        queue.push_back(cell);
        if (uint32_t id = IdAt(cell.Sheet, cell.Row, cell.Col); id != kNone) {
            if (const uint32_t anchor = AnchorOf(id); anchor != kNone) id = anchor;
            if (FCells[id].State != TCellState::Pending) pushWithMembers(id);
            FCells[id].State = TCellState::Pending;
        }
    }
    for (const auto& [anchor, cells] : members)
        if (FCells[anchor].State == TCellState::Pending) pushWithMembers(anchor);
    while (!queue.empty()) {
        const TCellPosition cell = queue.back();
        queue.pop_back();
        readers.ForEachReader(cell, [&](uint32_t id) {
            TFormulaCell& f = FCells[id];
            if (f.State == TCellState::Pending) return;
            f.State = TCellState::Pending;
            pushWithMembers(id);
        });
    }
}

// The cells on the stack from `ancestor` up are on one circular reference.
void TCalcEngine::TImpl::MarkCycle(uint32_t ancestor)
{
    for (size_t i = FStack.size(); i-- > 0;) {
        TFormulaCell& f = FCells[FStack[i]];
        if (f.State != TCellState::Visiting) continue;
        if (!f.InCycle) {
            f.InCycle = true;
            FSummary.Circular.push_back(f.Position());
        }
        if (FStack[i] == ancestor) break;
    }
}

void TCalcEngine::TImpl::Finish(uint32_t id, const TCalcValue& value)
{
    TFormulaCell& f = FCells[id];
    CellsOf(f.Position().Sheet).SetFormulaResult(f.FormulaIndex, ToResult(ValueAsStored(FBook, f.Position(), value)));
    f.State = TCellState::Done;
    ReleaseTree(id);
    if (FBook.Globals.CalcOptions.Iteration) FFinished.push_back(id);
    ++FSummary.Computed;
    if (value.IsError()) ++FSummary.Errors;
}

void TCalcEngine::TImpl::EvaluateTop(uint32_t id)
{
    TFormulaCell& f = FCells[id];
    const formula::TFormulaTree* tree = Tree(id);
    if (!tree) {  // text the parser refuses keeps its stored result
        f.State = TCellState::Done;
        ReleaseTree(id);
        ++FSummary.Unparsed;
        FStack.pop_back();
        return;
    }
    if (!f.PrecedentsQueued) {
        f.PrecedentsQueued = true;
        const size_t before = FStack.size();
        QueuePrecedents(id, *tree);
        if (FStack.size() != before) return;  // they go first
    }
    if (f.InCycle && !FIterating) {
        FStack.pop_back();
        Finish(id, TCalcValue::MakeError(kCircularError));
        return;
    }
    if (FSpent > FBudget) {
        FStack.pop_back();
        Finish(id, TCalcValue::MakeError(TCalcError::ErrNum));
        return;
    }
    FCurrent = id;
    FCurrentPosition = f.Position();
    FNeed = kNone;
    TEvaluationNotes notes;
    const TCalcValue value =
        f.ArrayAnchor ? FEvaluator.EvaluateArray(*tree, notes) : FEvaluator.EvaluateCell(*tree, notes);
    for (std::u16string& name : notes.Unknown) {
        ++FSummary.UnknownFunctionCalls;
        if (FUnknown.insert(UpperCase(name)).second) FSummary.UnknownFunctions.push_back(UpperCase(name));
    }
    if (FNeed != kNone && !FIterating) {  // read a cell not yet computed (OFFSET, INDIRECT): it goes first
        FStack.push_back(FNeed);
        return;
    }
    FStack.pop_back();
    if (f.ArrayAnchor) FinishArray(id, value);
    else Finish(id, value);
}

// Every formula cell of the anchor's range gets its element of the array.
void TCalcEngine::TImpl::FinishArray(uint32_t id, const TCalcValue& value)
{
    const TFormulaCell anchor = FCells[id];
    TCellList& cells = CellsOf(anchor.Position().Sheet);
    const TArrayFormulaRange* range = cells.ArrayFormulaAt(static_cast<uint32_t>(anchor.Position().Row),
                                                           static_cast<uint16_t>(anchor.Position().Col));
    Finish(id, ArrayElement(value, 0, 0));
    if (!range) return;
    const uint32_t lastRow = std::min<uint32_t>(range->LastRow, cells.RowCount() == 0 ? 0 : cells.RowCount() - 1);
    for (uint32_t r = range->FirstRow; r <= lastRow; ++r) {
        const TRow* row = cells.Row(r);
        if (!row) continue;
        auto it = std::lower_bound(row->Cells.begin(), row->Cells.end(), range->FirstCol,
                                   [](const TCell& c, uint16_t col) { return c.Column < col; });
        for (; it != row->Cells.end() && it->Column <= range->LastCol; ++it) {
            if (it->Kind != TCellKind::Formula) continue;
            const uint32_t member = IdOf(anchor.Position().Sheet, *it);
            if (member == kNone || member == id || AnchorOf(member) != id) continue;
            const TCalcValue element = ArrayElement(value, static_cast<int>(r - range->FirstRow),
                                                    static_cast<int>(it->Column - range->FirstCol));
            cells.SetFormulaResult(it->FormulaIndex,
                                   ToResult(ValueAsStored(FBook, FCells[member].Position(), element)));
            ++FSummary.Computed;
            if (element.IsError()) ++FSummary.Errors;
        }
    }
}

void TCalcEngine::TImpl::RunScheduler()
{
    for (uint32_t start = 0; start < FCells.size(); ++start) {
        if (FCells[start].State != TCellState::Pending) continue;
        FStack.push_back(start);
        while (!FStack.empty()) {
            const uint32_t id = FStack.back();
            TFormulaCell& f = FCells[id];
            if (f.State == TCellState::Done) {
                FStack.pop_back();
                continue;
            }
            if (f.State == TCellState::Pending) f.State = TCellState::Visiting;
            EvaluateTop(id);
        }
    }
}

// Iterative calculation of circular references: the cells on them are computed again and again, each from
// the others' latest values, until no value changes by more than the workbook's delta or its count runs out;
// then every other formula computed in this recalculation is computed once more from them.
void TCalcEngine::TImpl::Iterate()
{
    std::vector<uint32_t> cycle;
    for (uint32_t id = 0; id < FCells.size(); ++id) {
        if (FCells[id].InCycle) cycle.push_back(id);
    }
    const TCalcOptions& options = FBook.Globals.CalcOptions;
    FIterating = true;
    for (uint32_t id : cycle)
        CellsOf(FCells[id].Position().Sheet).SetFormulaResult(FCells[id].FormulaIndex, TFormulaResult::FromNumber(0));
    for (int round = 0; round < std::max(options.Count, 1); ++round) {
        double change = 0;
        for (uint32_t id : cycle) {
            TFormulaCell& f = FCells[id];
            const formula::TFormulaTree* tree = Tree(id);
            if (!tree) continue;
            const TCalcValue before = FromResult(CellsOf(f.Position().Sheet).FormulaResult(f.FormulaIndex));
            FCurrent = id;
            FCurrentPosition = f.Position();
            f.State = TCellState::Visiting;
            TEvaluationNotes notes;
            const TCalcValue value = FEvaluator.EvaluateCell(*tree, notes);
            CellsOf(f.Position().Sheet)
                .SetFormulaResult(f.FormulaIndex, ToResult(ValueAsStored(FBook, f.Position(), value)));
            if (value.IsNumber() && before.IsNumber())
                change = std::max(change, std::fabs(value.Number - before.Number));
            else if (value.Kind != before.Kind) change = std::max(change, 1.0e300);
        }
        if (change < options.Delta) break;
    }
    FIterating = false;
    FSummary.Errors = 0;
    FSummary.Computed = 0;
    FSummary.Circular.clear();
    for (uint32_t id : cycle) {
        TFormulaCell& f = FCells[id];
        f.State = TCellState::Done;
        ReleaseTree(id);
        ++FSummary.Computed;
        if (CellsOf(f.Position().Sheet).Formulas().ResultKind(f.FormulaIndex) == TFormulaResultKind::Error)
            ++FSummary.Errors;
    }
    // Everything else this recalculation computed may read the cycles' values, so it is computed again.
    for (uint32_t id : FFinished) {
        TFormulaCell& f = FCells[id];
        if (f.InCycle) continue;
        f.State = TCellState::Pending;
        f.PrecedentsQueued = false;
    }
    FFinished.clear();
    RunScheduler();
}

}  // namespace varnex
