#include "workbook/html_rich_text.h"

#include "workbook/html_parser.h"
#include "workbook/xls_file.h"

namespace varnex {

TRichString HtmlToRichString(std::u16string_view html, const TFlxFormat&, const TPaletteRecord*) {
    return TRichString(ParseHtml(html).Text);
}

void TXlsFile::SetCellFromHtml(int row, int col, std::u16string_view html, int formatIndex) {
    CheckRow(row);
    CheckCol(col);
    TFlxFormat base = GetFormat(formatIndex >= 0 ? formatIndex : GetCellVisibleFormat(row, col));
    SetCellValue(row, col, HtmlToRichString(html, base, &FWorkbook->Globals.Palette), formatIndex);
}

}  // namespace varnex
