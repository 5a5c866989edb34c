#include "xlsx/read/stream_byte_source.h"

#include "workbook/errors.h"
#include "xlsx/read/read_error.h"

namespace varnex {

std::size_t TStreamByteSource::Read(std::uint8_t* buffer, std::size_t count)
{
    const std::size_t n = FStream.Read(buffer, count);
    FRead += static_cast<std::int64_t>(n);
    if (FRead > FLimit) throw TAdapterError(readerr::PartTooLarge, {FPartName, ToU16(FLimit)});
    return n;
}

}  // namespace varnex
