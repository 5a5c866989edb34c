#include "xls/container/xls_container.h"

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "xls/container/fixed_container.h"
#include "xls/container/ole2_properties.h"
#include "xls/ole2/ole2_bytes.h"
#include "xls/ole2/ole2_file.h"

namespace varnex {

namespace {

constexpr std::uint32_t kCreationTime = 12;
constexpr std::uint32_t kLastSavedTime = 13;
// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffsetMs = 11644473600000LL;

std::uint32_t ReadUInt32(TOle2File& file)
{
    std::uint8_t bytes[4];
    file.ReadBytes(bytes, 4);
    return GetUInt32Le(bytes);
}

// Offsets of the creation and last-saved times in the first section, 0 for those it lacks.
std::vector<std::uint32_t> TimestampOffsets(TOle2File& file, std::uint64_t& sectionStart)
{
    ReadPropertySetHeader(file);
    std::array<std::uint8_t, 16> fmtid{};
    file.ReadBytes(fmtid.data(), fmtid.size());
    sectionStart = ReadUInt32(file);
    file.SeekForward(sectionStart);
    ReadUInt32(file);  // section size
    const std::uint32_t count = ReadUInt32(file);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = ReadUInt32(file);
        const std::uint32_t offset = ReadUInt32(file);
        if ((id == kCreationTime || id == kLastSavedTime) && offset != 0) offsets.push_back(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

}  // namespace

std::uint64_t ToFileTime(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return static_cast<std::uint64_t>(ms + kFileTimeEpochOffsetMs) * 10000u;
}

std::vector<std::uint8_t> RefreshContainerTimestamps(std::vector<std::uint8_t> container,
                                                     std::chrono::system_clock::time_point now)
{
    TMemoryStream stream(std::move(container));
    {
        TOle2File file(stream, false);
        if (file.SelectStream(u"\x0005SummaryInformation", true)) {
            std::uint64_t sectionStart = 0;
            std::uint8_t fileTime[8];
            PutUInt64Le(fileTime, ToFileTime(now));
            for (std::uint32_t offset : TimestampOffsets(file, sectionStart)) {
                file.SeekForward(sectionStart + offset);
                if (ReadUInt32(file) == kVtFileTime) file.OverwriteBytes(fileTime, sizeof(fileTime));
            }
        }
    }
    return stream.Bytes();
}

namespace {

std::vector<std::uint8_t> ReplaceStream(std::vector<std::uint8_t> container, const std::u16string& name,
                                        const std::vector<std::uint8_t>& bytes)
{
    TMemoryStream input(std::move(container));
    TMemoryStream output;
    {
        TOle2File file(input, false);
        if (!file.SelectStream(name, true)) return input.Bytes();
        file.PrepareForWrite(output, name);
        file.WriteBytes(bytes.data(), bytes.size());
        file.FinishWrite();
    }
    return output.Bytes();
}

}  // namespace

std::vector<std::uint8_t> WithPropertySets(std::vector<std::uint8_t> container, const TXlsPropertyTexts& texts,
                                           std::chrono::system_clock::time_point now)
{
    container = ReplaceStream(std::move(container), u"\x0005SummaryInformation",
                              SummaryInformationWith(texts, ToFileTime(now)));
    return ReplaceStream(std::move(container),
                         u"\x0005"
                         u"DocumentSummaryInformation",
                         DocumentSummaryInformationWith(texts));
}

namespace {

// Streams of a hostile file may share sectors, so a copy could grow far beyond the file: it may not.
class TCappedMemoryStream : public TMemoryStream {
public:
    explicit TCappedMemoryStream(std::int64_t cap) : FCap(cap) {}
    void Write(const void* buffer, std::size_t count) override
    {
        if (Position() + static_cast<std::int64_t>(count) > FCap) throw TAdapterError(adapter_error::FileInvalid);
        TMemoryStream::Write(buffer, count);
    }

private:
    std::int64_t FCap;
};

}  // namespace

std::vector<std::uint8_t> KeepXlsContainer(TStream& input)
{
    const std::int64_t start = input.Position();
    // The copy holds the file's sectors but the workbook's, plus a placeholder and new tables.
    TCappedMemoryStream output(input.Size() - start + 64 * 1024);
    try {
        TOle2File file(input, false);
        if (!file.SelectStream(u"Workbook", true)) {
            input.Seek(start);
            return {};
        }
        file.PrepareForWrite(output, u"Workbook");
        file.FinishWrite();
    } catch (const TEngineError&) {
        input.Seek(start);
        return {};
    }
    input.Seek(start);
    return output.Bytes();
}

std::vector<std::uint8_t> MakeXlsContainer(std::chrono::system_clock::time_point now)
{
    TMemoryStream input(RefreshContainerTimestamps(FixedXlsContainer(), now));
    TMemoryStream output;
    TOle2File file(input, false);
    file.PrepareForWrite(output, u"Workbook");
    file.FinishWrite();
    return output.Bytes();
}

}  // namespace varnex
