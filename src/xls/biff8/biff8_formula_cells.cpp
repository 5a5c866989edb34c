#include "xls/biff8/biff8_formula_cells.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/sheet_limits.h"
#include "xls/biff8/biff8_names.h"

namespace varnex::biff8 {

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) { return EqualsAsciiCaseless(a, b); }

class TWorkbookView : public TBiff8FormulaBook {
public:
    TWorkbookView(const TWorkbookGlobals& g, const std::vector<TWrittenName>& names,
                  std::vector<std::u16string>& functionNames)
        : FG(g), FNames(names), FFunctionNames(functionNames)
    {}

    int SheetIndex(std::u16string_view name) const override { return FG.FindSheet(std::u16string(name)); }

    uint32_t DefinedNameIndex(std::u16string_view name, int hostSheet) const override
    {
        uint32_t global = 0;
        for (std::size_t i = 0; i < FNames.size(); ++i) {
            const TNamedRange& n = *FNames[i].Name;
            if (!SameName(n.Name, name)) continue;
            if (n.SheetIndex == hostSheet + 1) return static_cast<uint32_t>(i + 1);
            if (n.SheetIndex == 0 && global == 0) global = static_cast<uint32_t>(i + 1);
        }
        return global;
    }

    uint32_t FunctionNameIndex(std::u16string_view name) const override
    {
        auto it = std::find(FFunctionNames.begin(), FFunctionNames.end(), name);
        if (it == FFunctionNames.end()) it = FFunctionNames.insert(it, std::u16string(name));
        return static_cast<uint32_t>(FNames.size() + std::size_t(it - FFunctionNames.begin()) + 1);
    }

private:
    const TWorkbookGlobals& FG;
    const std::vector<TWrittenName>& FNames;
    std::vector<std::u16string>& FFunctionNames;
};

// Gives each 3-D reference of a compiled formula its EXTERNSHEET entry, adding the entries it is the first
// to need.
void NumberSheetRefs(TEncodedFormula& formula, std::vector<TSheetSpan>& externSheets)
{
    for (const auto& ref : formula.SheetRefs) {
        auto it = std::find(externSheets.begin(), externSheets.end(), ref.Sheets);
        if (it == externSheets.end()) it = externSheets.insert(externSheets.end(), ref.Sheets);
        formula.SetExternSheetIndex(ref, static_cast<uint16_t>(it - externSheets.begin()));
    }
}

// The text of a range's first cell when every cell of the range is a formula cell of that text and the range
// lies in the format's grid; nullopt otherwise.
std::optional<std::u16string> ArrayText(const TCellList& list, const TArrayFormulaRange& range)
{
    if (range.LastRow >= static_cast<std::uint32_t>(kXlsMaxRows) || range.LastCol >= kXlsMaxColumns) return {};
    const TFormulaStore& texts = list.Formulas();
    std::optional<std::u16string> text;
    std::u16string buffer;
    for (std::uint32_t r = range.FirstRow; r <= range.LastRow; ++r) {
        for (std::uint32_t col = range.FirstCol; col <= range.LastCol; ++col) {
            const TCell* c = list.Find(r, static_cast<std::uint16_t>(col));
            if (!c || c->Kind != TCellKind::Formula || c->FormulaIndex >= texts.Count()) return {};
            const std::u16string_view cellText = texts.Text(c->FormulaIndex, buffer);
            if (!text) text.emplace(cellText);
            else if (cellText != *text) return {};
        }
    }
    return text;
}

// The expressions of the sheet's array formula ranges that are written as array formulas.
std::vector<std::optional<TEncodedFormula>> CompileArrays(const TCellList& list, int sheet, const TWorkbookView& view,
                                                          std::vector<TSheetSpan>& externSheets)
{
    std::vector<std::optional<TEncodedFormula>> arrays(list.ArrayFormulas().size());
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        const std::optional<std::u16string> text = ArrayText(list, list.ArrayFormulas()[i]);
        if (!text) continue;
        arrays[i] = EncodeFormula(*text, sheet, view, TFormulaKind::Array);
        if (arrays[i]) NumberSheetRefs(*arrays[i], externSheets);
    }
    return arrays;
}

}  // namespace

const TEncodedFormula* TFormulaCells::ArrayAt(int sheet, const TCellList& list, std::uint32_t row,
                                              std::uint16_t col) const
{
    if (list.ArrayFormulas().empty()) return nullptr;
    const TArrayFormulaRange* range = list.ArrayFormulaAt(row, col);
    return range ? FindArray(sheet, static_cast<std::size_t>(range - list.ArrayFormulas().data())) : nullptr;
}

TFormulaCells CompileFormulas(const TWorkbook& workbook)
{
    TFormulaCells cells;
    const std::vector<TWrittenName> names = WrittenNames(workbook.Globals);
    for (int s : NameSheets(names)) cells.ExternSheets.push_back({s, s});
    const TWorkbookView view(workbook.Globals, names, cells.FunctionNames);
    cells.Compiled.resize(static_cast<std::size_t>(workbook.SheetCount()));
    cells.Arrays.resize(static_cast<std::size_t>(workbook.SheetCount()));
    for (int s = 0; s < workbook.SheetCount(); ++s) {
        const TCellList& list = workbook.Sheet(s).Cells;
        const auto& texts = list.Formulas();
        if (texts.Empty()) continue;
        cells.Arrays[static_cast<std::size_t>(s)] = CompileArrays(list, s, view, cells.ExternSheets);
        auto& compiled = cells.Compiled[static_cast<std::size_t>(s)];
        compiled.resize(texts.Count());
        std::vector<bool> tried(texts.Count(), false);
        std::u16string buffer;
        for (std::uint32_t r = 0; r < list.RowCount(); ++r) {
            const TRow* row = list.Row(r);
            if (!row) continue;
            for (const TCell& c : row->Cells) {
                if (c.Kind != TCellKind::Formula || cells.ArrayAt(s, list, r, c.Column)) continue;
                if (c.FormulaIndex >= texts.Count()) {
                    ++cells.SavedAsValues;
                    continue;
                }
                if (!tried[c.FormulaIndex]) {
                    tried[c.FormulaIndex] = true;
                    compiled[c.FormulaIndex] = EncodeFormula(texts.Text(c.FormulaIndex, buffer), s, view);
                    if (auto& f = compiled[c.FormulaIndex]) NumberSheetRefs(*f, cells.ExternSheets);
                }
                if (!compiled[c.FormulaIndex]) ++cells.SavedAsValues;
            }
        }
    }
    return cells;
}

}  // namespace varnex::biff8
