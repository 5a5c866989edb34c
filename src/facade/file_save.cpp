// Save dispatch of TXlsFile: format by argument, extension or last format; written through a
// temporary file so that a failed save loses nothing.
#include <algorithm>
#include <memory>

#include "base/ascii.h"
#include "base/errors.h"
#include "calc/calc_engine.h"
#include "facade/format_io.h"
#include "facade/save_text_writer.h"
#include "facade/xls_file.h"
#include "io/save_target.h"
#include "io/spill_file.h"

namespace varnex {

namespace {

// Shared strings that a writer cuts to the formats' limit.
std::uint64_t TextsBeyondLimit(const TSST& sst)
{
    std::uint64_t count = 0;
    for (std::uint32_t slot = 0; slot < sst.SlotCount(); ++slot)
        if (sst.IsUsed(slot) && sst.Text(slot).size() > kMaxCellTextLength) ++count;
    return count;
}

enum class TTemplateFlag { Unchanged, Set, Cleared };

struct TExtensionFormat {
    TWorkbookFormat Format = TWorkbookFormat::Automatic;
    TTemplateFlag Template = TTemplateFlag::Unchanged;
};

std::u16string LowerExtension(const std::u16string& fileName)
{
    std::size_t slash = fileName.find_last_of(u"/\\");
    std::size_t dot = fileName.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
    return AsciiLowered(fileName.substr(dot));
}

TExtensionFormat FormatOfExtension(const std::u16string& fileName)
{
    static const std::pair<std::u16string_view, TExtensionFormat> table[] = {
        {u".xls", {TWorkbookFormat::Xls, TTemplateFlag::Cleared}},
        {u".xlt", {TWorkbookFormat::Xls, TTemplateFlag::Set}},
        {u".xlsx", {TWorkbookFormat::Xlsx, TTemplateFlag::Cleared}},
        {u".xltx", {TWorkbookFormat::Xlsx, TTemplateFlag::Set}},
        {u".xlsm", {TWorkbookFormat::Xlsm, TTemplateFlag::Cleared}},
        {u".xltm", {TWorkbookFormat::Xlsm, TTemplateFlag::Set}},
        {u".csv", {TWorkbookFormat::Text, TTemplateFlag::Unchanged}},
        {u".txt", {TWorkbookFormat::Text, TTemplateFlag::Unchanged}},
        {u".pxl", {TWorkbookFormat::Pxl, TTemplateFlag::Unchanged}}};
    std::u16string ext = LowerExtension(fileName);
    for (const auto& [e, f] : table)
        if (ext == e) return f;
    return {};
}

// Restores the template flag however the save ends.
class TTemplateScope {
public:
    TTemplateScope(TXlsFile& file, TTemplateFlag flag) : FFile(file), FSaved(file.IsTemplate())
    {
        if (flag != TTemplateFlag::Unchanged) file.SetIsTemplate(flag == TTemplateFlag::Set);
    }
    ~TTemplateScope() { FFile.SetIsTemplate(FSaved); }

private:
    TXlsFile& FFile;
    bool FSaved;
};

void MarkSelectedSheets(TXlsFile& file)
{
    TWorkbook& wb = file.Workbook();
    for (int i = 0; i < wb.SheetCount(); ++i) {
        if (i == file.ActiveSheet() - 1) wb.Sheet(i).Window.TabSelected = true;
        else if (wb.Globals.Sheets[static_cast<std::size_t>(i)].Visible != TXlsSheetVisible::Visible)
            wb.Sheet(i).Window.TabSelected = false;
    }
}

}  // namespace

void TXlsFile::Save(const std::u16string& fileName)
{
    Save(fileName, TWorkbookFormat::Automatic, u'\t', TTextEncoding::Default);
}

void TXlsFile::Save(const std::u16string& fileName, TWorkbookFormat fileFormat, char16_t delimiter,
                    TTextEncoding encoding)
{
    TExtensionFormat byName = FormatOfExtension(fileName);
    TWorkbookFormat format = fileFormat;
    if (format == TWorkbookFormat::Automatic)
        format = byName.Format != TWorkbookFormat::Automatic ? byName.Format : LastFileFormat();
    TTemplateScope templateScope(*this,
                                 fileFormat == TWorkbookFormat::Automatic ? byName.Template : TTemplateFlag::Unchanged);
    CheckSaveFormat(format);
    TSaveTarget target(ToUtf8(fileName), AllowOverwritingFiles());
    SaveTo(target, format, delimiter, encoding);
    SetFileName(fileName);
}

void TXlsFile::Save(TSaveTarget& target, TWorkbookFormat fileFormat, char16_t delimiter, TTextEncoding encoding)
{
    const TWorkbookFormat format = fileFormat == TWorkbookFormat::Automatic ? LastFileFormat() : fileFormat;
    // As a name with the format's own extension would: a workbook, not a template.
    TTemplateScope templateScope(*this,
                                 format == TWorkbookFormat::Text ? TTemplateFlag::Unchanged : TTemplateFlag::Cleared);
    CheckSaveFormat(format);
    SaveTo(target, format, delimiter, encoding);
}

void TXlsFile::CheckSaveFormat(TWorkbookFormat format) const
{
    CheckOpen();
    if (format == TWorkbookFormat::Automatic) throw TAdapterError(adapter_error::InternalError);
    if (static_cast<int>(format) > static_cast<int>(TWorkbookFormat::Xlsm))
        throw TAdapterError(adapter_error::UnsupportedFormat);
    if (format == TWorkbookFormat::Xlsm && StrictXml()) throw TCoreError(core_error::StrictWithMacros);
    if (format == TWorkbookFormat::Pxl) throw TAdapterError(adapter_error::SaveFormatNotSupported, {u".pxl"});
}

// The formulas that read the cells set since the last calculation, and the volatile ones, are computed
// again when the workbook calculates by itself (or on save); a workbook without formulas has nothing to do.
void TXlsFile::RecalculateChanged()
{
    const TCalcOptions& options = FWorkbook->Globals.CalcOptions;
    const bool asked = options.Mode != 0 || options.SaveRecalc;
    bool formulas = false;
    for (int s = 0; s < FWorkbook->SheetCount() && !formulas; ++s)
        formulas = !FWorkbook->Sheet(s).Cells.Formulas().Empty();
    if (asked && formulas && CellsChanged()) {
        TCalcEngine engine(*FWorkbook);
        if (FAllCellsChanged) engine.MarkAllChanged();
        for (const TCellPosition& cell : FChangedCells) engine.MarkChanged(cell);
        engine.Recalculate(TRecalcRequest());
    }
    ForgetChangedCells();
}

void TXlsFile::SaveTo(TSaveTarget& target, TWorkbookFormat format, char16_t delimiter, TTextEncoding encoding)
{
    MarkSelectedSheets(*this);
    RecalculateChanged();
    SetModified(false);
    FFormulasSavedAsValues = 0;
    const auto now = FSaveTime.value_or(std::chrono::system_clock::now());
    FTextsCut = 0;
    if (format != TWorkbookFormat::Text) FTextsCut = TextsBeyondLimit(Workbook().Globals.SST);
    if (format == TWorkbookFormat::Text) {
        WriteDelimitedText(target.Stream(), *this, delimiter, encoding);
    } else if (format == TWorkbookFormat::Xls) {
        FFormulasSavedAsValues = WriteXlsWorkbook(target.Stream(), *this, now).FormulasSavedAsValues;
    } else {
        TXlsxSaveOptions options;
        options.MacroEnabled = format == TWorkbookFormat::Xlsm;
        options.Template = IsTemplate();
        options.Now = now;
        options.Threads = FSaveThreads;
        TEarlierArchive earlier(FEarlierPackage);
        options.EarlierArchive = earlier.Reader();
        try {
            WriteXlsxPackage(target.Stream(), *this, options);
        } catch (const TSpillError&) {
            // The temporary file of the worksheet thread failed (a full temporary folder, say):
            // the save starts again on one thread, which needs no such file.
            target.Restart();
            options.SheetThread = TSheetThread::Never;
            WriteXlsxPackage(target.Stream(), *this, options);
        }
    }
    target.Commit();
}

}  // namespace varnex
