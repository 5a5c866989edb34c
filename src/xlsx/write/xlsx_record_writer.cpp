#include "xlsx/write/xlsx_record_writer.h"

#include "base/processors.h"
#include "xlsx/write/doc_props_parts.h"
#include "xlsx/write/kept_parts_part.h"
#include "xlsx/write/shared_strings_part.h"
#include "xlsx/write/styles_part.h"
#include "xlsx/write/theme_part.h"
#include "xlsx/write/workbook_part.h"
#include "xlsx/write/worksheet_part.h"
#include "xlsx/write/worksheet_spiller.h"

namespace varnex {

TXlsxRecordWriter::TXlsxRecordWriter(TOpenXmlWriter& writer, const TWorkbook& workbook, const TFileProps& props,
                                     const TXlsxSaveOptions& options)
    : FCtx{writer, props, workbook, workbook.Globals, options, {}, {}}
{}

void TXlsxRecordWriter::Save()
{
    FCtx.FillMap = xlsxw::MapFills(FCtx.G.Fills);
    FCtx.SstIndexes = FCtx.G.SST.EnumerationIndexes();
    // An error in any part below destroys the spiller, which stops and joins its thread.
    std::unique_ptr<xlsxw::TWorksheetSpiller> spiller = xlsxw::StartWorksheetSpiller(FCtx);
    xlsxw::WriteWorkbookPart(FCtx);
    xlsxw::WriteKeptWorkbookParts(FCtx);
    xlsxw::WriteSharedStringsPart(FCtx);
    xlsxw::WriteThemePart(FCtx);
    xlsxw::WriteStylesPart(FCtx);
    for (int i = 0; i < FCtx.SheetCount(); ++i) {
        if (spiller) spiller->AddSheet(FCtx, i);
        else xlsxw::WriteWorksheetPart(FCtx, i);
    }
    spiller.reset();
    xlsxw::WriteKeptVbaProject(FCtx);
    xlsxw::WriteCorePropertiesPart(FCtx);
    xlsxw::WriteExtendedPropertiesPart(FCtx);
    xlsxw::WriteCustomPropertiesPart(FCtx);
    xlsxw::WriteKeptPackageParts(FCtx);
}

void WriteXlsxPackage(TStream& out, const TWorkbook& workbook, const TFileProps& props, const TXlsxSaveOptions& options)
{
    TXlsxSaveOptions resolved = options;
    if (resolved.Threads <= 0) resolved.Threads = UsableProcessors();
    if (resolved.Deflate.Threads <= 0) resolved.Deflate.Threads = resolved.Threads;
    TOpenXmlWriter writer(out, resolved.StrictXml);
    writer.SetEarlierArchive(resolved.EarlierArchive);
    writer.SetDeflateSettings(resolved.Deflate);
    TXlsxRecordWriter(writer, workbook, props, resolved).Save();
    writer.Close();
}

}  // namespace varnex
