// Row, column, page and sheet options of TXlsFile.
#include <algorithm>

#include "base/errors.h"
#include "base/sheet_limits.h"
#include "facade/xls_file.h"
#include "workbook/formula/formula_address.h"

namespace varnex {

namespace {

// The first printer-related change on a record without printer settings starts from sane defaults.
void EnsurePrinterSettings(TPrinterSetup& setup)
{
    if (!(setup.Options & TPrinterSetup::kNoPrinterSettings)) return;
    setup.PaperSize = 1;
    setup.Scale = 100;
    setup.Options |= TPrinterSetup::kPortrait;
    setup.HorizontalResolution = 600;
    setup.VerticalResolution = 600;
    setup.Copies = 1;
    setup.Options &= ~TPrinterSetup::kNoPrinterSettings;
}

}  // namespace

void TXlsFile::FreezePanes(int rows, int cols)
{
    CheckOpen();
    if (rows < 0 || rows >= MaxRow()) throw TCoreError(core_error::InvalidRowIndex, {ToU16(rows + 1)});
    if (cols < 0 || cols >= MaxCol()) throw TCoreError(core_error::InvalidColumnIndex, {ToU16(cols + 1)});
    TWindowOptions& w = Active().Window;
    w.FrozenPanes = rows > 0 || cols > 0;
    w.FrozenRows = rows;
    w.FrozenCols = cols;
}

void TXlsFile::SetAutoFilter(int firstRow, int firstCol, int lastRow, int lastCol)
{
    CheckRow(firstRow);
    CheckRow(lastRow);
    CheckCol(firstCol);
    CheckCol(lastCol);
    if (lastRow < firstRow) std::swap(firstRow, lastRow);
    if (lastCol < firstCol) std::swap(firstCol, lastCol);
    Active().AutoFilter = TCellRange{firstRow - 1, firstCol - 1, lastRow - 1, lastCol - 1};
    const auto corner = [](int row, int col) {
        return formula::CellAddressText({std::uint32_t(row - 1), std::uint32_t(col - 1), true, true});
    };
    const std::u16string formula = u"=" + formula::QuoteSheetName(SheetName()) + u"!" + corner(firstRow, firstCol) +
                                   u":" + corner(lastRow, lastCol);
    SetNamedRange({std::u16string(1, u'\x0D'), FActiveSheet, formula, true});
}

void TXlsFile::SetRowHeight(int row, int twips)
{
    CheckRow(row);
    TSheet& sheet = Active();
    TRow& r = sheet.Cells.EnsureRow(row - 1, sheet.DefaultRowHeight);
    r.Record.Height = static_cast<uint16_t>(std::clamp(twips, 0, kMaxRowHeight));
    r.Record.CustomHeight = true;
}

int TXlsFile::GetRowHeight(int row) const
{
    CheckRow(row);
    const TRow* r = Active().Cells.Row(row - 1);
    return (r && r->HasRecord) ? r->Record.Height : Active().DefaultRowHeight;
}

void TXlsFile::SetColWidth(int col, int width)
{
    CheckCol(col);
    TSheet& sheet = Active();
    const TColInfo* info = sheet.Columns.Find(col - 1);
    if (info && info->Width == width) return;
    int format = info ? info->FormatIndex : -1;
    uint16_t options = info ? info->Options : 0;
    sheet.Columns.SetColumn(col - 1, width, format, options);
}

int TXlsFile::GetColWidth(int col) const
{
    CheckCol(col);
    const TColInfo* info = Active().Columns.Find(col - 1);
    if (info) return info->Width;
    const TSheet& sheet = Active();
    return sheet.StandardWidth ? *sheet.StandardWidth : sheet.DefaultColWidth * 256;
}

void TXlsFile::SetRowHidden(int row, bool hidden)
{
    CheckRow(row);
    TSheet& sheet = Active();
    sheet.Cells.EnsureRow(row - 1, sheet.DefaultRowHeight).Record.Hidden = hidden;
}

bool TXlsFile::GetRowHidden(int row) const
{
    CheckRow(row);
    const TRow* r = Active().Cells.Row(row - 1);
    return r && r->HasRecord && r->Record.Hidden;
}

void TXlsFile::SetColHidden(int col, bool hidden)
{
    CheckCol(col);
    TSheet& sheet = Active();
    const TColInfo* info = sheet.Columns.Find(col - 1);
    uint16_t options = info ? info->Options : 0;
    bool isHidden = (options & TColInfoOptions::Hidden) != 0;
    if (isHidden == hidden) return;
    options = hidden ? (options | TColInfoOptions::Hidden) : (options & ~TColInfoOptions::Hidden);
    int width = info ? info->Width : GetColWidth(col);
    int format = info ? info->FormatIndex : -1;
    sheet.Columns.SetColumn(col - 1, width, format, options);
}

bool TXlsFile::GetColHidden(int col) const
{
    CheckCol(col);
    const TColInfo* info = Active().Columns.Find(col - 1);
    return info && (info->Options & TColInfoOptions::Hidden);
}

void TXlsFile::MergeCells(int firstRow, int firstCol, int lastRow, int lastCol)
{
    CheckRow(firstRow);
    CheckRow(lastRow);
    CheckCol(firstCol);
    CheckCol(lastCol);
    TCellRange range{std::min(firstRow, lastRow) - 1, std::min(firstCol, lastCol) - 1, std::max(firstRow, lastRow) - 1,
                     std::max(firstCol, lastCol) - 1};
    Active().MergedCells.push_back(range);
}

void TXlsFile::AddHyperlink(int row, int col, THyperlink link)
{
    CheckRow(row);
    CheckCol(col);
    link.Range = TCellRange{row - 1, col - 1, row - 1, col - 1};
    Active().Hyperlinks.push_back(std::move(link));
}

const std::vector<THyperlink>& TXlsFile::Hyperlinks() const
{
    CheckOpen();
    return Active().Hyperlinks;
}

void TXlsFile::SetRowOutlineLevel(int firstRow, int lastRow, int level)
{
    CheckRow(firstRow);
    CheckRow(lastRow);
    TSheet& sheet = Active();
    uint8_t stored = static_cast<uint8_t>(std::clamp(level, 0, 7));
    for (int row = std::min(firstRow, lastRow); row <= std::max(firstRow, lastRow); ++row)
        sheet.Cells.EnsureRow(row - 1, sheet.DefaultRowHeight).Record.OutlineLevel = stored;
}

int TXlsFile::GetRowOutlineLevel(int row) const
{
    CheckRow(row);
    const TRow* r = Active().Cells.Row(row - 1);
    return (r && r->HasRecord) ? r->Record.OutlineLevel : 0;
}

bool TXlsFile::ShowGridLines() const
{
    CheckOpen();
    return Active().Window.ShowGridLines;
}

void TXlsFile::SetShowGridLines(bool value)
{
    CheckOpen();
    TWindowOptions& w = Active().Window;
    w.ShowGridLines = value;
    w.Options = value ? (w.Options | TWindowOptions::kGridLines) : (w.Options & ~TWindowOptions::kGridLines);
}

std::u16string TXlsFile::PageHeader() const
{
    CheckOpen();
    return Active().PageSetup.Header;
}

void TXlsFile::SetPageHeader(const std::u16string& text)
{
    CheckOpen();
    Active().PageSetup.Header = text;
}

std::u16string TXlsFile::PageFooter() const
{
    CheckOpen();
    return Active().PageSetup.Footer;
}

void TXlsFile::SetPageFooter(const std::u16string& text)
{
    CheckOpen();
    Active().PageSetup.Footer = text;
}

bool TXlsFile::PrintLandscape() const
{
    CheckOpen();
    return Active().PageSetup.Landscape();
}

void TXlsFile::SetPrintLandscape(bool value)
{
    CheckOpen();
    TPrinterSetup& setup = Active().PageSetup.Setup;
    EnsurePrinterSettings(setup);
    setup.Options = value ? (setup.Options & ~TPrinterSetup::kPortrait) : (setup.Options | TPrinterSetup::kPortrait);
}

int TXlsFile::PrintScale() const
{
    CheckOpen();
    return Active().PageSetup.Setup.Scale;
}

void TXlsFile::SetPrintScale(int value)
{
    CheckOpen();
    if (value < 0 || value > 65535)
        throw TAdapterError(adapter_error::PropertyIndexOutOfRange, {ToU16(value), u"PrintScale", u"0", u"65535"});
    TPrinterSetup& setup = Active().PageSetup.Setup;
    EnsurePrinterSettings(setup);
    setup.Scale = static_cast<uint16_t>(value);
}

bool TXlsFile::PrintHCentered() const
{
    CheckOpen();
    return Active().PageSetup.HCentered;
}

void TXlsFile::SetPrintHCentered(bool value)
{
    CheckOpen();
    Active().PageSetup.HCentered = value;
}

bool TXlsFile::OutlineSummaryRowsBelow() const
{
    CheckOpen();
    return Active().Options.OutlineSummaryRowsBelow;
}

void TXlsFile::SetOutlineSummaryRowsBelow(bool value)
{
    CheckOpen();
    TSheetOptions& o = Active().Options;
    o.OutlineSummaryRowsBelow = value;
    o.WsBool = value ? (o.WsBool | TSheetOptions::kRowSumsBelow) : (o.WsBool & ~TSheetOptions::kRowSumsBelow);
}

bool TXlsFile::OutlineSummaryColsRight() const
{
    CheckOpen();
    return Active().Options.OutlineSummaryColsRight;
}

void TXlsFile::SetOutlineSummaryColsRight(bool value)
{
    CheckOpen();
    TSheetOptions& o = Active().Options;
    o.OutlineSummaryColsRight = value;
    o.WsBool = value ? (o.WsBool | TSheetOptions::kColSumsRight) : (o.WsBool & ~TSheetOptions::kColSumsRight);
}

int TXlsFile::SetNamedRange(const TNamedRange& range)
{
    CheckOpen();
    auto& names = FWorkbook->Globals.Names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].Name == range.Name && names[i].SheetIndex == range.SheetIndex) {
            names[i] = range;
            return static_cast<int>(i) + 1;
        }
    }
    names.push_back(range);
    return static_cast<int>(names.size());
}

int TXlsFile::NamedRangeCount() const
{
    CheckOpen();
    return static_cast<int>(FWorkbook->Globals.Names.size());
}

TNamedRange TXlsFile::GetNamedRange(int index) const
{
    CheckOpen();
    const auto& names = FWorkbook->Globals.Names;
    if (names.empty()) throw TCoreError(core_error::EmptyList, {u"index", ToU16(index)});
    if (index < 1 || index > static_cast<int>(names.size()))
        throw TCoreError(core_error::ValueOutOfRange,
                         {u"index", ToU16(index), u"1", ToU16(static_cast<long long>(names.size()))});
    return names[index - 1];
}

void TXlsFile::SetHeightCorrection(double value)
{
    if (value > 0 && value < 2) FHeightCorrection = value;
}

void TXlsFile::SetWidthCorrection(double value)
{
    if (value > 0 && value < 2) FWidthCorrection = value;
}

void TXlsFile::SetScreenScaling(int percent)
{
    if (percent < 100 || percent > 500)
        throw TCoreError(core_error::ValueOutOfRange, {u"ScreenScaling", ToU16(percent), u"100", u"500"});
    FScreenScaling = percent;
}

}  // namespace varnex
