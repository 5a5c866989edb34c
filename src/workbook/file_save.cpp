// Save dispatch of TXlsFile. Placeholder until the package writers are in.
#include "workbook/errors.h"
#include "workbook/xls_file.h"

namespace varnex {

void TXlsFile::Save(const std::u16string& fileName) {
    Save(fileName, TWorkbookFormat::Automatic, u'\t', TTextEncoding::Default);
}

void TXlsFile::Save(const std::u16string& /*fileName*/, TWorkbookFormat /*fileFormat*/, char16_t /*delimiter*/,
                    TTextEncoding /*encoding*/) {
    CheckOpen();
    throw TAdapterError(65);
}

}  // namespace varnex
