#include "xls/ole2/ole2_file.h"

#include "workbook/errors.h"

namespace varnex {

class TOle2Reader {};
class TOle2Writer {};

TOle2File::TOle2File(TStream&, bool) {}
TOle2File::~TOle2File() = default;
bool TOle2File::IsPlainFile() const { return false; }
bool TOle2File::SelectStream(const std::u16string&, bool) { throw TAdapterError(0); }
void TOle2File::ReadBytes(std::uint8_t*, std::size_t) { throw TAdapterError(0); }
std::uint64_t TOle2File::StreamPosition() const { return 0; }
std::uint64_t TOle2File::StreamSize() const { return 0; }
void TOle2File::SeekForward(std::uint64_t) { throw TAdapterError(0); }
void TOle2File::Seek(std::uint64_t) { throw TAdapterError(0); }
void TOle2File::OverwriteBytes(const std::uint8_t*, std::size_t) { throw TAdapterError(0); }
void TOle2File::PrepareForWrite(TStream&, const std::u16string&) { throw TAdapterError(0); }
void TOle2File::WriteRecordHeader(std::uint16_t, std::uint16_t) { throw TAdapterError(0); }
void TOle2File::WriteUInt16(std::uint16_t) { throw TAdapterError(0); }
void TOle2File::WriteUInt32(std::uint32_t) { throw TAdapterError(0); }
void TOle2File::WriteBytes(const std::uint8_t*, std::size_t) { throw TAdapterError(0); }
void TOle2File::WriteBytes(const std::uint8_t*, std::size_t, std::size_t) { throw TAdapterError(0); }
void TOle2File::FinishWrite() { throw TAdapterError(0); }

}  // namespace varnex
