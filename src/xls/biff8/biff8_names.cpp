#include "xls/biff8/biff8_names.h"

#include <algorithm>

#include "base/sheet_limits.h"
#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

constexpr int kLastRow = kXlsMaxRows - 1;
constexpr int kLastCol = kXlsMaxColumns - 1;
constexpr std::uint8_t kPtgArea3d = 0x3B, kPtgUnion = 0x10, kPtgMemFunc = 0x29;
constexpr std::size_t kArea3dSize = 11;

class TRefParser {
public:
    explicit TRefParser(std::u16string_view text) : FText(text) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    void SkipBlanks()
    {
        while (!AtEnd() && FText[FPos] == u' ') ++FPos;
    }
    bool Take(char16_t c)
    {
        if (AtEnd() || FText[FPos] != c) return false;
        ++FPos;
        return true;
    }
    // A sheet prefix "'Name'!" or "Name!"; empty when there is none.
    std::optional<std::u16string> SheetPrefix()
    {
        std::size_t start = FPos;
        std::u16string name;
        if (Take(u'\'')) {
            while (!AtEnd()) {
                if (Take(u'\'')) {
                    if (!Take(u'\'')) break;
                    name += u'\'';
                } else name += FText[FPos++];
            }
            if (Take(u'!')) return name;
            FPos = start;
            return std::nullopt;
        }
        std::size_t bang = FText.find(u'!', FPos);
        std::size_t comma = FText.find(u',', FPos);
        if (bang == std::u16string_view::npos || (comma != std::u16string_view::npos && comma < bang))
            return std::u16string();
        name = std::u16string(FText.substr(FPos, bang - FPos));
        FPos = bang + 1;
        return name;
    }
    // One end of a range: column letters and/or row digits, each optionally after "$".
    bool Cell(int& col, int& row)
    {
        col = row = -1;
        Take(u'$');
        int letters = 0, value = 0;
        while (!AtEnd() &&
               ((FText[FPos] >= u'A' && FText[FPos] <= u'Z') || (FText[FPos] >= u'a' && FText[FPos] <= u'z'))) {
            value = value * 26 + ((FText[FPos] | 0x20) - u'a' + 1);
            ++FPos;
            if (++letters > 3) return false;
        }
        if (letters > 0) col = value - 1;
        Take(u'$');
        int digits = 0;
        value = 0;
        while (!AtEnd() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            value = value * 10 + (FText[FPos++] - u'0');
            if (++digits > 7) return false;
        }
        if (digits > 0) row = value - 1;
        return letters > 0 || digits > 0;
    }

private:
    std::u16string_view FText;
    std::size_t FPos = 0;
};

bool MakeArea(int c1, int r1, int c2, int r2, TNameArea& area)
{
    if ((c1 < 0) != (c2 < 0) || (r1 < 0) != (r2 < 0)) return false;
    area.FirstRow = r1 < 0 ? 0 : std::min(r1, r2);
    area.LastRow = r1 < 0 ? kLastRow : std::max(r1, r2);
    area.FirstCol = c1 < 0 ? 0 : std::min(c1, c2);
    area.LastCol = c1 < 0 ? kLastCol : std::max(c1, c2);
    return area.LastRow <= kLastRow && area.LastCol <= kLastCol && area.FirstRow >= 0 && area.FirstCol >= 0;
}

std::optional<TNameArea> ParseArea(const TWorkbookGlobals& g, TRefParser& p, int defaultSheet)
{
    TNameArea area;
    auto sheet = p.SheetPrefix();
    if (!sheet) return std::nullopt;
    area.Sheet = sheet->empty() ? defaultSheet : g.FindSheet(*sheet);
    if (area.Sheet < 0) return std::nullopt;
    int c1, r1, c2, r2;
    if (!p.Cell(c1, r1)) return std::nullopt;
    c2 = c1;
    r2 = r1;
    if (p.Take(u':') && !p.Cell(c2, r2)) return std::nullopt;
    if (!MakeArea(c1, r1, c2, r2, area)) return std::nullopt;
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
    TRefParser p(text);
    std::vector<TNameArea> areas;
    int defaultSheet = name.SheetIndex > 0 ? name.SheetIndex - 1 : 0;
    do {
        p.SkipBlanks();
        auto area = ParseArea(g, p, defaultSheet);
        if (!area) return std::nullopt;
        areas.push_back(*area);
        p.SkipBlanks();
    } while (p.Take(u','));
    if (!p.AtEnd() || areas.empty()) return std::nullopt;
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
