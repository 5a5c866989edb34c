// CELL and INFO: what a cell holds beside its value, and the environment formulas are computed in.
//
// INFO answers with fixed texts, so a workbook computes the same everywhere: "system" is "pcdos",
// "release" is "12.0" (the generation of the file formats written), "recalc" follows the workbook's
// calculation mode; "directory" and "osversion" are not available (#N/A). CELL("filename") is empty: the
// engine does not know where a workbook is stored.
#include <cmath>
#include <string>

#include "calc/calc_coercion.h"
#include "calc/function_table.h"
#include "calc/text_fold.h"
#include "workbook/formula/formula_address.h"
#include "workbook/workbook.h"

namespace varnex {

namespace {

// The cell format of a cell: nullptr when the context has no workbook or the cell none of its own.
const TXFRecord* CellFormat(const TCalcContext& context, const TCellPosition& at)
{
    const TWorkbook* book = context.Workbook();
    if (!book || at.Sheet >= book->SheetCount()) return nullptr;
    const TCell* cell = book->Sheet(at.Sheet).Cells.Find(at.Row, static_cast<uint16_t>(at.Col));
    const int xf = cell ? static_cast<int>(cell->FormatIndex) : 0;
    return xf < book->Globals.CellXFs.Count() ? &book->Globals.CellXFs[xf] : nullptr;
}

std::u16string FormatCodeOf(const TCalcContext& context, const TCellPosition& at)
{
    const TXFRecord* xf = CellFormat(context, at);
    return xf ? context.Workbook()->Globals.NumberFormats.Code(xf->FormatId) : std::u16string();
}

// A number format's first section without quoted texts, escapes and bracketed parts.
std::u16string FirstSectionLetters(std::u16string_view code, bool& colorInSections)
{
    std::u16string out;
    colorInSections = false;
    int section = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char16_t c = code[i];
        if (c == u'"') {
            const size_t end = code.find(u'"', i + 1);
            i = end == code.npos ? code.size() : end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const size_t end = code.find(u']', i + 1);
            const std::u16string inside = UpperCase(code.substr(i + 1, (end == code.npos ? code.size() : end) - i - 1));
            if (!inside.empty() && inside[0] != u'$' && inside[0] != u'H' && inside[0] != u'M' && inside[0] != u'S' &&
                !(inside[0] >= u'<' && inside[0] <= u'>'))
                colorInSections = colorInSections || section == 1;
            i = end == code.npos ? code.size() : end;
        } else if (c == u';') {
            ++section;
        } else if (section == 0) {
            out += c;
        }
    }
    return out;
}

// CELL("format"): a letter for the kind of format and the number of decimals.
std::u16string FormatKind(std::u16string_view code)
{
    bool negativeColor = false;
    const std::u16string first = UpperCase(FirstSectionLetters(code, negativeColor));
    std::u16string kind;
    if (first.empty() || first == u"GENERAL") {
        kind = u"G";
    } else if (first.find_first_of(u"YDHS") != std::u16string::npos ||
               (first.find(u'M') != std::u16string::npos && first.find(u'0') == std::u16string::npos)) {
        static const struct {
            std::u16string_view Code, Kind;
        } dates[] = {{u"D-MMM-YY", u"D1"}, {u"DD-MMM-YY", u"D1"}, {u"D-MMM", u"D2"},         {u"DD-MMM", u"D2"},
                     {u"MMM-YY", u"D3"},   {u"MM/DD", u"D5"},     {u"H:MM:SS AM/PM", u"D6"}, {u"H:MM AM/PM", u"D7"},
                     {u"H:MM:SS", u"D8"},  {u"H:MM", u"D9"}};
        kind = u"D4";
        for (const auto& d : dates)
            if (first == d.Code) kind = std::u16string(d.Kind);
    } else {
        const size_t point = first.find(u'.');
        int decimals = 0;
        for (size_t i = point == std::u16string::npos ? first.size() : point + 1;
             i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i)
            ++decimals;
        const char16_t* letter = first.find(u'%') != std::u16string::npos    ? u"P"
                                 : first.find(u"E+") != std::u16string::npos ? u"S"
                                 : first.find(u'$') != std::u16string::npos  ? u"C"
                                 : first.find(u',') != std::u16string::npos  ? u","
                                                                             : u"F";
        kind = letter + std::u16string(1, static_cast<char16_t>(u'0' + std::min(decimals, 9)));
    }
    if (negativeColor) kind += u'-';
    if (first.find(u'(') != std::u16string::npos) kind += u"()";
    return kind;
}

// CELL("width"): the column's width in characters, rounded.
double ColumnWidth(const TCalcContext& context, const TCellPosition& at)
{
    const TWorkbook* book = context.Workbook();
    if (!book || at.Sheet >= book->SheetCount()) return 8;
    const TSheet& sheet = book->Sheet(at.Sheet);
    if (const TColInfo* info = sheet.Columns.Find(at.Col))
        // Stored widths hold a few pixels of padding (5 of the 7 a digit takes in the default font).
        return std::max(0.0, std::round(info->Width / 256.0 - 5.0 / 7));
    if (sheet.StandardWidth) return std::max(0.0, std::round(*sheet.StandardWidth / 256.0 - 5.0 / 7));
    return sheet.DefaultColWidth;
}

std::u16string AbsoluteAddress(TCalcContext& context, const TCellPosition& at)
{
    std::u16string text = u"$" + formula::ColumnText(static_cast<uint32_t>(at.Col)) + u"$" +
                          NumberToText(static_cast<double>(at.Row) + 1);
    if (at.Sheet != context.FormulaCell().Sheet)
        text = formula::QuoteSheetName(context.SheetName(at.Sheet)) + u"!" + text;
    return text;
}

TCalcValue Cell(TFunctionCall& call)
{
    std::u16string type;
    if (!call.Text(0, type)) return call.Failure();
    type = UpperCase(type);
    TCellPosition at = call.Context.FormulaCell();
    if (call.Has(1)) {
        const TCalcValue& ref = call.Args[1];
        if (ref.Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
        at = {ref.Area.FirstSheet, ref.Area.FirstRow, ref.Area.FirstCol};
    }
    if (type == u"ADDRESS") return TCalcValue::MakeText(AbsoluteAddress(call.Context, at));
    if (type == u"COL") return TCalcValue::MakeNumber(at.Col + 1);
    if (type == u"ROW") return TCalcValue::MakeNumber(at.Row + 1);
    if (type == u"CONTENTS") {
        TCalcValue v = call.Context.CellValue(at);
        return v.IsEmpty() ? TCalcValue::MakeNumber(0) : v;
    }
    if (type == u"TYPE") {
        const TCalcValue v = call.Context.CellValue(at);
        return TCalcValue::MakeText(v.IsEmpty() ? u"b" : v.IsText() ? u"l" : u"v");
    }
    if (type == u"WIDTH") return TCalcValue::MakeNumber(ColumnWidth(call.Context, at));
    if (type == u"FILENAME") return TCalcValue::MakeText(u"");
    if (type == u"FORMAT") return TCalcValue::MakeText(FormatKind(FormatCodeOf(call.Context, at)));
    if (type == u"COLOR")
        return TCalcValue::MakeNumber(FormatKind(FormatCodeOf(call.Context, at)).find(u'-') != std::u16string::npos);
    if (type == u"PARENTHESES")
        return TCalcValue::MakeNumber(FormatKind(FormatCodeOf(call.Context, at)).ends_with(u"()"));
    if (type == u"PROTECT") {
        const TXFRecord* xf = CellFormat(call.Context, at);
        return TCalcValue::MakeNumber(!xf || xf->Locked ? 1 : 0);
    }
    return call.Fail(TCalcError::ErrValue);
}

TCalcValue Info(TFunctionCall& call)
{
    std::u16string type;
    if (!call.Text(0, type)) return call.Failure();
    type = UpperCase(type);
    if (type == u"NUMFILE") return TCalcValue::MakeNumber(call.Context.SheetCount());
    if (type == u"RECALC") {
        const TWorkbook* book = call.Context.Workbook();
        const bool manual = book && book->Globals.CalcOptions.Mode == 0;
        return TCalcValue::MakeText(manual ? u"Manual" : u"Automatic");
    }
    if (type == u"SYSTEM") return TCalcValue::MakeText(u"pcdos");
    if (type == u"RELEASE") return TCalcValue::MakeText(u"12.0");
    if (type == u"ORIGIN") return TCalcValue::MakeText(u"$A:$A$1");
    if (type == u"DIRECTORY" || type == u"OSVERSION") return call.Fail(TCalcError::ErrNA);
    return call.Fail(TCalcError::ErrValue);
}

// FORMULATEXT: the formula of the referenced cell as text; #N/A for a cell without one.
TCalcValue FormulaText(TFunctionCall& call)
{
    const TCalcValue& ref = call.Args[0];
    if (ref.Kind != TCalcKind::Reference) return call.Fail(TCalcError::ErrValue);
    const TWorkbook* book = call.Context.Workbook();
    if (!book || ref.Area.FirstSheet >= book->SheetCount()) return call.Fail(TCalcError::ErrNA);
    const TCellList& cells = book->Sheet(ref.Area.FirstSheet).Cells;
    const TCell* cell = cells.Find(static_cast<uint32_t>(ref.Area.FirstRow), static_cast<uint16_t>(ref.Area.FirstCol));
    if (!cell || cell->Kind != TCellKind::Formula || cell->FormulaIndex >= cells.Formulas().Count())
        return call.Fail(TCalcError::ErrNA);
    const std::u16string text = cells.Formulas().Text(cell->FormulaIndex);
    return TCalcValue::MakeText(text.starts_with(u"=") ? text : u"=" + text);
}

}  // namespace

void AddCellInfoFunctions(TFunctionTable& table)
{
    table.Add({u"CELL", Cell, 1, 2, 0, true});
    table.Add({u"INFO", Info, 1, 1, 0, true});
    table.Add({u"FORMULATEXT", FormulaText, 1, 1});
}

}  // namespace varnex
