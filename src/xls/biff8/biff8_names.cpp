#include "xls/biff8/biff8_names.h"

#include <algorithm>

#include "base/sheet_limits.h"
#include "workbook/formula/formula_text.h"
#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

constexpr int kLastRow = kXlsMaxRows - 1;
constexpr int kLastCol = kXlsMaxColumns - 1;
constexpr std::uint8_t kPtgArea3d = 0x3B, kPtgUnion = 0x10, kPtgMemFunc = 0x29;
constexpr std::size_t kArea3dSize = 11;

// The area a reference node of a name's formula covers, on the sheet it names (or the default one).
std::optional<TNameArea> NodeArea(const TWorkbookGlobals& g, const formula::TFormulaTree& tree, const formula::TNode& n,
                                  int defaultSheet)
{
    using formula::TNodeKind;
    if (n.Book != formula::kNoText) return std::nullopt;
    TNameArea area;
    area.Sheet = defaultSheet;
    if (n.HasSheet()) {
        if (tree.Text(n.FirstSheet) != tree.Text(n.LastSheet)) return std::nullopt;
        area.Sheet = g.FindSheet(std::u16string(tree.Text(n.FirstSheet)));
        if (area.Sheet < 0) return std::nullopt;
    }
    const auto r = std::minmax(n.First.Row, n.Last.Row);
    const auto c = std::minmax(n.First.Col, n.Last.Col);
    switch (n.Kind) {
    case TNodeKind::Cell:
    case TNodeKind::Area: break;
    case TNodeKind::WholeColumns:
        area.FirstCol = int(c.first), area.LastCol = int(c.second);
        area.LastRow = kLastRow;
        return area.LastCol <= kLastCol ? std::optional(area) : std::nullopt;
    case TNodeKind::WholeRows:
        area.FirstRow = int(r.first), area.LastRow = int(r.second);
        area.LastCol = kLastCol;
        return area.LastRow <= kLastRow ? std::optional(area) : std::nullopt;
    default: return std::nullopt;
    }
    if (r.second > uint32_t(kLastRow) || c.second > uint32_t(kLastCol)) return std::nullopt;
    area.FirstRow = int(r.first), area.LastRow = int(r.second);
    area.FirstCol = int(c.first), area.LastCol = int(c.second);
    return area;
}

void AppendArea3d(TRecordData& d, const TNameArea& a, const std::vector<TSheetSpan>& sheets)
{
    auto xti = std::find(sheets.begin(), sheets.end(), TSheetSpan{a.Sheet, a.Sheet}) - sheets.begin();
    d.U8(kPtgArea3d).U16(static_cast<std::uint16_t>(xti));
    d.U16(static_cast<std::uint16_t>(a.FirstRow)).U16(static_cast<std::uint16_t>(a.LastRow));
    d.U16(static_cast<std::uint16_t>(a.FirstCol)).U16(static_cast<std::uint16_t>(a.LastCol));
}

void WriteName(IDataStream& out, const TNamedRange& name, const std::vector<TNameArea>& areas,
               const std::vector<TSheetSpan>& sheets)
{
    TRecordData formula;
    if (areas.size() > 1)
        formula.U8(kPtgMemFunc).U16(static_cast<std::uint16_t>(areas.size() * kArea3dSize + areas.size() - 1));
    for (std::size_t i = 0; i < areas.size(); ++i) {
        AppendArea3d(formula, areas[i], sheets);
        if (i > 0) formula.U8(kPtgUnion);
    }
    bool builtin = name.Name.size() == 1 && name.Name[0] < 0x20;
    std::u16string_view text =
        name.Name.size() > 255 ? std::u16string_view(name.Name).substr(0, 255) : std::u16string_view(name.Name);
    bool wide = NeedsWideChars(text);
    TRecordData d;
    d.U16(static_cast<std::uint16_t>((name.Hidden ? 0x0001 : 0) | (builtin ? 0x0020 : 0)));
    d.U8(0).U8(static_cast<std::uint8_t>(text.size())).U16(static_cast<std::uint16_t>(formula.Size()));
    d.U16(0).U16(static_cast<std::uint16_t>(name.SheetIndex)).U8(0).U8(0).U8(0).U8(0);
    d.U8(wide ? 1 : 0).Chars(text, wide);
    d.Bytes(formula.Bytes().data(), formula.Size());
    WriteRecord(out, rid::NAME, d);
}

// A hidden function name without a formula, which formulas call a newer function through.
void WriteFunctionName(IDataStream& out, std::u16string_view name)
{
    constexpr std::uint16_t kHiddenFunction = 0x0001 | 0x0002 | 0x0008;  // fHidden, fFunc, fProc
    const bool wide = NeedsWideChars(name);
    TRecordData d;
    d.U16(kHiddenFunction).U8(0).U8(static_cast<std::uint8_t>(name.size())).U16(0);
    d.U16(0).U16(0).U8(0).U8(0).U8(0).U8(0);
    d.U8(wide ? 1 : 0).Chars(name, wide);
    WriteRecord(out, rid::NAME, d);
}

}  // namespace

std::optional<std::vector<TNameArea>> ParseNameAreas(const TWorkbookGlobals& g, const TNamedRange& name)
{
    std::u16string_view text = name.Formula;
    if (!text.empty() && text.front() == u'=') text.remove_prefix(1);
    // The list is read as one union in parentheses, the form the formula grammar gives it.
    formula::TFormulaTree tree;
    if (!formula::ParseFormula(u"=(" + std::u16string(text) + u")", tree).Ok()) return std::nullopt;
    const int defaultSheet = name.SheetIndex > 0 ? name.SheetIndex - 1 : 0;
    std::vector<TNameArea> areas;
    std::vector<formula::TNodeIndex> pending{tree.Root()};
    while (!pending.empty()) {
        const formula::TNode& n = tree.Node(pending.back());
        pending.pop_back();
        if (n.Kind == formula::TNodeKind::Paren ||
            (n.Kind == formula::TNodeKind::Binary && n.Op == formula::TOperator::Union)) {
            for (uint32_t i = n.ChildCount; i-- > 0;) pending.push_back(tree.Child(n, i));
            continue;
        }
        auto area = NodeArea(g, tree, n, defaultSheet);
        if (!area) return std::nullopt;
        areas.push_back(*area);
    }
    if (areas.empty()) return std::nullopt;
    return areas;
}

std::vector<TWrittenName> WrittenNames(const TWorkbookGlobals& g)
{
    std::vector<TWrittenName> names;
    for (const TNamedRange& name : g.Names) {
        auto areas = ParseNameAreas(g, name);
        if (areas) names.push_back({&name, std::move(*areas)});
    }
    return names;
}

std::vector<int> NameSheets(const std::vector<TWrittenName>& names)
{
    std::vector<int> sheets;
    for (const TWrittenName& n : names)
        for (const TNameArea& a : n.Areas)
            if (std::find(sheets.begin(), sheets.end(), a.Sheet) == sheets.end()) sheets.push_back(a.Sheet);
    return sheets;
}

void WriteNameRecords(IDataStream& out, const TSaveData& data)
{
    const std::vector<TWrittenName> names = WrittenNames(data.G);
    const std::vector<TSheetSpan>& sheets = data.Formulas.ExternSheets;
    if (names.empty() && sheets.empty() && data.Formulas.FunctionNames.empty()) return;
    TRecordData supbook;
    supbook.U16(static_cast<std::uint16_t>(data.Wb.SheetCount())).U16(0x0401);
    WriteRecord(out, rid::SUPBOOK, supbook);
    TRecordData externSheet;
    externSheet.U16(static_cast<std::uint16_t>(sheets.size()));
    for (const TSheetSpan& s : sheets)
        externSheet.U16(0).U16(static_cast<std::uint16_t>(s.First)).U16(static_cast<std::uint16_t>(s.Last));
    WriteRecord(out, rid::EXTERNSHEET, externSheet);
    for (const TWrittenName& n : names) WriteName(out, *n.Name, n.Areas, sheets);
    for (const std::u16string& f : data.Formulas.FunctionNames) WriteFunctionName(out, f);
}

}  // namespace varnex::biff8
