// Reads arbitrary bytes with the input probe: what a file holds, told by its first bytes.
#include "facade/open_format_probe.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace varnex;
    TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    const TInputProbe probe = ProbeInput(stream, size % 2 ? u"input.csv" : u"input");
    (void)probe;
    return 0;
}
