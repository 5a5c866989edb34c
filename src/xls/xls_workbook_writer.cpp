#include "xls/xls_workbook_writer.h"

#include "workbook/errors.h"
#include "xls/biff8/biff8_workbook_stream.h"
#include "xls/container/xls_container.h"
#include "xls/ole2/ole2_file.h"

namespace varnex {

void WriteXlsWorkbook(TStream& out, const TXlsFile& file, std::chrono::system_clock::time_point now)
{
    if (!file.IsOpen()) throw TCoreError(2);
    TMemoryStream container(MakeXlsContainer(now));
    TOle2File ole(container, false);
    ole.PrepareForWrite(out, u"Workbook");
    biff8::WriteWorkbookStream(ole, file.Workbook(), {file.IsTemplate()});
    ole.FinishWrite();
}

}  // namespace varnex
