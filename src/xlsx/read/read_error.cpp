#include "xlsx/read/read_error.h"

#include "workbook/errors.h"

namespace varnex {

void ThrowReadError(int number)
{
    throw TAdapterError(number);
}

}  // namespace varnex
