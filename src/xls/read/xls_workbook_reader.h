#pragma once
// Reading a BIFF8 .xls workbook: the stream choice in the compound file and the substream sequence.
#include "io/stream.h"
#include "workbook/workbook.h"
#include "xls/read/biff8_record_cursor.h"

#include <memory>
#include <string>

namespace varnex {

struct TXlsReadOptions {
    // Rows of each worksheet read at most, -1 for all.
    int RowLimit = -1;
    // Open password of an encrypted workbook; empty: the format's default one.
    std::u16string Password;
    // Converter name for the 8-bit texts of an older book; empty: its CODEPAGE record, else Windows-1252.
    std::string EncodingName;
};

// Reads the compound file at stream's position. With automatic set, a stream that holds no workbook of
// this kind gives null and is left where it was; otherwise it fails with adapter error NotXls.
std::unique_ptr<TWorkbook> ReadXlsWorkbook(TStream& stream, bool automatic, const TXlsReadOptions& options = {});

namespace biff8 {

// Reads the records of a BIFF8 workbook stream into a new workbook. rowLimit: rows of each worksheet
// read at most, -1 for all. password: for a workbook with a FILEPASS record (empty: the format's default).
std::unique_ptr<TWorkbook> ReadWorkbookStream(IBiffByteSource& source, int rowLimit = -1,
                                              std::u16string_view password = {});

}  // namespace biff8

}  // namespace varnex
