#pragma once
// Writes a workbook model as the parts of an .xlsx package, in the order readers expect.
#include "xlsx/write/xlsx_write_context.h"

namespace varnex {

class TXlsxRecordWriter {
public:
    TXlsxRecordWriter(TOpenXmlWriter& writer, TXlsFile& file, const TXlsxSaveOptions& options);
    // All parts; the package is complete once the TOpenXmlWriter is closed.
    void Save();

private:
    TXlsxWriteContext FCtx;
};

// A complete package of file written to out (the stream is not closed).
void WriteXlsxPackage(TStream& out, TXlsFile& file, const TXlsxSaveOptions& options);

}  // namespace varnex
