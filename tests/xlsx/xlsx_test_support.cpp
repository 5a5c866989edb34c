#include "xlsx_test_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/errors.h"

namespace varnex::testing {

void TFailingStream::Write(const void* buffer, std::size_t count)
{
    if (static_cast<std::size_t>(Position()) + count > FLimit)
        RaiseAdapterError(adapter_error::FileWriteFailed, "sink", "No space left on device");
    TMemoryStream::Write(buffer, count);
}

std::string ReadAll(TStream& stream)
{
    std::string out;
    char buf[8192];
    for (std::size_t n; (n = stream.Read(buf, sizeof buf)) > 0;) out.append(buf, n);
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace varnex::testing
