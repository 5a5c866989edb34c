#include "report/grid_excel_import.h"

#include "calc/calc_engine.h"
#include "facade/xls_file.h"
#include "grid/comparison_grid.h"
#include "workbook/number_format/number_format_cell_text.h"

#include <algorithm>

namespace tablinor {

namespace {

// The last used row and column of a sheet, 1-based; 0 when the sheet has no cell.
struct TUsedRange {
    int LastRow = 0;
    int LastCol = 0;
};

TUsedRange UsedRange(const varnex::TSheet& sheet)
{
    TUsedRange range;
    const varnex::TCellList& cells = sheet.Cells;
    for (std::uint32_t r = 0; r < cells.RowCount(); ++r) {
        const varnex::TRow* row = cells.Row(r);
        if (row == nullptr || row->Cells.empty()) continue;
        range.LastRow = static_cast<int>(r) + 1;
        range.LastCol = std::max(range.LastCol, static_cast<int>(row->Cells.back().Column) + 1);
    }
    return range;
}

// A formula cell shows its result as a value cell would.
varnex::TCellValue ResultValue(const varnex::TFormulaResult& result)
{
    switch (result.Kind) {
    case varnex::TFormulaResultKind::Number: return varnex::TCellValue::FromNumber(result.Number);
    case varnex::TFormulaResultKind::String: return varnex::TCellValue::FromString(varnex::TRichString(result.String));
    case varnex::TFormulaResultKind::Boolean: return varnex::TCellValue::FromBoolean(result.Boolean);
    case varnex::TFormulaResultKind::Error: return varnex::TCellValue::FromError(result.Error);
    case varnex::TFormulaResultKind::Empty: break;
    }
    return varnex::TCellValue::Empty();
}

// Formulas the file holds no result for (as many generators write them) are computed, and all of them when
// the workbook asks for a full calculation on load; stored results of volatile ones stay.
void ComputeMissingResults(varnex::TXlsFile& file)
{
    varnex::TRecalcRequest request;
    request.All = file.Workbook().Globals.CalcOptions.FullCalcOnLoad;
    request.Volatile = false;
    varnex::TCalcEngine(file.Workbook()).Recalculate(request);
}

// Renders the cells of one workbook's active sheet.
class TCellTextReader {
public:
    TCellTextReader(const varnex::TXlsFile& file, const TImportOptions& options, const varnex::TFormatLocale& locale)
        : FFile(file), FGlobals(file.Workbook().Globals), FOptions(options), FLocale(locale)
    {}

    QString Text(int row, int col)
    {
        varnex::TCellValue value = FFile.GetCellValue(row, col);
        if (value.Kind == varnex::TCellType::Formula) {
            if (!FOptions.Formulas) return {};
            value = ResultValue(value.FormulaResult);
        }
        if (value.Kind == varnex::TCellType::Number && FOptions.IgnoreNumericFormat)
            return QString::fromStdU16String(varnex::FormatGeneral(value.Number, FLocale));
        const std::u16string code = FormatCode(FFile.GetCellVisibleFormat(row, col));
        return ImportedCellText(
            QString::fromStdU16String(varnex::FormatCellText(value, code, FCache, FLocale, FGlobals.Dates1904)));
    }

private:
    // A code the file defines wins; built-in ids take the locale's dates.
    std::u16string FormatCode(int xfIndex) const
    {
        if (xfIndex < 0 || xfIndex >= FGlobals.CellXFs.Count()) return {};
        const int id = FGlobals.CellXFs[xfIndex].FormatId;
        const auto& defined = FGlobals.NumberFormats.Defined();
        if (const auto it = defined.find(id); it != defined.end()) return it->second;
        return varnex::LocaleBuiltinFormatCode(id, FLocale);
    }

    const varnex::TXlsFile& FFile;
    const varnex::TWorkbookGlobals& FGlobals;
    const TImportOptions& FOptions;
    const varnex::TFormatLocale& FLocale;
    varnex::TNumberFormatCache FCache;
};

}  // namespace

QString ImportedCellText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' && (i == 0 || text[i - 1] != u'\r')) result += u'\r';
        result += c;
        if (c == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) result += u'\n';
    }
    qsizetype first = 0;
    qsizetype last = result.size();
    while (first < last && result[first].unicode() <= 32) ++first;
    while (last > first && result[last - 1].unicode() <= 32) --last;
    return result.mid(first, last - first);
}

void TAdvGridExcelImport::Import(const QString& fileName, int sheet)
{
    varnex::TXlsFile file;
    // Rows past the limit are never filled, so the engine need not read them either.
    if (FRowLimit >= 0) file.SetReadRowLimit(std::max(FLocation.XlsStartRow, 1) - 1 + FRowLimit);
    file.Open(fileName.toStdU16String());
    if (sheet > 0) file.SetActiveSheet(sheet);
    if (FOptions.Formulas) ComputeMissingResults(file);
    const TUsedRange used = UsedRange(file.Workbook().Sheet(file.ActiveSheet() - 1));

    if (FOptions.ClearCells) FGrid.ClearAll();
    const int firstRow = std::max(FLocation.XlsStartRow, 1);
    const int firstCol = std::max(FLocation.XlsStartCol, 1);
    if (FOptions.ResizeGrid) {
        FGrid.SetRowCount(FLocation.GridStartRow + used.LastRow - firstRow + 1);
        FGrid.SetColCount(FLocation.GridStartCol + used.LastCol - firstCol + 1);
    }
    int lastRow = used.LastRow;
    if (FRowLimit >= 0) lastRow = std::min(lastRow, firstRow + FRowLimit - 1);

    TCellTextReader reader(file, FOptions, FLocale);
    const varnex::TCellList& cells = file.Workbook().Sheet(file.ActiveSheet() - 1).Cells;
    for (int r = firstRow; r <= lastRow; ++r) {
        const int gridRow = FLocation.GridStartRow + r - firstRow;
        const varnex::TRow* row = cells.Row(static_cast<std::uint32_t>(r - 1));
        if (row == nullptr || gridRow >= FGrid.RowCount()) continue;
        for (const varnex::TCell& cell : row->Cells) {
            const int c = cell.Column + 1;
            const int gridCol = FLocation.GridStartCol + c - firstCol;
            if (c < firstCol || gridCol >= FGrid.ColCount()) continue;
            const QString text = reader.Text(r, c);
            if (!text.isEmpty()) FGrid.SetCells(gridCol, gridRow, text);
        }
    }
}

}  // namespace tablinor
