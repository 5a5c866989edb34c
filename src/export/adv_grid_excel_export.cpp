#include "export/adv_grid_excel_export.h"

#include "export/cell_export_type.h"
#include "export/cell_format_mapping.h"
#include "export/cell_sizes.h"
#include "export/cell_writer.h"
#include "export/header_footer_builder.h"
#include "export/row_border_array.h"

#include "base/sheet_limits.h"

#include <QFileInfo>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace tablinor {

// One export of the grid into the active sheet of a workbook.
class TAdvGridExcelExport::TSheetExport {
public:
    TSheetExport(TAdvGridExcelExport& exporter, varnex::TXlsFile& workbook)
        : FExporter(exporter), FGrid(*exporter.FGrid), FOptions(exporter.FExportOptions),
          FLocation(exporter.FLocationOptions), FWorkbook(workbook), FLimits(exporter.FSheetLimits),
          FRowCount(FGrid.RowCount() + (FOptions.HiddenRows ? FGrid.HiddenRowCount() : 0)),
          FColCount(FGrid.ColCount() + (FOptions.HiddenColumns ? FGrid.HiddenColCount() : 0)), FBorderMemory(FColCount),
          FWriteContext{FGrid, FOptions, exporter.DateFormat, exporter.TimeFormat, exporter.OnExportCell, FScratch},
          FWritesAsMapped(CellsWriteAsMapped(FWriteContext)),
          FMappedAbove(static_cast<std::size_t>(std::max(FColCount, 0)), nullptr)
    {
        if (!FOptions.UseExcelStandardColorPalette) FFitColor = [this](std::uint32_t rgb) { FitColor(rgb); };
    }

    int Run()
    {
        CheckColumnLimit();
        FUsed = FWorkbook.GetUsedPaletteColors();
        FGrid.ExportStarted();
        TEndNotice endNotice{FGrid};
        const int firstSheet = FWorkbook.ActiveSheet();
        const std::u16string firstName = FWorkbook.SheetName();
        const TGridRowRange titles{FLocation.GridStartRow, std::clamp(FGrid.FixedRows(), FLocation.GridStartRow,
                                                                      std::max(FRowCount, FLocation.GridStartRow))};
        const int sheetRows = FLimits.Rows - FLocation.XlsStartRow + 1;
        const int continued = sheetRows - (titles.End - titles.First);
        const int rest = FRowCount - FLocation.GridStartRow - sheetRows;
        if (rest > 0 && continued <= 0)
            throw TExportError("The title rows fill a whole sheet, so the rows below them cannot continue on another");
        FSheetCount = 1 + (rest > 0 ? (rest + continued - 1) / continued : 0);

        int first = FLocation.GridStartRow;
        for (FSheetNumber = 1; FSheetNumber <= FSheetCount; ++FSheetNumber) {
            if (FSheetNumber > 1) StartSheet(NumberedSheetName(firstName, FSheetNumber));
            const TGridRowRange repeated = FSheetNumber > 1 ? titles : TGridRowRange{first, first};
            const int end = std::min(FRowCount, first + (FSheetNumber > 1 ? continued : sheetRows));
            ExportPart(repeated, {first, end}, titles.End - titles.First);
            first = end;
        }
        if (FSheetCount > 1) FWorkbook.SetActiveSheet(firstSheet);
        return FSheetCount;
    }

private:
    struct TEndNotice {
        TExportableGrid& Grid;
        ~TEndNotice() { Grid.ExportEnded(); }
    };

    // Columns cannot be split over sheets in any way a reader could follow, so too many is an error.
    void CheckColumnLimit() const
    {
        const int columns = FColCount - FLocation.GridStartCol;
        if (columns + FLocation.XlsStartCol - 1 <= FLimits.Cols) return;
        QString message = QStringLiteral("The report has %1 columns, but a sheet of this format holds at most %2")
                              .arg(columns)
                              .arg(FLimits.Cols);
        if (FLimits.Cols < varnex::kXlsxMaxColumns)
            message += QStringLiteral("; save it as .xlsx, whose sheets hold %1").arg(varnex::kXlsxMaxColumns);
        throw TExportError(message.toStdString());
    }

    // "Sheet1 (2)": the name of the first sheet, shortened so that the number fits a sheet name.
    static std::u16string NumberedSheetName(const std::u16string& first, int number)
    {
        constexpr std::size_t kMaxSheetName = 31;
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        const std::size_t room = kMaxSheetName - static_cast<std::size_t>(suffix.size());
        return first.substr(0, room) + suffix.toStdU16String();
    }

    void StartSheet(const std::u16string& name)
    {
        FWorkbook.SetActiveSheet(FWorkbook.AddSheet(name));
        FBorderMemory = TRowBorderArray(FColCount);
        std::fill(FMappedAbove.begin(), FMappedAbove.end(), nullptr);
    }

    // One sheet: the repeated title rows, then the rows of `rows`, each under the one before.
    void ExportPart(const TGridRowRange& repeated, const TGridRowRange& rows, int titleRows)
    {
        if (FOptions.PrintOptions) ApplyPrintOptions();
        FWorkbook.SetOutlineSummaryRowsBelow(FOptions.SummaryRowsBelowDetail);
        FWorkbook.SetOutlineSummaryColsRight(FOptions.SummaryRowsBelowDetail);
        FWorkbook.SetShowGridLines(FOptions.ShowGridLines);
        const TGridRowRange ranges[] = {repeated, rows};
        if (FOptions.CellSizes) SetCellSizes(FGrid, FOptions, FLocation, ranges, FColCount, FWorkbook);
        int sheetRow = FLocation.XlsStartRow;
        for (int r = repeated.First; r < repeated.End; ++r) ExportRow(r, sheetRow++);
        for (int r = rows.First; r < rows.End; ++r) {
            ExportRow(r, sheetRow++);
            // A row's look depends on the row above it (the border rule), and title rows repeat.
            if (FExporter.OnRowExported && r - 1 >= FGrid.FixedRows()) FExporter.OnRowExported(r - 1);
        }
        ApplyWorkingAids(titleRows, sheetRow - 1);
    }

    void ApplyWorkingAids(int titleRows, int lastSheetRow)
    {
        const int firstSheetRow = FLocation.XlsStartRow;
        if (FOptions.FreezeTitleRows && titleRows > 0) FWorkbook.FreezePanes(firstSheetRow - 1 + titleRows, 0);
        const int filterRow = firstSheetRow + std::max(titleRows - 1, 0);
        const int firstCol = FLocation.XlsStartCol;
        const int lastCol = FLocation.SheetCol(FColCount - 1);
        if (FOptions.AutoFilter && lastCol >= firstCol && lastSheetRow >= filterRow)
            FWorkbook.SetAutoFilter(filterRow, firstCol, lastSheetRow, lastCol);
    }

    void ApplyPrintOptions()
    {
        const TGridPrintSettings print = FGrid.PrintSettings();
        FWorkbook.SetPrintScale(100);
        FWorkbook.SetPrintLandscape(print.Landscape);
        FWorkbook.SetPrintHCentered(print.CenterHorizontally);
        const TPageHeaderFooter codes = BuildHeaderFooter(print, FGrid.DpiScale());
        FWorkbook.SetPageHeader(codes.Header.toStdU16String());
        FWorkbook.SetPageFooter(codes.Footer.toStdU16String());
        const QString titles = PrintTitlesFormula(print, FGrid.FixedRows(), FGrid.FixedCols(),
                                                  QString::fromStdU16String(FWorkbook.SheetName()));
        // The one-character code 7 is the built-in print-titles name.
        if (!titles.isEmpty())
            FWorkbook.SetNamedRange(
                {std::u16string(1, u'\x07'), FWorkbook.ActiveSheet(), titles.toStdU16String(), false});
    }

    void ExportRow(int r, int sheetRow)
    {
        FGrid.ExportRow(r);
        const int displayRow = FOptions.HiddenRows ? FGrid.DisplayRowIndex(r) : r;
        for (int c = FLocation.GridStartCol; c < FColCount; ++c) ExportCell(displayRow, c, sheetRow, r);
        if (FOptions.Outlines) {
            const int level = FGrid.NodeLevel(displayRow);
            if (level >= 0 && level <= 7)
                FWorkbook.SetRowOutlineLevel(sheetRow + 1, sheetRow + FGrid.NodeSpan(displayRow) - 1, level);
        }
    }

    void ExportCell(int row, int c, int sheetRow, int r)
    {
        const int sheetCol = FLocation.SheetCol(c);
        const int col = FOptions.HiddenColumns ? c : FGrid.RealColIndex(c);
        const TCellSpan span = FGrid.CellSpan(col, row);
        const bool covered = span.Merged && !span.IsBaseCell;
        if (span.Merged && span.IsBaseCell && (span.ColSpan >= 1 || span.RowSpan >= 1))
            FWorkbook.MergeCells(sheetRow, sheetCol, sheetRow + span.RowSpan, sheetCol + span.ColSpan);

        const QStringView stored = covered ? QStringView() : FGrid.CellTextView(col, row, FStoredText);
        const bool plain = IsPlainText(stored);
        QStringView text = plain ? stored : PrepareText(stored, FOptions, FPreparedText);
        QString owned;  // a handler could change the grid under the view
        if (!FWritesAsMapped) text = owned = text.toString();
        const TCellFormatInput input{FGrid, FOptions, text, col, row, span.ColSpan};
        const std::optional<TNumberText> number = plain && FOptions.NumbersAsNumbers && row >= FGrid.FixedRows()
                                                      ? ReadNumberText(text, FExporter.NumberNotation)
                                                      : std::nullopt;
        if (number && FWritesAsMapped) {
            const int xf = NumberFormat(MappedFormat(input, c, sheetRow, sheetCol), number->FormatCode);
            FWorkbook.SetCellValue(sheetRow, sheetCol, varnex::TCellValue::FromNumber(number->Value), xf);
        } else if (FWritesAsMapped) {
            WriteCellText(FWriteContext, text, plain, MappedFormat(input, c, sheetRow, sheetCol), sheetRow, sheetCol,
                          FWorkbook);
        } else {
            varnex::TFlxFormat format = CurrentFormat(FWorkbook.GetCellVisibleFormat(sheetRow, sheetCol));
            if (FOptions.CellFormatting) MapCellFormat(input, format, FBorderMemory, FFitColor);
            WriteCell(FWriteContext, owned, format, sheetRow, sheetCol, col, row, FWorkbook);
        }
        // A plain text holds no link in markup; it can only be an address the grid shows as a link.
        if (FOptions.Hyperlinks != THyperlinkExportMode::None && (!plain || FGrid.URLShow())) {
            if (const auto link = FindHyperlink(text, FGrid.URLShow()))
                FWorkbook.AddHyperlink(sheetRow, sheetCol, WorkbookHyperlink(*link));
        }
        if (!covered) ReportCell(col, row, sheetRow, sheetCol, r);
    }

    // Cells of one look on one starting format share a format, so each is filled and added once.
    int MappedFormat(const TCellFormatInput& input, int c, int sheetRow, int sheetCol)
    {
        TMappedKey key{FWorkbook.GetCellVisibleFormat(sheetRow, sheetCol), {}};
        if (FOptions.CellFormatting) key.Look = ReadMappedLook(input, FBorderMemory);
        // A cell mostly looks like the one above it: one comparison, no hashing.
        const TMappedEntry*& above = FMappedAbove[static_cast<std::size_t>(c)];
        if (above && above->first == key) return above->second;
        auto it = FMapped.find(key);
        if (it == FMapped.end()) {
            varnex::TFlxFormat format = CurrentFormat(key.Base);
            if (FOptions.CellFormatting) ApplyMappedLook(key.Look, format, FFitColor);
            const int xf = FWorkbook.AddFormat(format);
            it = FMapped.emplace(std::move(key), xf).first;
        }
        above = &*it;
        return it->second;
    }

    // Comments go to the comment event only: the workbook model has no note store.
    void ReportCell(int col, int row, int sheetRow, int sheetCol, int r)
    {
        if (FOptions.Comments && FGrid.HasComment(col, row) && FExporter.OnExportComment) {
            TExportComment comment{col, row, sheetCol, sheetRow, FGrid.Comment(col, row)};
            FExporter.OnExportComment(FGrid, comment);
        }
        if (FExporter.OnProgress)
            FExporter.OnProgress(
                {FSheetNumber, FSheetCount, FRowCount - FLocation.GridStartRow - 1, r - FLocation.GridStartRow});
    }

    // The format `xf` showing numbers with `code`; each pair is added once.
    int NumberFormat(int xf, const std::u16string& code)
    {
        auto [it, added] = FNumberFormats.try_emplace({xf, code}, 0);
        if (added) {
            varnex::TFlxFormat format = CurrentFormat(xf);
            format.Format = code;
            it->second = FWorkbook.AddFormat(format);
        }
        return it->second;
    }

    // Formats never change once added, so each visible format is expanded once per sheet.
    const varnex::TFlxFormat& CurrentFormat(int index)
    {
        auto it = FFormats.find(index);
        if (it == FFormats.end()) it = FFormats.emplace(index, FWorkbook.GetFormat(index)).first;
        return it->second;
    }

    // A colour already fitted is in the palette and marked used, so asking again changes nothing.
    void FitColor(std::uint32_t rgb)
    {
        if (rgb == FLastFitted) return;  // the four sides of a border usually share one colour
        FLastFitted = rgb;
        if (FFitted.insert(rgb).second) FWorkbook.NearestColorIndex(rgb, FUsed);
    }

    TAdvGridExcelExport& FExporter;
    TExportableGrid& FGrid;
    const TExportOptions& FOptions;
    const TLocationOptions& FLocation;
    varnex::TXlsFile& FWorkbook;
    const TSheetLimits FLimits;
    const int FRowCount;
    const int FColCount;
    int FSheetNumber = 1;
    int FSheetCount = 1;
    std::map<std::pair<int, std::u16string>, int> FNumberFormats;
    TRowBorderArray FBorderMemory;
    std::vector<bool> FUsed;
    std::unordered_set<std::uint32_t> FFitted;
    std::uint32_t FLastFitted = 0xFFFFFFFF;  // no colour: colours have 24 bits
    std::unordered_map<int, varnex::TFlxFormat> FFormats;
    TPaletteFitter FFitColor;
    varnex::TRichString FScratch;
    QString FStoredText;  // room for the texts of grids that cannot lend a view
    QString FPreparedText;
    const TCellWriteContext FWriteContext;
    const bool FWritesAsMapped;
    struct TMappedKey {
        int Base = 0;  // the visible format the cell starts from
        TMappedLook Look;
        bool operator==(const TMappedKey&) const = default;
    };
    struct TMappedKeyHash {
        std::size_t operator()(const TMappedKey& key) const { return key.Look.Hash() ^ std::size_t(key.Base) << 48; }
    };
    std::unordered_map<TMappedKey, int, TMappedKeyHash> FMapped;
    using TMappedEntry = std::pair<const TMappedKey, int>;
    std::vector<const TMappedEntry*> FMappedAbove;  // by grid column; the map's entries never move
};

TAdvGridExcelExport::TAdvGridExcelExport() = default;

void TAdvGridExcelExport::SetAdvStringGrid(const TComparisonGrid* grid)
{
    FComparisonGrid = grid;
    FComparisonSource = grid ? std::make_unique<TComparisonGridSource>(*grid) : nullptr;
    FGrid = FComparisonSource.get();
}

void TAdvGridExcelExport::SetGrid(TExportableGrid* grid)
{
    FComparisonGrid = nullptr;
    FComparisonSource.reset();
    FGrid = grid;
}

TSheetLimits SheetLimitsOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Text files hold any number of rows, but only of one sheet: they are not split.
    static const QLatin1String kPackages[] = {QLatin1String("xlsx"), QLatin1String("xlsm"), QLatin1String("xltx"),
                                              QLatin1String("xltm"), QLatin1String("csv"),  QLatin1String("txt")};
    if (std::find(std::begin(kPackages), std::end(kPackages), suffix) != std::end(kPackages)) return {};
    return {varnex::kXlsMaxRows, varnex::kXlsMaxColumns};
}

void TAdvGridExcelExport::Export(const QString& fileName, const std::optional<QString>& sheetName)
{
    varnex::TXlsFile workbook(1, true);
    if (sheetName) workbook.SetSheetName(sheetName->toStdU16String());
    const TSheetLimits chosen = FSheetLimits;
    const TSheetLimits format = SheetLimitsOf(fileName);
    FSheetLimits = {std::min(chosen.Rows, format.Rows), std::min(chosen.Cols, format.Cols)};
    struct TRestore {
        TSheetLimits& Limits;
        TSheetLimits Kept;
        ~TRestore() { Limits = Kept; }
    } restore{FSheetLimits, chosen};
    ExportSheet(workbook);
    workbook.Save(fileName.toStdU16String());
}

int TAdvGridExcelExport::ExportSheet(varnex::TXlsFile& workbook)
{
    if (!FGrid) throw TExportError("There is no AdvStringGrid attached.");
    return TSheetExport(*this, workbook).Run();
}

void ApplyMainWindowExportSettings(TAdvGridExcelExport& exporter)
{
    TExportOptions& options = exporter.ExportOptions();
    options.Formulas = false;
    options.CellsAsStrings = true;
    options.Comments = false;
    options.HardBorders = true;
    options.UseExcelStandardColorPalette = false;
    exporter.LocationOptions().GridStartRow = 0;
    exporter.LocationOptions().GridStartCol = 0;
}

void ApplyWorkbookChoices(TAdvGridExcelExport& exporter, const tyConfig& config, const QString& fileName)
{
    TExportOptions& options = exporter.ExportOptions();
    options.FreezeTitleRows = config.FreezeTitles;
    options.AutoFilter = config.FilterTitles;
    options.NumbersAsNumbers = config.NumbersAsNumbers;
    exporter.SetSheetLimits(SheetLimitsOf(fileName));
}

}  // namespace tablinor
