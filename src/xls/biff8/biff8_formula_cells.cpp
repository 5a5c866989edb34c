#include "xls/biff8/biff8_formula_cells.h"

#include "base/ascii.h"

#include <algorithm>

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

}  // namespace

TFormulaCells CompileFormulas(const TWorkbook& workbook)
{
    TFormulaCells cells;
    const std::vector<TWrittenName> names = WrittenNames(workbook.Globals);
    for (int s : NameSheets(names)) cells.ExternSheets.push_back({s, s});
    const TWorkbookView view(workbook.Globals, names, cells.FunctionNames);
    cells.Compiled.resize(static_cast<std::size_t>(workbook.SheetCount()));
    for (int s = 0; s < workbook.SheetCount(); ++s) {
        const TCellList& list = workbook.Sheet(s).Cells;
        const auto& texts = list.Formulas();
        if (texts.Empty()) continue;
        auto& compiled = cells.Compiled[static_cast<std::size_t>(s)];
        compiled.resize(texts.Count());
        std::vector<bool> tried(texts.Count(), false);
        std::u16string buffer;
        for (std::uint32_t r = 0; r < list.RowCount(); ++r) {
            const TRow* row = list.Row(r);
            if (!row) continue;
            for (const TCell& c : row->Cells) {
                if (c.Kind != TCellKind::Formula) continue;
                if (c.FormulaIndex >= texts.Count()) {
                    ++cells.SavedAsValues;
                    continue;
                }
                if (!tried[c.FormulaIndex]) {
                    tried[c.FormulaIndex] = true;
                    compiled[c.FormulaIndex] = EncodeFormula(texts.Text(c.FormulaIndex, buffer), s, view);
                    if (auto& f = compiled[c.FormulaIndex]) {
                        for (const auto& ref : f->SheetRefs) {
                            auto it = std::find(cells.ExternSheets.begin(), cells.ExternSheets.end(), ref.Sheets);
                            if (it == cells.ExternSheets.end())
                                it = cells.ExternSheets.insert(cells.ExternSheets.end(), ref.Sheets);
                            f->SetExternSheetIndex(ref, static_cast<uint16_t>(it - cells.ExternSheets.begin()));
                        }
                    }
                }
                if (!compiled[c.FormulaIndex]) ++cells.SavedAsValues;
            }
        }
    }
    return cells;
}

}  // namespace varnex::biff8
