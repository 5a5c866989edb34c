#pragma once
// One ZIP entry and the ordered, indexed list of entries of one archive.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace varnex {

struct TZipDateTime {
    int Year = 1980;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool operator==(const TZipDateTime&) const = default;
};

// DOS date and time words; years outside 1980..2107 give 0 and 0.
std::uint16_t DosDate(const TZipDateTime& t);
std::uint16_t DosTime(const TZipDateTime& t);
// Decodes DOS words, repairing out-of-range fields the way archives in the wild need.
TZipDateTime FromDos(std::uint16_t date, std::uint16_t time);

struct TZipFileInfo {
    std::u16string FileName;
    std::uint16_t CompressionMethod = 0;
    std::int64_t LocalHeaderOffset = 0;
    TZipDateTime ModifiedAt;
    std::uint32_t Crc32 = 0;
    std::uint32_t CompressedSize = 0;
    std::uint32_t UncompressedSize = 0;
};

class TZipFileList {
public:
    explicit TZipFileList(bool caseInsensitive) : FCaseInsensitive(caseInsensitive) {}

    // A name already indexed stays in the list; the index points at the newer entry.
    TZipFileInfo& Add(std::unique_ptr<TZipFileInfo> info);
    const TZipFileInfo* Find(const std::u16string& name) const;
    std::size_t Count() const { return FItems.size(); }
    TZipFileInfo& operator[](std::size_t i) { return *FItems[i]; }
    const TZipFileInfo& operator[](std::size_t i) const { return *FItems[i]; }
    void Clear();

private:
    std::u16string Key(const std::u16string& name) const;

    bool FCaseInsensitive;
    std::vector<std::unique_ptr<TZipFileInfo>> FItems;
    std::unordered_map<std::u16string, std::size_t> FIndex;
};

// UTF-16 <-> UTF-8 for entry names; unpaired surrogates become U+FFFD.
std::string ZipNameToUtf8(const std::u16string& name);
std::u16string Utf8ToZipName(const std::string& bytes);
std::u16string Cp437ToZipName(const std::string& bytes);

}  // namespace varnex
