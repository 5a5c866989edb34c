#include "xls/xls_workbook_writer.h"

#include "xls/biff8/biff8_workbook_stream.h"
#include "xls/container/xls_container.h"
#include "xls/ole2/ole2_file.h"

namespace varnex {

TXlsSaveResult WriteXlsWorkbook(TStream& out, const TWorkbook& workbook, const TXlsSaveOptions& options)
{
    TMemoryStream container(MakeXlsContainer(options.Now));
    TOle2File ole(container, false);
    ole.PrepareForWrite(out, u"Workbook");
    TXlsSaveResult result;
    result.FormulasSavedAsValues = biff8::WriteWorkbookStream(ole, workbook, {options.Template});
    ole.FinishWrite();
    return result;
}

}  // namespace varnex
