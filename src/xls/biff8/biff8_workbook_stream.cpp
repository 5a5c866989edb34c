#include "xls/biff8/biff8_workbook_stream.h"

#include "base/errors.h"
#include "xls/biff8/biff8_globals.h"
#include "xls/biff8/biff8_records.h"
#include "xls/biff8/biff8_sheet.h"
#include "xls/biff8/biff8_xf.h"

namespace varnex::biff8 {

namespace {

bool IsVisible(const TWorkbookGlobals& g, int i)
{
    return g.Sheets[static_cast<std::size_t>(i)].Visible == TXlsSheetVisible::Visible;
}

int CheckVisibility(const TWorkbook& wb)
{
    const TWorkbookGlobals& g = wb.Globals;
    int firstVisible = -1;
    for (int i = 0; i < wb.SheetCount(); ++i) {
        if (IsVisible(g, i)) {
            if (firstVisible < 0) firstVisible = i;
        } else if (wb.Sheet(i).Window.TabSelected) {
            throw TAdapterError(adapter_error::NoSelectedVisibleSheet);
        }
    }
    if (firstVisible < 0) throw TAdapterError(adapter_error::NoVisibleSheet);
    int tab = g.FirstVisibleTab;
    return (tab >= 0 && tab < wb.SheetCount() && IsVisible(g, tab)) ? tab : firstVisible;
}

}  // namespace

std::uint64_t WriteWorkbookStream(IDataStream& out, const TWorkbook& workbook, const TWorkbookStreamOptions& options)
{
    if (static_cast<std::size_t>(workbook.SheetCount()) != workbook.Globals.Sheets.size())
        throw TAdapterError(adapter_error::FileInvalid);
    TSaveData data(workbook);
    data.Template = options.Template;
    data.FirstVisibleTab = CheckVisibility(workbook);
    BuildXFOrder(data);

    std::vector<std::uint32_t> positions(static_cast<std::size_t>(workbook.SheetCount()), 0);
    TCountingStream globals;
    WriteGlobals(globals, data, positions);
    std::uint64_t position = out.StreamPosition() + globals.StreamPosition();
    for (int i = 0; i < workbook.SheetCount(); ++i) {
        positions[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(position);
        position += SheetSize(data, i);
    }

    WriteGlobals(out, data, positions);
    for (int i = 0; i < workbook.SheetCount(); ++i) WriteSheet(out, data, i);
    return data.Formulas.SavedAsValues;
}

}  // namespace varnex::biff8
