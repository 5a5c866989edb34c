#include "xlsx/zip/zip_errors.h"

#include "workbook/errors.h"

namespace varnex::xlsxerr {

void Raise(int number, const std::string& arg0, const std::string& arg1)
{
    throw TAdapterError(number, {FromUtf8(arg0), FromUtf8(arg1)});
}

}  // namespace varnex::xlsxerr
