#include "facade/save_text_writer.h"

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

}  // namespace

void WriteDelimitedText(TStream& out, const TXlsFile& file, char16_t delimiter, TTextEncoding encoding)
{
    const TWorkbookGlobals& g = file.Workbook().Globals;
    const TSheet& sheet = file.Workbook().Sheet(file.ActiveSheet() - 1);
    TTextSink sink(out, encoding);
    TNumberFormatCache formats;
    std::uint32_t lastRow = 0;
    bool any = false;
    for (std::uint32_t r = 0; r < sheet.Cells.RowCount(); ++r) {
        const TRow* row = sheet.Cells.Row(r);
        if (row && !row->Cells.empty()) lastRow = r, any = true;
    }
    for (std::uint32_t r = 0; any && r <= lastRow; ++r) {
        const TRow* row = sheet.Cells.Row(r);
        int column = 0;
        for (const TCell& cell : row ? row->Cells : TCellArray{}) {
            for (; column < cell.Column; ++column) sink.Put(std::u16string_view(&delimiter, 1));
            const int xf = static_cast<int>(cell.FormatIndex);
            const int formatId = xf >= 0 && xf < g.CellXFs.Count() ? g.CellXFs[xf].FormatId : 0;
            auto number = [&](double value) {
                return formats.Format(value, g.NumberFormats.Code(formatId), TFormatLocale::EnUs(), g.Dates1904);
            };
            auto string = [&](std::u16string_view value) {
                const std::u16string code = g.NumberFormats.Code(formatId);
                return code.empty() ? std::u16string(value) : FormatString(value, formats.Parsed(code));
            };
            std::u16string text;
            switch (cell.Kind) {
            case TCellKind::String: text = string(g.SST.Text(cell.SSTIndex)); break;
            case TCellKind::Number: text = number(cell.Number); break;
            case TCellKind::Boolean: text = cell.Boolean ? u"TRUE" : u"FALSE"; break;
            case TCellKind::Error: text = ErrorCodeText(cell.Error); break;
            case TCellKind::Formula: {
                // A formula shows its last result.
                const TFormulaResult& result = sheet.Cells.FormulaResult(cell.FormulaIndex);
                switch (result.Kind) {
                case TFormulaResultKind::Number: text = number(result.Number); break;
                case TFormulaResultKind::String: text = string(result.String); break;
                case TFormulaResultKind::Boolean: text = result.Boolean ? u"TRUE" : u"FALSE"; break;
                case TFormulaResultKind::Error: text = ErrorCodeText(result.Error); break;
                case TFormulaResultKind::Empty: break;
                }
                break;
            }
            case TCellKind::Blank: break;
            }
            sink.Put(Field(std::move(text), delimiter));
        }
        sink.Put(u"\r\n");
    }
    sink.Flush();
}

}  // namespace varnex
