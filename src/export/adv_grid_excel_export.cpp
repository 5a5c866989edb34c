#include "export/adv_grid_excel_export.h"

#include "export/cell_export_type.h"
#include "export/cell_format_mapping.h"
#include "export/cell_sizes.h"
#include "export/cell_writer.h"
#include "export/header_footer_builder.h"
#include "export/row_border_array.h"

#include <unordered_map>
#include <unordered_set>

namespace tablinor {

// One export of the grid into the active sheet of a workbook.
class TAdvGridExcelExport::TSheetExport {
public:
    TSheetExport(TAdvGridExcelExport& exporter, varnex::TXlsFile& workbook)
        : FExporter(exporter), FGrid(*exporter.FGrid), FOptions(exporter.FExportOptions),
          FLocation(exporter.FLocationOptions), FWorkbook(workbook),
          FRowCount(FGrid.RowCount() + (FOptions.HiddenRows ? FGrid.HiddenRowCount() : 0)),
          FColCount(FGrid.ColCount() + (FOptions.HiddenColumns ? FGrid.HiddenColCount() : 0)), FBorderMemory(FColCount),
          FWriteContext{FGrid, FOptions, exporter.DateFormat, exporter.TimeFormat, exporter.OnExportCell, FScratch},
          FWritesAsMapped(CellsWriteAsMapped(FWriteContext)),
          FMappedAbove(static_cast<std::size_t>(std::max(FColCount, 0)), nullptr)
    {
        if (!FOptions.UseExcelStandardColorPalette) FFitColor = [this](std::uint32_t rgb) { FitColor(rgb); };
    }

    void Run()
    {
        if (FOptions.PrintOptions) ApplyPrintOptions();
        FWorkbook.SetOutlineSummaryRowsBelow(FOptions.SummaryRowsBelowDetail);
        FWorkbook.SetOutlineSummaryColsRight(FOptions.SummaryRowsBelowDetail);
        FWorkbook.SetShowGridLines(FOptions.ShowGridLines);
        FUsed = FWorkbook.GetUsedPaletteColors();

        FGrid.ExportStarted();
        TEndNotice endNotice{FGrid};
        if (FOptions.CellSizes) SetCellSizes(FGrid, FOptions, FLocation, FRowCount, FColCount, FWorkbook);
        for (int r = FLocation.GridStartRow; r < FRowCount; ++r) ExportRow(r);
    }

private:
    struct TEndNotice {
        TExportableGrid& Grid;
        ~TEndNotice() { Grid.ExportEnded(); }
    };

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

    void ExportRow(int r)
    {
        FGrid.ExportRow(r);
        const int sheetRow = FLocation.SheetRow(r);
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
        if (FWritesAsMapped) {
            WriteCellText(FWriteContext, text, plain, MappedFormat(input, c, sheetRow, sheetCol), sheetRow, sheetCol,
                          FWorkbook);
        } else {
            varnex::TFlxFormat format = CurrentFormat(FWorkbook.GetCellVisibleFormat(sheetRow, sheetCol));
            if (FOptions.CellFormatting) MapCellFormat(input, format, FBorderMemory, FFitColor);
            WriteCell(FWriteContext, owned, format, sheetRow, sheetCol, col, row, FWorkbook);
        }
        // A plain text holds no link in markup; it can only be an address the grid shows as a link.
        if (FOptions.Hyperlinks != THyperlinkExportMode::None && (!plain || FGrid.URLShow())) {
            if (auto link = FindHyperlink(text, FGrid.URLShow()))
                FExporter.FHyperlinks.push_back({{sheetRow, sheetCol}, std::move(*link)});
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
            FExporter.OnProgress({1, 1, FRowCount - FLocation.GridStartRow - 1, r - FLocation.GridStartRow});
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
    const int FRowCount;
    const int FColCount;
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

void TAdvGridExcelExport::Export(const QString& fileName, const std::optional<QString>& sheetName)
{
    varnex::TXlsFile workbook(1, true);
    if (sheetName) workbook.SetSheetName(sheetName->toStdU16String());
    ExportSheet(workbook);
    workbook.Save(fileName.toStdU16String());
}

void TAdvGridExcelExport::ExportSheet(varnex::TXlsFile& workbook)
{
    if (!FGrid) throw TExportError("There is no AdvStringGrid attached.");
    FHyperlinks.clear();
    TSheetExport(*this, workbook).Run();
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

}  // namespace tablinor
