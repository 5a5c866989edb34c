#include "facade/save_text_writer.h"

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "workbook/number_format/number_format.h"
#include "workbook/number_format/number_format_cell_text.h"

namespace varnex {

namespace {

class TTextSink {
public:
    TTextSink(TStream& out, TTextEncoding encoding) : FOut(out), FEncoding(encoding) {}
    ~TTextSink() = default;

    void Put(std::u16string_view text)
    {
        switch (FEncoding) {
        case TTextEncoding::Utf16LE:
        case TTextEncoding::Utf16BE:
            for (char16_t c : text) {
                bool le = FEncoding == TTextEncoding::Utf16LE;
                FBuffer += static_cast<char>(le ? c & 0xFF : c >> 8);
                FBuffer += static_cast<char>(le ? c >> 8 : c & 0xFF);
            }
            break;
        case TTextEncoding::Latin1:
            for (char16_t c : text) FBuffer += static_cast<char>(c <= 0xFF ? c : '?');
            break;
        default: FBuffer += ToUtf8(text); break;
        }
        if (FBuffer.size() >= 8192) Flush();
    }
    void Flush()
    {
        FOut.Write(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
    }

private:
    TStream& FOut;
    TTextEncoding FEncoding;
    std::string FBuffer;
};

// Quotes a field that holds the delimiter, a quote or a line break, doubling inner quotes.
std::u16string Field(std::u16string text, char16_t delimiter)
{
    if (text.find_first_of(std::u16string{delimiter, u'"', u'\n', u'\r'}) == std::u16string::npos) return text;
    std::u16string quoted = u"\"";
    for (char16_t c : text) {
        if (c == u'"') quoted += u'"';
        quoted += c;
    }
    return quoted + u"\"";
}

// The text a spreadsheet shows for a cell: values through their number formats, formulas by their last result.
class TDisplayedText {
public:
    TDisplayedText(const TXlsFile& file, const TSheet& sheet) : FGlobals(file.Workbook().Globals), FSheet(sheet) {}

    std::u16string Of(const TCell& cell)
    {
        const int xf = static_cast<int>(cell.FormatIndex);
        FFormatId = xf >= 0 && xf < FGlobals.CellXFs.Count() ? FGlobals.CellXFs[xf].FormatId : 0;
        switch (cell.Kind) {
        case TCellKind::String: return String(FGlobals.SST.Text(cell.SSTIndex));
        case TCellKind::Number: return Number(cell.Number);
        case TCellKind::Boolean: return cell.Boolean ? u"TRUE" : u"FALSE";
        case TCellKind::Error: return std::u16string(ErrorCodeText(cell.Error));
        case TCellKind::Formula: return Result(FSheet.Cells.FormulaResult(cell.FormulaIndex));
        case TCellKind::Blank: break;
        }
        return {};
    }

private:
    std::u16string Number(double value)
    {
        return FFormats.Format(value, FGlobals.NumberFormats.Code(FFormatId), TFormatLocale::EnUs(),
                               FGlobals.Dates1904);
    }
    std::u16string String(std::u16string_view value)
    {
        const std::u16string code = FGlobals.NumberFormats.Code(FFormatId);
        return code.empty() ? std::u16string(value) : FormatString(value, FFormats.Parsed(code));
    }
    std::u16string Result(const TFormulaResult& result)
    {
        switch (result.Kind) {
        case TFormulaResultKind::Number: return Number(result.Number);
        case TFormulaResultKind::String: return String(result.String);
        case TFormulaResultKind::Boolean: return result.Boolean ? u"TRUE" : u"FALSE";
        case TFormulaResultKind::Error: return std::u16string(ErrorCodeText(result.Error));
        case TFormulaResultKind::Empty: break;
        }
        return {};
    }

    const TWorkbookGlobals& FGlobals;
    const TSheet& FSheet;
    TNumberFormatCache FFormats;
    int FFormatId = 0;
};

// The last row that holds a cell, and how many columns the widest row spans; no rows when the sheet is empty.
struct TTextExtent {
    std::uint32_t Rows = 0;
    int Columns = 0;
};

TTextExtent ExtentOf(const TSheet& sheet)
{
    TTextExtent extent;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r) {
        const TRow* row = sheet.Cells.Row(r);
        if (!row || row->Cells.empty()) continue;
        extent.Rows = r + 1;
        extent.Columns = std::max(extent.Columns, row->Cells.back().Column + 1);
    }
    return extent;
}

// Writes the rows of `sheet`; with `columns` above zero, every row gets that many fields.
void WriteRows(TTextSink& sink, const TXlsFile& file, const TSheet& sheet, char16_t delimiter, int columns)
{
    TDisplayedText displayed(file, sheet);
    const TTextExtent extent = ExtentOf(sheet);
    const std::u16string_view separator(&delimiter, 1);
    for (std::uint32_t r = 0; r < extent.Rows; ++r) {
        const TRow* row = sheet.Cells.Row(r);
        int column = 0;
        for (const TCell& cell : row ? row->Cells : TCellArray{}) {
            for (; column < cell.Column; ++column) sink.Put(separator);
            sink.Put(Field(displayed.Of(cell), delimiter));
        }
        for (++column; column < columns; ++column) sink.Put(separator);
        sink.Put(u"\r\n");
    }
    sink.Flush();
}

}  // namespace

void WriteDelimitedText(TStream& out, const TXlsFile& file, char16_t delimiter, TTextEncoding encoding)
{
    TTextSink sink(out, encoding);
    WriteRows(sink, file, file.Workbook().Sheet(file.ActiveSheet() - 1), delimiter, 0);
}

void WriteSheetValues(TStream& out, const TXlsFile& file, int sheetIndex, char16_t separator)
{
    TTextSink sink(out, TTextEncoding::Utf8);
    const TSheet& sheet = file.Workbook().Sheet(sheetIndex);
    WriteRows(sink, file, sheet, separator, ExtentOf(sheet).Columns);
}

}  // namespace varnex
