#include "facade/open_format_probe.h"

#include "base/ascii.h"
#include "base/little_endian.h"
#include "base/utf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace varnex {

namespace {

constexpr std::uint8_t CompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t HeaderSize = 512;
constexpr std::size_t EntrySize = 128;
constexpr std::uint8_t StreamEntry = 2;

// A directory entry of a stream with that name, letter case ignored as stream look-ups do.
bool IsStreamEntry(const std::uint8_t* entry, std::u16string_view name)
{
    if (entry[66] != StreamEntry || GetUInt16Le(entry + 64) != (name.size() + 1) * 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (AsciiUpper(static_cast<char16_t>(GetUInt16Le(entry + 2 * i))) != AsciiUpper(name[i])) return false;
    return GetUInt16Le(entry + 2 * name.size()) == 0;
}

}  // namespace

TCompoundContent ProbeCompoundFile(TStream& stream)
{
    const std::int64_t start = stream.Position();
    std::array<std::uint8_t, HeaderSize> header{};
    const bool full = ReadFully(stream, header.data(), header.size());
    if (!full || std::memcmp(header.data(), CompoundSignature, sizeof CompoundSignature) != 0) {
        stream.Seek(start);
        return TCompoundContent::NotCompound;
    }
    // Directory entries sit on 128-byte boundaries after the header; scan them in blocks.
    TCompoundContent found = TCompoundContent::Other;
    std::vector<std::uint8_t> block(64 * 1024);
    for (;;) {
        const std::size_t got = stream.Read(block.data(), block.size());
        for (std::size_t at = 0; at + EntrySize <= got; at += EntrySize) {
            const std::uint8_t* entry = block.data() + at;
            if (IsStreamEntry(entry, u"EncryptedPackage")) {
                stream.Seek(start);
                return TCompoundContent::EncryptedPackage;
            }
            if (IsStreamEntry(entry, u"Workbook") || IsStreamEntry(entry, u"Book")) found = TCompoundContent::Workbook;
        }
        if (got < block.size()) break;
    }
    stream.Seek(start);
    return found;
}

bool IsBareBiffStream(TStream& stream)
{
    const std::int64_t start = stream.Position();
    std::uint8_t head[8] = {};
    const bool full = ReadFully(stream, head, sizeof head);
    stream.Seek(start);
    if (!full) return false;
    const std::uint16_t id = GetUInt16Le(head);
    const std::uint16_t length = GetUInt16Le(head + 2);
    const std::uint16_t type = GetUInt16Le(head + 6);  // after the version word
    const bool bof = id == 0x0009 || id == 0x0209 || id == 0x0409;
    // Worksheet, chart or macro sheet substreams.
    return bof && length >= 4 && length <= 16 && (type == 0x0010 || type == 0x0020 || type == 0x0040);
}

namespace {

constexpr std::size_t ProbeBytes = 64 * 1024;
constexpr int ProbeLines = 20;

bool StartsWith(const std::vector<std::uint8_t>& head, std::string_view prefix)
{
    return head.size() >= prefix.size() && std::memcmp(head.data(), prefix.data(), prefix.size()) == 0;
}

bool HasUtf16Bom(const std::vector<std::uint8_t>& head)
{
    return StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF");
}

// The head as characters for the markup search, whatever bytes it holds: a report may carry stray ones.
std::u16string LooseText(const std::vector<std::uint8_t>& head)
{
    if (!HasUtf16Bom(head)) return std::u16string(head.begin(), head.end());
    std::u16string text;
    const bool le = head[0] == 0xFF;
    for (std::size_t i = 2; i + 1 < head.size(); i += 2)
        text += static_cast<char16_t>(le ? head[i] | head[i + 1] << 8 : head[i] << 8 | head[i + 1]);
    return text;
}

// The head as text: UTF-16 after its byte-order mark, else UTF-8, else Latin-1. Empty when it holds
// control characters other than line breaks, tabs and form feeds.
std::u16string HeadText(const std::vector<std::uint8_t>& head, TTextEncoding& encoding)
{
    std::u16string text;
    if (HasUtf16Bom(head)) {
        text = LooseText(head);
        return text.find(u'\0') == std::u16string::npos ? text : std::u16string();
    }
    for (std::uint8_t c : head)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return {};
    // A head cut short may end inside a character: only what lies before its last bytes must decode.
    const std::size_t checked = head.size() == ProbeBytes ? head.size() - 3 : head.size();
    for (std::size_t i = 0; i < checked;) {
        char32_t cp = 0;
        const int length = utf::DecodeUtf8(head.data() + i, head.size() - i, cp);
        if (length <= 0) {
            encoding = TTextEncoding::Latin1;
            return std::u16string(head.begin(), head.end());
        }
        utf::AppendUtf16(text, cp);
        i += static_cast<std::size_t>(length);
    }
    return text;
}

bool LooksLikeHtml(std::u16string_view original)
{
    const std::u16string text = AsciiLowered(original);
    for (std::u16string_view marker : {u"<html", u"<table", u"<body", u"<!doctype html"})
        if (text.find(marker) != std::u16string::npos) return true;
    return false;
}

// The first line that holds more than blanks among the first lines.
std::u16string_view FirstLine(std::u16string_view text)
{
    for (int line = 0; line < ProbeLines && !text.empty(); ++line) {
        const std::size_t end = std::min(text.find(u'\n'), text.size());
        const std::u16string_view candidate = text.substr(0, end);
        if (candidate.find_first_not_of(u" \t\r\f") != std::u16string_view::npos) return candidate;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return {};
}

bool IsCsvName(const std::u16string& fileName)
{
    return fileName.size() >= 4 &&
           EqualsAsciiCaseless(std::u16string_view(fileName).substr(fileName.size() - 4), u".csv");
}

}  // namespace

TInputProbe ProbeInput(TStream& stream, const std::u16string& fileName)
{
    TInputProbe probe;
    const std::int64_t start = stream.Position();
    std::vector<std::uint8_t> head(ProbeBytes);
    head.resize(stream.Read(head.data(), head.size()));
    stream.Seek(start);
    if (head.empty()) probe.Kind = TInputKind::Empty;
    else if (StartsWith(head, {reinterpret_cast<const char*>(CompoundSignature), sizeof CompoundSignature}))
        probe.Kind = TInputKind::Compound;
    else if (StartsWith(head, "PK\x03\x04")) probe.Kind = TInputKind::Package;
    else if (IsBareBiffStream(stream)) probe.Kind = TInputKind::BareBiff;
    if (probe.Kind != TInputKind::Unknown) return probe;

    if (LooksLikeHtml(LooseText(head))) {
        probe.Kind = TInputKind::Html;
        return probe;
    }
    const std::u16string text = HeadText(head, probe.Encoding);
    const std::u16string_view first = FirstLine(text);
    const std::u16string_view candidates = IsCsvName(fileName) ? u",;\t" : u"\t,;";
    for (char16_t c : candidates)
        if (first.find(c) != std::u16string_view::npos) {
            probe.Kind = TInputKind::DelimitedText;
            probe.Delimiter = c;
            return probe;
        }
    return probe;
}

}  // namespace varnex
