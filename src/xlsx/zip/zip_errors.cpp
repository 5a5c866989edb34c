#include "xlsx/zip/zip_errors.h"

#include <stdexcept>

namespace varnex::xlsxerr {

void Raise(int number, const std::string& arg0, const std::string& arg1)
{
    throw std::runtime_error("adapter error " + std::to_string(number) + ": " + arg0 + " " + arg1);
}

}  // namespace varnex::xlsxerr
