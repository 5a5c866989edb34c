#include "xls/container/ole2_properties.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "xls/codepage/code_page.h"
#include "xls/ole2/ole2_bytes.h"
#include "xls/ole2/ole2_file.h"

namespace varnex {

namespace {

constexpr std::uint32_t kUtf16CodePage = 1200;
constexpr int kMaxVariantDepth = 4;

std::uint32_t ReadUInt32(TOle2File& file)
{
    std::uint8_t bytes[4];
    file.ReadBytes(bytes, 4);
    return GetUInt32Le(bytes);
}

std::uint64_t ReadUInt64(TOle2File& file)
{
    std::uint8_t bytes[8];
    file.ReadBytes(bytes, 8);
    return GetUInt64Le(bytes);
}

// Reads count bytes, checking them against the stream before allocating.
std::string ReadBlob(TOle2File& file, std::uint64_t count)
{
    if (count > file.StreamSize() - file.StreamPosition()) file.ReadBytes(nullptr, static_cast<std::size_t>(count));
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (count > 0) file.ReadBytes(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

void SkipPadding(TOle2File& file, std::uint64_t count)
{
    const std::uint64_t padding = (4 - count % 4) % 4;
    const std::uint64_t left = file.StreamSize() - file.StreamPosition();
    file.ReadBytes(nullptr, static_cast<std::size_t>(std::min(padding, left)));
}

}  // namespace

std::u16string DecodePropertyText(const std::string& bytes, std::uint32_t codePage)
{
    std::size_t end = 0;
    if (codePage == kUtf16CodePage) {
        while (end + 1 < bytes.size() && (bytes[end] != 0 || bytes[end + 1] != 0)) end += 2;
    } else {
        end = std::min(bytes.find('\0'), bytes.size());
    }
    const std::uint16_t known = codePage > 0xFFFF ? kDefaultCodePage : static_cast<std::uint16_t>(codePage);
    return DecodeCodePage({reinterpret_cast<const std::uint8_t*>(bytes.data()), end}, known);
}

std::uint32_t ReadPropertySetHeader(TOle2File& file)
{
    std::uint8_t header[28];
    if (file.StreamSize() - file.StreamPosition() < sizeof(header))
        throw TAdapterError(adapter_error::CantReadProperties);
    file.ReadBytes(header, sizeof(header));
    const std::uint32_t sections = GetUInt32Le(&header[24]);
    if (header[0] != 0xFE || header[1] != 0xFF || header[2] != 0 || header[3] != 0 || sections == 0) {
        throw TAdapterError(adapter_error::CantReadProperties);
    }
    return sections;
}

void TOle2Properties::Read(TOle2File& file, std::uint32_t section)
{
    FSections.clear();
    FProperties.clear();
    FNames.clear();
    FRawNames.clear();
    const std::uint32_t count = ReadPropertySetHeader(file);
    if (count > (file.StreamSize() - file.StreamPosition()) / 20)
        throw TAdapterError(adapter_error::CantReadProperties);
    for (std::uint32_t i = 0; i < count; ++i) {
        TSection s;
        file.ReadBytes(s.Fmtid.data(), s.Fmtid.size());
        s.Offset = ReadUInt32(file);
        FSections.push_back(s);
    }
    if (section >= FSections.size()) return;
    const std::uint64_t start = FSections[section].Offset;
    file.SeekForward(start);
    ReadUInt32(file);  // section size
    const std::uint32_t propertyCount = ReadUInt32(file);
    if (propertyCount > (file.StreamSize() - file.StreamPosition()) / 8)
        throw TAdapterError(adapter_error::FileInvalid);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // offset, identifier
    for (std::uint32_t i = 0; i < propertyCount; ++i) {
        const std::uint32_t id = ReadUInt32(file);
        pairs.emplace_back(ReadUInt32(file), id);
    }
    // The stream is read forward only.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [offset, id] : pairs) {
        if (id == 0 && section == 0) continue;
        file.SeekForward(start + offset);
        if (id == 0) {
            ReadDictionary(file);
            continue;
        }
        const std::uint32_t type = ReadUInt32(file);
        TOle2PropertyValue value = ReadValue(file, type, 0);
        // The code page is stored signed, yet 65001 and 1200 mean what they say unsigned.
        if (id == 1 && value.Type == kVtI2) {
            value.Type = kVtUI2;
            value.Integer &= 0xFFFF;
        }
        FProperties[id] = std::move(value);
    }
    const std::uint32_t codePage = CodePage();
    for (auto& [id, value] : FProperties) DecodeTexts(value, codePage);
    for (const auto& [id, raw] : FRawNames) FNames[id] = DecodePropertyText(raw, codePage);
}

TOle2PropertyValue TOle2Properties::ReadValue(TOle2File& file, std::uint32_t type, int depth)
{
    TOle2PropertyValue value;
    value.Type = type;
    if (type & kVtVector) {
        const std::uint32_t count = ReadUInt32(file);
        if (count > file.StreamSize() - file.StreamPosition() || depth >= kMaxVariantDepth) {
            throw TAdapterError(adapter_error::FileInvalid);
        }
        const std::uint32_t itemType = type & ~kVtVector;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t t = itemType == kVtVariant ? ReadUInt32(file) : itemType;
            value.Items.push_back(ReadValue(file, t, depth + 1));
        }
        return value;
    }
    std::uint8_t bytes[8] = {};
    switch (type & 0xFFFF) {
    case kVtI2:
        file.ReadBytes(bytes, 4);
        value.Integer = static_cast<std::int16_t>(GetUInt16Le(bytes));
        break;
    case kVtUI2:
        file.ReadBytes(bytes, 4);
        value.Integer = GetUInt16Le(bytes);
        break;
    case kVtBool:
        file.ReadBytes(bytes, 4);
        value.Integer = GetUInt16Le(bytes) != 0 ? 1 : 0;
        break;
    case kVtI4:
    case kVtInt: value.Integer = static_cast<std::int32_t>(ReadUInt32(file)); break;
    case kVtUI4:
    case kVtUInt: value.Integer = ReadUInt32(file); break;
    case kVtI8:
    case kVtUI8:
    case kVtFileTime: value.Integer = static_cast<std::int64_t>(ReadUInt64(file)); break;
    case kVtR4: {
        const std::uint32_t raw = ReadUInt32(file);
        float f;
        std::memcpy(&f, &raw, sizeof(f));
        value.Number = f;
        break;
    }
    case kVtR8: {
        const std::uint64_t raw = ReadUInt64(file);
        std::memcpy(&value.Number, &raw, sizeof(value.Number));
        break;
    }
    case kVtLpStr: {
        const std::uint32_t length = ReadUInt32(file);
        value.Ansi = ReadBlob(file, length);
        SkipPadding(file, length);
        break;
    }
    case kVtLpWStr: {
        const std::uint64_t length = static_cast<std::uint64_t>(ReadUInt32(file)) * 2;
        value.Text = DecodePropertyText(ReadBlob(file, length), kUtf16CodePage);
        SkipPadding(file, length);
        break;
    }
    default:
        // A type this reader does not decode keeps only its type.
        break;
    }
    return value;
}

void TOle2Properties::ReadDictionary(TOle2File& file)
{
    const std::uint32_t count = ReadUInt32(file);
    if (count > (file.StreamSize() - file.StreamPosition()) / 8) throw TAdapterError(adapter_error::FileInvalid);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = ReadUInt32(file);
        const std::uint32_t length = ReadUInt32(file);
        // Unicode names count characters and are padded to four bytes.
        if (CodePage() == kUtf16CodePage) {
            const std::uint64_t bytes = static_cast<std::uint64_t>(length) * 2;
            FRawNames.emplace_back(id, ReadBlob(file, bytes));
            SkipPadding(file, bytes);
        } else {
            FRawNames.emplace_back(id, ReadBlob(file, length));
        }
    }
}

void TOle2Properties::DecodeTexts(TOle2PropertyValue& value, std::uint32_t codePage)
{
    if ((value.Type & 0xFFFF) == kVtLpStr) value.Text = DecodePropertyText(value.Ansi, codePage);
    for (auto& item : value.Items) DecodeTexts(item, codePage);
}

const TOle2PropertyValue* TOle2Properties::Find(std::uint32_t id) const
{
    const auto it = FProperties.find(id);
    return it == FProperties.end() ? nullptr : &it->second;
}

std::uint32_t TOle2Properties::CodePage() const
{
    const TOle2PropertyValue* codePage = Find(1);
    if (codePage == nullptr || codePage->Type != kVtUI2) return kDefaultCodePage;
    return static_cast<std::uint32_t>(codePage->Integer);
}

}  // namespace varnex
