// Open dispatch of TXlsFile. Placeholder until the package readers are in.
#include "workbook/errors.h"
#include "workbook/xls_file.h"

namespace varnex {

void TXlsFile::Open(const std::u16string& fileName) {
    Open(fileName, TWorkbookFormat::Automatic, u'\t', 1, 1, {}, TTextEncoding::Default, false);
}

void TXlsFile::Open(const std::u16string& /*fileName*/, TWorkbookFormat /*fileFormat*/, char16_t /*delimiter*/,
                    int /*firstRow*/, int /*firstCol*/, std::span<const TColumnImportType> /*columnFormats*/,
                    TTextEncoding /*encoding*/, bool /*detectEncoding*/) {
    FFileName.clear();
    throw TAdapterError(65);
}

}  // namespace varnex
