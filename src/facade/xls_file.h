#pragma once
// TXlsFile, the workbook facade: one open workbook (the model of src/workbook), its active sheet, and the
// calls a program makes on them: cells, formats, sheets, page setup, open and save.
//
// Rows and columns are 1-based here and 0-based in the model. Open and Save pick the format and call its
// reader or writer through format_io.h; a reader builds a fresh model, installed with ReplaceWorkbook, so
// that a failed read leaves the open workbook as it was. GetFormat and AddFormat cache the formats they
// have seen: once a workbook is installed, its format tables change only through the facade.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/sheet_limits.h"
#include "calc/calc_context.h"
#include "facade/earlier_package.h"
#include "facade/excel_file.h"
#include "workbook/workbook.h"

namespace varnex {

class TSaveTarget;

class TXlsFile : public TExcelFile {
public:
    static constexpr int kMaxSheetCount = varnex::kMaxSheetCount;

    TXlsFile();
    TXlsFile(int sheetCount, bool allowOverwritingFiles);
    ~TXlsFile() override;

    // Process-wide switch: 65,536 rows and 256 columns instead of 1,048,576 and 16,384.
    static void SetBiff8Limits(bool on);
    static int MaxRow();  // 1-based highest row
    static int MaxCol();  // 1-based highest column

    void NewFile(int sheetCount, TExcelFileFormat fileFormat = TExcelFileFormat::v2003) override;
    // Implemented in file_open.cpp / file_save.cpp.
    void Open(const std::u16string& fileName) override;
    void Open(const std::u16string& fileName, TWorkbookFormat fileFormat, char16_t delimiter, int firstRow,
              int firstCol, std::span<const TColumnImportType> columnFormats, TTextEncoding encoding,
              bool detectEncoding);
    void Save(const std::u16string& fileName) override;
    void Save(const std::u16string& fileName, TWorkbookFormat fileFormat, char16_t delimiter, TTextEncoding encoding);
    // Saves to a target the caller made (standard output, say) and commits it; Automatic is the last format.
    void Save(TSaveTarget& target, TWorkbookFormat fileFormat, char16_t delimiter = u'\t',
              TTextEncoding encoding = TTextEncoding::Default);
    std::uint64_t FormulasSavedAsValues() const override { return FFormulasSavedAsValues; }
    // Cell texts longer than the formats hold, cut to the limit by the last save.
    std::uint64_t TextsCutOnSave() const { return FTextsCut; }
    // What the reader of the open file could not take as it stood; empty for a new workbook.
    const TReadNotes& ReadNotes() const;

    bool IsOpen() const { return FActiveSheet > 0; }
    int ActiveSheet() const override { return FActiveSheet; }
    void SetActiveSheet(int sheet) override;
    int SheetCount() const override;
    std::u16string SheetName() const override;
    void SetSheetName(const std::u16string& name) override;
    // Appends an empty, unselected sheet named `name` (cleaned as sheet names are); returns its number.
    int AddSheet(const std::u16string& name);

    void SetCellValue(int row, int col, const TCellValue& value, int formatIndex = -1) override;
    void SetCellValue(int row, int col, const TRichString& value, int formatIndex = -1) override;
    TCellValue GetCellValue(int row, int col) const override;
    void SetCellFromHtml(int row, int col, std::u16string_view html, int formatIndex = -1) override;

    int GetCellFormat(int row, int col) const override;
    int GetRowFormat(int row) const override;
    int GetColFormat(int col) const override;
    int GetCellVisibleFormat(int row, int col) const override;
    TFlxFormat GetFormat(int index) const override;
    int AddFormat(const TFlxFormat& format) override;
    int AddFont(const TFlxFont& font) override;
    // The style format index expanded (IsStyle true); an index outside the list gives style 0.
    TFlxFormat GetStyleFormat(int index) const;

    std::vector<bool> GetUsedPaletteColors() const override;
    int NearestColorIndex(uint32_t rgb) override;
    int NearestColorIndex(uint32_t rgb, std::vector<bool>& used) override;
    void SetColorPalette(int entry, uint32_t rgb) override;
    uint32_t GetColorPalette(int entry) const override;

    void SetRowHeight(int row, int twips) override;
    int GetRowHeight(int row) const override;
    void SetColWidth(int col, int width) override;
    int GetColWidth(int col) const override;
    void SetRowHidden(int row, bool hidden) override;
    bool GetRowHidden(int row) const override;
    void SetColHidden(int col, bool hidden) override;
    bool GetColHidden(int col) const override;
    void MergeCells(int firstRow, int firstCol, int lastRow, int lastCol) override;
    // A link on one cell of the active sheet; the link's own range is replaced by that cell.
    void AddHyperlink(int row, int col, THyperlink link);
    // The links of the active sheet, in the order they were added or read.
    const std::vector<THyperlink>& Hyperlinks() const;
    void SetRowOutlineLevel(int firstRow, int lastRow, int level) override;
    int GetRowOutlineLevel(int row) const;
    // Freezes the rows above `rows` + 1 and the columns left of `cols` + 1; 0 and 0 unfreeze.
    void FreezePanes(int rows, int cols);
    // Filter buttons over the first row of the range (1-based, inclusive), with the sheet's hidden
    // filter-range name; the built-in name code 13 is that name.
    void SetAutoFilter(int firstRow, int firstCol, int lastRow, int lastCol);

    bool ShowGridLines() const override;
    void SetShowGridLines(bool value) override;
    std::u16string PageHeader() const override;
    void SetPageHeader(const std::u16string& text) override;
    std::u16string PageFooter() const override;
    void SetPageFooter(const std::u16string& text) override;
    bool PrintLandscape() const override;
    void SetPrintLandscape(bool value) override;
    int PrintScale() const override;
    void SetPrintScale(int value) override;
    bool PrintHCentered() const override;
    void SetPrintHCentered(bool value) override;
    bool OutlineSummaryRowsBelow() const override;
    void SetOutlineSummaryRowsBelow(bool value) override;
    bool OutlineSummaryColsRight() const override;
    void SetOutlineSummaryColsRight(bool value) override;
    // Stores the name (replacing one with the same name and sheet); returns its 1-based index.
    int SetNamedRange(const TNamedRange& range) override;
    int NamedRangeCount() const;
    TNamedRange GetNamedRange(int index) const;  // 1-based

    void SetStandardProperty(int id, const std::u16string& value) override;
    std::u16string GetStandardProperty(int id) const override;
    const TFileProps& FileProps() const { return FFileProps; }
    TFileProps& FileProps() { return FFileProps; }

    double HeightCorrection() const { return FHeightCorrection; }
    void SetHeightCorrection(double value);  // accepted only when 0 < value < 2
    double WidthCorrection() const { return FWidthCorrection; }
    void SetWidthCorrection(double value);  // accepted only when 0 < value < 2
    int ScreenScaling() const { return FScreenScaling; }
    void SetScreenScaling(int percent);  // 100..500, core_error::ValueOutOfRange otherwise
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // Cells set since the last calculation; a save computes the formulas that read them when the
    // workbook's calculation mode asks for it. Cleared by a save, an open and a new file.
    bool CellsChanged() const { return FAllCellsChanged || !FChangedCells.empty(); }
    TWorkbookFormat LastFileFormat() const { return FLastFileFormat; }
    void SetLastFileFormat(TWorkbookFormat format) { FLastFileFormat = format; }
    bool AllowOverwritingFiles() const { return FAllowOverwritingFiles; }
    // The instant a save writes as the file's times (properties, container); the clock's when unset,
    // a fixed one for outputs that must come out the same byte for byte.
    void SetSaveTime(std::optional<std::chrono::system_clock::time_point> time) { FSaveTime = time; }
    // Threads an .xlsx save may keep busy; 0 (at first): every usable processor.
    void SetSaveThreads(int threads) { FSaveThreads = threads; }
    void SetAllowOverwritingFiles(bool value) { FAllowOverwritingFiles = value; }
    const std::u16string& FileName() const { return FFileName; }
    void SetFileName(const std::u16string& name) { FFileName = name; }
    bool IsTemplate() const { return FIsTemplate; }
    void SetIsTemplate(bool value) { FIsTemplate = value; }
    bool StrictXml() const { return FStrictXml; }
    void SetStrictXml(bool value) { FStrictXml = value; }
    // Rows of each worksheet read by later opens; the rest of a worksheet (later rows, merged cells,
    // page settings after the cells) is skipped. -1 reads everything. For callers that only look at
    // the top of a sheet, such as a title search in a large data file.
    int ReadRowLimit() const { return FReadRowLimit; }
    void SetReadRowLimit(int rows) { FReadRowLimit = rows < 0 ? -1 : rows; }
    // The compound file an .xls was read from with its "Workbook" stream emptied: a save as .xls keeps
    // its other streams. Empty for every other workbook, which is saved into the fixed container.
    const std::vector<std::uint8_t>& XlsContainer() const { return FXlsContainer; }
    void SetXlsContainer(std::vector<std::uint8_t> bytes) { FXlsContainer = std::move(bytes); }
    // Password tried by later opens of an encrypted .xls; empty tries the format's default one, so that
    // files protected only against writing open.
    const std::u16string& OpenPassword() const { return FOpenPassword; }
    void SetOpenPassword(std::u16string password) { FOpenPassword = std::move(password); }

    // Model access for writers (read) and readers (fill). See the comment at the top of this file.
    const TWorkbook& Workbook() const { return *FWorkbook; }
    TWorkbook& Workbook() { return *FWorkbook; }
    // Installs a workbook filled by a reader: ActiveSheet becomes its active tab (the first sheet
    // when out of range), LastFileFormat = readFormat, FileName = fileName; properties are cleared.
    void ReplaceWorkbook(std::unique_ptr<TWorkbook> workbook, TWorkbookFormat readFormat,
                         const std::u16string& fileName);

    // Sheet-name clean-up: 31 characters, "/\?[]*" -> "_", ":" -> ".", empty -> " ", trailing "'" -> "_".
    static std::u16string CleanSheetName(std::u16string_view name);

private:
    std::unique_ptr<TWorkbook> FWorkbook;
    int FActiveSheet = 0;
    std::u16string FFileName;
    bool FAllowOverwritingFiles = false;
    std::optional<std::chrono::system_clock::time_point> FSaveTime;
    int FSaveThreads = 0;
    TWorkbookFormat FLastFileFormat = TWorkbookFormat::Xls;
    double FHeightCorrection = 1.0;
    double FWidthCorrection = 1.0;
    int FScreenScaling = 100;
    bool FModified = false;
    // Cells set since the last calculation, as many as kMaxNamedChanges; past them every formula counts.
    static constexpr size_t kMaxNamedChanges = 4096;
    std::vector<TCellPosition> FChangedCells;
    bool FAllCellsChanged = false;
    bool FIsTemplate = false;
    bool FStrictXml = false;
    int FReadRowLimit = -1;
    std::uint64_t FFormulasSavedAsValues = 0;
    std::uint64_t FTextsCut = 0;
    std::u16string FOpenPassword;
    // The package the workbook was read from, for saves that copy its unchanged parts.
    std::optional<TEarlierPackage> FEarlierPackage;
    std::vector<std::uint8_t> FXlsContainer;
    TFileProps FFileProps;
    // Formats already added, by value: a repeated AddFormat costs one look-up.
    std::unordered_map<TFlxFormat, int, TFlxFormatHash> FFormatCache;
    // The cache entry of the last AddFormat: runs of cells with one format need no look-up at all.
    const std::pair<const TFlxFormat, int>* FLastAdded = nullptr;
    // Cell formats already expanded by GetFormat; formats never change once added.
    mutable std::vector<std::optional<TFlxFormat>> FExpandedFormats;
    // Text and runs of the last SetCellFromHtml, kept so that their room is reused.
    TRichString FHtmlText;

    void CheckOpen() const;
    void CheckSaveFormat(TWorkbookFormat format) const;
    void NoteCellChanged(uint32_t row, uint16_t col);
    void ForgetChangedCells();
    void RecalculateChanged();
    void SaveTo(TSaveTarget& target, TWorkbookFormat format, char16_t delimiter, TTextEncoding encoding);
    // Forgets the formats added and expanded, which belong to the workbook being replaced.
    void ClearFormatCaches();
    void CheckRow(int row) const;
    void CheckCol(int col) const;
    TSheet& Active();
    const TSheet& Active() const;
    int DefaultFormat(const TSheet& sheet, uint32_t row, int col) const;
    uint32_t StoreRichString(const TRichString& value);
    TFlxFormat ExpandFormat(int index) const;
    // GetFormat without the copy; valid until the next format is expanded or added.
    const TFlxFormat& ExpandedFormat(int index) const;
    void EnsureFileProps();
};

}  // namespace varnex
