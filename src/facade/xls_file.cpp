#include "facade/xls_file.h"

#include <algorithm>

#include "base/errors.h"
#include "workbook/html/html_rich_text.h"
#include "workbook/new_workbook.h"

namespace varnex {

TXlsFile::TXlsFile() : FWorkbook(std::make_unique<TWorkbook>()) {}

TXlsFile::TXlsFile(int sheetCount, bool allowOverwritingFiles) : TXlsFile()
{
    FAllowOverwritingFiles = allowOverwritingFiles;
    NewFile(sheetCount, TExcelFileFormat::v2003);
}

TXlsFile::~TXlsFile() = default;

void TXlsFile::SetBiff8Limits(bool on) { SetBiff8CellLimits(on); }
int TXlsFile::MaxRow() { return static_cast<int>(MaxRowIndex()) + 1; }
int TXlsFile::MaxCol() { return static_cast<int>(MaxColIndex()) + 1; }

void TXlsFile::NewFile(int sheetCount, TExcelFileFormat fileFormat)
{
    if (sheetCount < 1 || sheetCount > kMaxSheetCount)
        throw TCoreError(core_error::ValueOutOfRange, {u"SheetCount", ToU16(sheetCount), u"1", ToU16(kMaxSheetCount)});
    auto workbook = std::make_unique<TWorkbook>();
    BuildEmptyWorkbook(*workbook, fileFormat);
    FEarlierPackage.reset();
    FXlsContainer.clear();
    for (int i = 2; i <= sheetCount; ++i) {
        auto sheet = MakeTemplateSheet();
        sheet->Window.TabSelected = false;
        sheet->Window.Options &=
            ~(TWindowOptions::kSelected | TWindowOptions::kShownInWindow);  // only the first sheet is selected
        std::u16string name = u"Sheet" + ToU16(i);
        workbook->InsertSheet(i - 1, std::move(sheet), name);
    }
    FWorkbook = std::move(workbook);
    ForgetChangedCells();
    ClearFormatCaches();
    FFileName.clear();
    FFileProps.Clear();
    FLastFileFormat = TWorkbookFormat::Xls;
    FActiveSheet = 1;
}

void TXlsFile::ReplaceWorkbook(std::unique_ptr<TWorkbook> workbook, TWorkbookFormat readFormat,
                               const std::u16string& fileName)
{
    if (!workbook || workbook->IsEmpty()) throw TAdapterError(adapter_error::FileInvalid);
    int tab = workbook->Globals.ActiveTab;
    FWorkbook = std::move(workbook);
    ForgetChangedCells();
    FEarlierPackage.reset();
    FXlsContainer.clear();
    ClearFormatCaches();
    FActiveSheet = (tab >= 0 && tab < FWorkbook->SheetCount()) ? tab + 1 : 1;
    FLastFileFormat = readFormat;
    FFileName = fileName;
    FFileProps.Clear();
}

void TXlsFile::CheckOpen() const
{
    if (FActiveSheet < 1 || FWorkbook->IsEmpty()) throw TCoreError(core_error::NoOpenFile);
}

void TXlsFile::CheckRow(int row) const
{
    CheckOpen();
    if (row < 1 || row > MaxRow()) throw TCoreError(core_error::InvalidRowIndex, {ToU16(row)});
}

void TXlsFile::CheckCol(int col) const
{
    CheckOpen();
    if (col < 1 || col > MaxCol()) throw TCoreError(core_error::InvalidColumnIndex, {ToU16(col)});
}

const TReadNotes& TXlsFile::ReadNotes() const { return FWorkbook->Notes; }

TSheet& TXlsFile::Active() { return FWorkbook->Sheet(FActiveSheet - 1); }
const TSheet& TXlsFile::Active() const { return FWorkbook->Sheet(FActiveSheet - 1); }

void TXlsFile::SetActiveSheet(int sheet)
{
    CheckOpen();
    if (sheet < 1 || sheet > SheetCount())
        throw TCoreError(core_error::ValueOutOfRange, {u"ActiveSheet", ToU16(sheet), u"1", ToU16(SheetCount())});
    FActiveSheet = sheet;
    FWorkbook->Globals.ActiveTab = sheet - 1;
}

int TXlsFile::SheetCount() const { return FWorkbook->SheetCount(); }

std::u16string TXlsFile::SheetName() const
{
    CheckOpen();
    return FWorkbook->Globals.Sheets[FActiveSheet - 1].Name;
}

std::u16string TXlsFile::CleanSheetName(std::u16string_view name)
{
    std::u16string clean(name.substr(0, 31));
    for (char16_t& c : clean) {
        if (c == u'/' || c == u'\\' || c == u'?' || c == u'[' || c == u']' || c == u'*') c = u'_';
        else if (c == u':') c = u'.';
    }
    if (clean.empty()) clean = u" ";
    if (clean.back() == u'\'') clean.back() = u'_';
    return clean;
}

int TXlsFile::AddSheet(const std::u16string& name)
{
    CheckOpen();
    if (SheetCount() >= kMaxSheetCount)
        throw TCoreError(core_error::ValueOutOfRange,
                         {u"SheetCount", ToU16(SheetCount() + 1), u"1", ToU16(kMaxSheetCount)});
    std::u16string clean = CleanSheetName(name);
    if (FWorkbook->Globals.FindSheet(clean) >= 0) throw TAdapterError(adapter_error::SheetNameExists, {clean});
    auto sheet = MakeTemplateSheet();
    sheet->Window.TabSelected = false;
    sheet->Window.Options &=
        ~(TWindowOptions::kSelected | TWindowOptions::kShownInWindow);  // only the first sheet is selected
    FWorkbook->InsertSheet(SheetCount(), std::move(sheet), clean);
    return SheetCount();
}

void TXlsFile::SetSheetName(const std::u16string& name)
{
    CheckOpen();
    std::u16string clean = CleanSheetName(name);
    int existing = FWorkbook->Globals.FindSheet(clean);
    if (existing >= 0 && existing != FActiveSheet - 1) throw TAdapterError(adapter_error::SheetNameExists, {clean});
    FWorkbook->Globals.Sheets[FActiveSheet - 1].Name = clean;
}

int TXlsFile::DefaultFormat(const TSheet& sheet, uint32_t row, int col) const
{
    if (const TRow* r = sheet.Cells.Row(row); r && r->HasRecord && r->Record.FormatIndex >= 0)
        return r->Record.FormatIndex;
    if (const TColInfo* info = sheet.Columns.Find(col); info && info->FormatIndex >= 0) return info->FormatIndex;
    return 0;
}

uint32_t TXlsFile::StoreRichString(const TRichString& value)
{
    TSST& sst = FWorkbook->Globals.SST;
    if (value.Runs.empty()) return sst.Add(value.Text);
    // Runs already in strictly rising order (what markup gives) need no sorting.
    constexpr size_t kFewRuns = 16;
    const auto& given = value.Runs;
    bool rising = given.size() <= kFewRuns && given.front().FirstChar >= 0;
    for (size_t i = 1; rising && i < given.size(); ++i) rising = given[i - 1].FirstChar < given[i].FirstChar;
    if (rising) {
        TSSTRun few[kFewRuns];
        for (size_t i = 0; i < given.size(); ++i)
            few[i] = TSSTRun{static_cast<uint32_t>(given[i].FirstChar), static_cast<uint32_t>(AddFont(given[i].Font))};
        return sst.Add(value.Text, std::span<const TSSTRun>(few, given.size()));
    }
    std::vector<const TRTFRun*> runs;
    runs.reserve(value.Runs.size());
    for (const auto& run : value.Runs)
        if (run.FirstChar >= 0) runs.push_back(&run);
    // Sorted by position; of two runs at one position the later one wins.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const TRTFRun* a, const TRTFRun* b) { return a->FirstChar < b->FirstChar; });
    std::vector<TSSTRun> stored;
    stored.reserve(runs.size());
    for (const TRTFRun* run : runs) {
        TSSTRun r{static_cast<uint32_t>(run->FirstChar), static_cast<uint32_t>(AddFont(run->Font))};
        if (!stored.empty() && stored.back().FirstChar == r.FirstChar) stored.back() = r;
        else stored.push_back(r);
    }
    return sst.Add(value.Text, stored);
}

void TXlsFile::SetCellValue(int row, int col, const TRichString& value, int formatIndex)
{
    if (value.Text.empty()) {
        SetCellValue(row, col, TCellValue::Empty(), formatIndex);
        return;
    }
    TSST& sst = FWorkbook->Globals.SST;
    const bool plain = value.Runs.empty();
    const uint32_t repeated = plain ? sst.LastAdded(value.Text) : TSST::kNoEntry;
    const uint32_t hash = plain && repeated == TSST::kNoEntry ? sst.PrepareAdd(value.Text) : 0;
    CheckRow(row);
    CheckCol(col);
    TSheet& sheet = Active();
    uint32_t r = static_cast<uint32_t>(row - 1);
    uint16_t c = static_cast<uint16_t>(col - 1);
    uint32_t xf;
    if (formatIndex >= 0) {
        xf = static_cast<uint32_t>(formatIndex);
    } else {
        const TCell* existing = sheet.Cells.Find(r, c);
        xf = existing ? existing->FormatIndex : static_cast<uint32_t>(DefaultFormat(sheet, r, c));
    }
    uint32_t slot;
    if (repeated != TSST::kNoEntry) {
        sst.AddRef(repeated);
        slot = repeated;
    } else {
        slot = plain ? sst.AddPrepared(value.Text, hash) : StoreRichString(value);
    }
    FModified = true;
    NoteCellChanged(r, c);
    sheet.Cells.SetCell(r, TCell::MakeString(c, xf, slot), sheet.DefaultRowHeight, FWorkbook->Globals.SST);
}

void TXlsFile::SetCellValue(int row, int col, const TCellValue& value, int formatIndex)
{
    CheckRow(row);
    CheckCol(col);
    TSheet& sheet = Active();
    TSST& sst = FWorkbook->Globals.SST;
    uint32_t r = static_cast<uint32_t>(row - 1);
    uint16_t c = static_cast<uint16_t>(col - 1);
    const TCell* existing = sheet.Cells.Find(r, c);
    int fallback = DefaultFormat(sheet, r, c);
    uint32_t xf = formatIndex >= 0 ? formatIndex : (existing ? existing->FormatIndex : fallback);
    FModified = true;
    NoteCellChanged(r, c);

    bool empty = value.Kind == TCellType::Empty || (value.Kind == TCellType::String && value.String.Text.empty());
    if (empty) {
        if (static_cast<int>(xf) != fallback)
            sheet.Cells.SetCell(r, TCell::MakeBlank(c, xf), sheet.DefaultRowHeight, sst);
        else sheet.Cells.RemoveCell(r, c, sst);
        return;
    }
    switch (value.Kind) {
    case TCellType::Number:
        sheet.Cells.SetCell(r, TCell::MakeNumber(c, xf, value.Number), sheet.DefaultRowHeight, sst);
        break;
    case TCellType::DateTime: {
        double serial = FWorkbook->Globals.Dates1904 ? value.Number - 1462.0 : value.Number;
        sheet.Cells.SetCell(r, TCell::MakeNumber(c, xf, serial), sheet.DefaultRowHeight, sst);
        break;
    }
    case TCellType::String: SetCellValue(row, col, value.String, static_cast<int>(xf)); break;
    case TCellType::Boolean:
        sheet.Cells.SetCell(r, TCell::MakeBoolean(c, xf, value.Boolean), sheet.DefaultRowHeight, sst);
        break;
    case TCellType::Error:
        sheet.Cells.SetCell(r, TCell::MakeError(c, xf, value.Error), sheet.DefaultRowHeight, sst);
        break;
    case TCellType::Formula: {
        const uint32_t index = sheet.Cells.AddFormula(value.Formula, value.FormulaResult);
        sheet.Cells.SetCell(r, TCell::MakeFormula(c, xf, index), sheet.DefaultRowHeight, sst);
        break;
    }
    case TCellType::Empty: break;
    }
}

void TXlsFile::NoteCellChanged(uint32_t row, uint16_t col)
{
    if (FAllCellsChanged) return;
    if (FChangedCells.size() >= kMaxNamedChanges) {
        FAllCellsChanged = true;
        FChangedCells = {};
        return;
    }
    FChangedCells.push_back({FActiveSheet - 1, static_cast<int>(row), col});
}

void TXlsFile::ForgetChangedCells()
{
    FChangedCells = {};
    FAllCellsChanged = false;
}

TCellValue TXlsFile::GetCellValue(int row, int col) const
{
    CheckRow(row);
    CheckCol(col);
    const TCell* cell = Active().Cells.Find(row - 1, static_cast<uint16_t>(col - 1));
    if (!cell) return TCellValue::Empty();
    const TWorkbookGlobals& g = FWorkbook->Globals;
    switch (cell->Kind) {
    case TCellKind::Blank: return TCellValue::Empty();
    case TCellKind::Number: return TCellValue::FromNumber(cell->Number);
    case TCellKind::Boolean: return TCellValue::FromBoolean(cell->Boolean);
    case TCellKind::Error: return TCellValue::FromError(cell->Error);
    case TCellKind::Formula: {
        const TCellList& cells = Active().Cells;
        return TCellValue::FromFormula(cells.Formulas().Text(cell->FormulaIndex),
                                       cells.FormulaResult(cell->FormulaIndex));
    }
    case TCellKind::String: {
        TRichString s(std::u16string(g.SST.Text(cell->SSTIndex)));
        for (const TSSTRun& run : g.SST.Runs(cell->SSTIndex))
            s.Runs.push_back(TRTFRun{static_cast<int>(run.FirstChar), g.Fonts.ByIndex(run.FontIndex).Font});
        return TCellValue::FromString(std::move(s));
    }
    }
    return TCellValue::Empty();
}

int TXlsFile::GetCellFormat(int row, int col) const
{
    CheckRow(row);
    CheckCol(col);
    const TCell* cell = Active().Cells.Find(row - 1, static_cast<uint16_t>(col - 1));
    return cell ? static_cast<int>(cell->FormatIndex) : -1;
}

int TXlsFile::GetRowFormat(int row) const
{
    CheckRow(row);
    const TRow* r = Active().Cells.Row(row - 1);
    return (r && r->HasRecord) ? r->Record.FormatIndex : -1;
}

int TXlsFile::GetColFormat(int col) const
{
    CheckCol(col);
    const TColInfo* info = Active().Columns.Find(col - 1);
    return info ? info->FormatIndex : -1;
}

// The cell's, else the row's, else the column's format, with the arguments checked once.
int TXlsFile::GetCellVisibleFormat(int row, int col) const
{
    CheckRow(row);
    CheckCol(col);
    const TSheet& sheet = Active();
    if (const TCell* cell = sheet.Cells.Find(row - 1, static_cast<uint16_t>(col - 1));
        cell && static_cast<int>(cell->FormatIndex) != -1)
        return static_cast<int>(cell->FormatIndex);
    if (const TRow* r = sheet.Cells.Row(row - 1); r && r->HasRecord && r->Record.FormatIndex != -1)
        return r->Record.FormatIndex;
    if (const TColInfo* info = sheet.Columns.Find(col - 1); info && info->FormatIndex != -1) return info->FormatIndex;
    return 0;
}

void TXlsFile::SetCellFromHtml(int row, int col, std::u16string_view html, int formatIndex)
{
    CheckRow(row);
    CheckCol(col);
    const TFlxFormat& base = ExpandedFormat(formatIndex >= 0 ? formatIndex : GetCellVisibleFormat(row, col));
    HtmlToRichString(html, base, &FWorkbook->Globals.Palette, FHtmlText);
    SetCellValue(row, col, FHtmlText, formatIndex);
}

}  // namespace varnex
