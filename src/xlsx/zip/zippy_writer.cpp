#include "xlsx/zip/zippy_writer.h"

#include "base/ascii.h"

#include <algorithm>

#include "base/errors.h"
#include "xlsx/zip/compress_stream.h"
#include "xlsx/zip/stored_stream.h"
#include "xlsx/zip/zip_bytes.h"
#include "xlsx/zip/zippy_reader.h"

namespace varnex {

using namespace zipbytes;

namespace {

constexpr std::uint16_t VersionNeeded = 20;
constexpr std::uint16_t Utf8Flag = 0x0800;
constexpr std::int64_t CopyBlockSize = 1 << 16;

std::uint32_t Checked32(std::int64_t value, const char* what)
{
    if (value < 0 || value > 0xFFFFFFFFLL)
        RaiseAdapterError(adapter_error::ZipFieldOutOfRange, what, std::to_string(value));
    return static_cast<std::uint32_t>(value);
}

// Offsets 4..29 of the local header, shared with the central header.
void PutCommonFields(std::uint8_t* p, const TZipFileInfo& info, std::uint16_t nameLength)
{
    PutUInt16Le(p + 0, VersionNeeded);
    PutUInt16Le(p + 2, Utf8Flag);
    PutUInt16Le(p + 4, info.CompressionMethod);
    PutUInt16Le(p + 6, DosTime(info.ModifiedAt));
    PutUInt16Le(p + 8, DosDate(info.ModifiedAt));
    PutUInt32Le(p + 10, info.Crc32);
    PutUInt32Le(p + 14, info.CompressedSize);
    PutUInt32Le(p + 18, info.UncompressedSize);
    PutUInt16Le(p + 22, nameLength);
    PutUInt16Le(p + 24, 0);
}

std::string CheckedName(const std::u16string& name)
{
    std::string utf8 = ZipNameToUtf8(name);
    if (utf8.size() > 0xFFFF) RaiseAdapterError(adapter_error::FileNameTooLong);
    return utf8;
}

bool EndsWithNoCase(const std::u16string& name, std::u16string_view suffix)
{
    if (name.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (AsciiLower(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
    }
    return true;
}

}  // namespace

TZippyWriter::TZippyWriter() = default;

TZippyWriter::~TZippyWriter()
{
    try {
        Close();
    } catch (...) {}
    if (FOwnsStream) delete FStream;
}

void TZippyWriter::SetStream(TStream* stream, bool ownsStream)
{
    Close();
    FStream = stream;
    FOwnsStream = ownsStream;
}

int TZippyWriter::AutomaticMethod(const std::u16string& name)
{
    if (!name.empty() && name.back() == u'/') return Stored;
    static constexpr std::u16string_view storedExtensions[] = {
        u".png", u".jpg", u".jpeg", u".xlsx", u".xlsm", u".xlsb", u".xltx", u".xltm", u".7z", u".rar", u".zip"};
    for (auto ext : storedExtensions)
        if (EndsWithNoCase(name, ext)) return Stored;
    return Deflated;
}

TStream& TZippyWriter::NewEntry(const std::u16string& name, int method)
{
    return NewEntry(name, method, TZipDateTime{});
}

std::unique_ptr<TZipFileInfo> TZippyWriter::BeginEntry(const std::u16string& name, int method,
                                                       const TZipDateTime& timestamp)
{
    if (!FStream) RaiseAdapterError(adapter_error::InternalError);
    FinishEntry();
    if (method == Automatic) method = AutomaticMethod(name);
    if (method != Stored && method != Deflated) RaiseAdapterError(adapter_error::CompressionNotSupported);
    CheckedName(name);
    if (FList.Count() >= 0xFFFF)
        RaiseAdapterError(adapter_error::ZipFieldOutOfRange, "entry count", std::to_string(FList.Count() + 1));

    auto info = std::make_unique<TZipFileInfo>();
    info->FileName = name;
    info->CompressionMethod = static_cast<std::uint16_t>(method);
    info->LocalHeaderOffset = FStream->Position();
    info->ModifiedAt = timestamp;
    Checked32(info->LocalHeaderOffset, "local header offset");
    return info;
}

void TZippyWriter::WriteLocalHeader(std::unique_ptr<TZipFileInfo> info)
{
    const std::string utf8 = ZipNameToUtf8(info->FileName);
    std::uint8_t header[30];
    PutUInt32Le(header, LocalSignature);
    PutCommonFields(header + 4, *info, static_cast<std::uint16_t>(utf8.size()));
    FList.Add(std::move(info));
    FStream->Write(header, sizeof header);
    FStream->Write(utf8.data(), utf8.size());
}

TStream& TZippyWriter::NewEntry(const std::u16string& name, int method, const TZipDateTime& timestamp)
{
    auto info = BeginEntry(name, method, timestamp);
    method = info->CompressionMethod;
    WriteLocalHeader(std::move(info));

    if (method == Deflated) {
        TReusableEntry earlier;
        if (FEarlier != nullptr && FEarlier->FindDeflatedEntry(name, earlier))
            FDeflated = std::make_unique<TXCompressStream>(*FStream, earlier, FDeflate);
        else FDeflated = std::make_unique<TXCompressStream>(*FStream, FDeflate);
        return *FDeflated;
    }
    FStored = std::make_unique<TStoredStream>(*FStream, FStream->Position(), 0, TStoredStream::TMode::Write);
    return *FStored;
}

void TZippyWriter::AddDeflatedEntry(const std::u16string& name, const TDeflatedData& data)
{
    auto info = BeginEntry(name, Deflated, TZipDateTime{});
    info->Crc32 = data.Crc;
    info->UncompressedSize = Checked32(data.UncompressedSize, "uncompressed size");
    info->CompressedSize = Checked32(data.CompressedSize, "compressed size");
    WriteLocalHeader(std::move(info));
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::int64_t>(data.CompressedSize, CopyBlockSize)));
    for (std::int64_t done = 0; done < data.CompressedSize;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::int64_t>(data.CompressedSize - done, CopyBlockSize));
        data.Spill->ReadAt(data.Offset + done, block.data(), n);
        FStream->Write(block.data(), n);
        done += static_cast<std::int64_t>(n);
    }
}

void TZippyWriter::FinishEntry()
{
    if (FList.Count() == 0 || (!FDeflated && !FStored)) return;
    TZipFileInfo& info = FList[FList.Count() - 1];
    std::int64_t dataStart = 0, uncompressed = 0;
    if (FStored) {
        info.Crc32 = FStored->Crc();
        uncompressed = FStored->BytesWritten();
        dataStart = FStream->Position() - uncompressed;
        FStored.reset();
    } else {
        auto deflated = std::move(FDeflated);
        deflated->Finish();
        info.Crc32 = deflated->Crc();
        uncompressed = deflated->UncompressedBytes();
        dataStart = deflated->DataStart();
    }
    info.UncompressedSize = Checked32(uncompressed, "uncompressed size");
    info.CompressedSize = Checked32(FStream->Position() - dataStart, "compressed size");

    std::uint8_t patch[12];
    PutUInt32Le(patch, info.Crc32);
    PutUInt32Le(patch + 4, info.CompressedSize);
    PutUInt32Le(patch + 8, info.UncompressedSize);
    std::int64_t end = FStream->Position();
    FStream->Seek(info.LocalHeaderOffset + 14);
    FStream->Write(patch, sizeof patch);
    FStream->Seek(end);
}

void TZippyWriter::WriteCentralHeader(const TZipFileInfo& info)
{
    std::string utf8 = ZipNameToUtf8(info.FileName);
    std::uint8_t h[46] = {};
    PutUInt32Le(h, CentralSignature);
    PutUInt16Le(h + 4, VersionNeeded);
    PutCommonFields(h + 6, info, static_cast<std::uint16_t>(utf8.size()));
    PutUInt32Le(h + 42, static_cast<std::uint32_t>(info.LocalHeaderOffset));
    FStream->Write(h, sizeof h);
    FStream->Write(utf8.data(), utf8.size());
}

void TZippyWriter::WriteEndRecord(std::int64_t directoryStart, std::int64_t directorySize)
{
    std::uint8_t e[22] = {};
    PutUInt32Le(e, EndSignature);
    PutUInt16Le(e + 8, static_cast<std::uint16_t>(FList.Count()));
    PutUInt16Le(e + 10, static_cast<std::uint16_t>(FList.Count()));
    PutUInt32Le(e + 12, Checked32(directorySize, "central directory size"));
    PutUInt32Le(e + 16, Checked32(directoryStart, "central directory offset"));
    FStream->Write(e, sizeof e);
}

void TZippyWriter::Close()
{
    if (!FStream) return;
    // On failure the list and the entry streams are dropped so that the destructor does not retry.
    try {
        FinishEntry();
        std::int64_t directoryStart = FStream->Position();
        for (std::size_t i = 0; i < FList.Count(); ++i) WriteCentralHeader(FList[i]);
        WriteEndRecord(directoryStart, FStream->Position() - directoryStart);
    } catch (...) {
        FDeflated.reset();
        FStored.reset();
        FList.Clear();
        if (FOwnsStream) delete FStream;
        FStream = nullptr;
        FOwnsStream = false;
        throw;
    }
    FList.Clear();
    if (FOwnsStream) delete FStream;
    FStream = nullptr;
    FOwnsStream = false;
}

}  // namespace varnex
