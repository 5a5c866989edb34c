#include "xls/xls_workbook_writer.h"

#include "xls/biff8/biff8_workbook_stream.h"
#include "xls/container/xls_container.h"
#include "xls/ole2/ole2_file.h"

namespace varnex {

TXlsSaveResult WriteXlsWorkbook(TStream& out, const TWorkbook& workbook, const TXlsSaveOptions& options)
{
    const bool kept = options.Container && !options.Container->empty();
    std::vector<std::uint8_t> bytes =
        kept ? RefreshContainerTimestamps(*options.Container, options.Now) : MakeXlsContainer(options.Now);
    if (options.Properties.Any()) bytes = WithPropertySets(std::move(bytes), options.Properties, options.Now);
    TMemoryStream container(std::move(bytes));
    TOle2File ole(container, false);
    ole.PrepareForWrite(out, u"Workbook");
    TXlsSaveResult result;
    result.FormulasSavedAsValues = biff8::WriteWorkbookStream(ole, workbook, {options.Template});
    ole.FinishWrite();
    return result;
}

}  // namespace varnex
