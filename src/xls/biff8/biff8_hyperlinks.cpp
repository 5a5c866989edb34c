#include "xls/biff8/biff8_hyperlinks.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/errors.h"
#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

constexpr int kMaxRow = 0xFFFF;
constexpr int kMaxCol = 0xFF;

void CheckLength(std::u16string_view text, std::size_t limit)
{
    if (text.size() > limit)
        throw TAdapterError(adapter_error::StringTooLong, {std::u16string(text), ToU16(static_cast<long long>(limit))});
}

// A hyperlink string: its character count with the terminating null, the characters, the null.
void LinkString(TRecordData& d, std::u16string_view text)
{
    d.U32(static_cast<std::uint32_t>(text.size() + 1)).Chars(text, true).U16(0);
}

void UrlMoniker(TRecordData& d, std::u16string_view url)
{
    d.Bytes(kUrlMonikerClassId, 16);
    d.U32(static_cast<std::uint32_t>(2 * (url.size() + 1))).Chars(url, true).U16(0);
}

// The path of a "file:" address: the scheme and the slashes before a drive letter go.
std::u16string_view FilePath(std::u16string_view target)
{
    if (target.size() < 5 || !EqualsAsciiCaseless(target.substr(0, 5), u"file:")) return target;
    target.remove_prefix(5);
    if (target.starts_with(u"///")) {
        target.remove_prefix(2);
        if (target.size() >= 3 && target[2] == u':') target.remove_prefix(1);  // "/C:/dir" becomes "C:/dir"
    }
    return target;
}

bool IsAbsolutePath(std::u16string_view path)
{
    return path.starts_with(u"/") || path.starts_with(u"\\") || (path.size() >= 2 && path[1] == u':');
}

// The path in 8 bits (other characters as '?') and, when it holds others, in full after it.
void FileMoniker(TRecordData& d, std::u16string_view path)
{
    d.Bytes(kFileMonikerClassId, 16);
    d.U16(0).U32(static_cast<std::uint32_t>(path.size() + 1));
    bool ascii = true;
    for (const char16_t c : path) {
        ascii = ascii && c < 0x80;
        d.U8(c < 0x80 ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'});
    }
    d.U8(0).U16(kFileMonikerEndServer).U16(kFileMonikerVersion).Zeros(16).U32(0);
    if (ascii) {
        d.U32(0);
        return;
    }
    const auto bytes = static_cast<std::uint32_t>(2 * path.size());
    d.U32(bytes + 6).U32(bytes).U16(kFileMonikerKeyValue).Chars(path, true);
}

void WriteScreenTip(IDataStream& out, const TCellRange& r, std::u16string_view tooltip)
{
    TRecordData d;
    d.U16(rid::SCREENTIP);
    d.U16(static_cast<std::uint16_t>(r.FirstRow)).U16(static_cast<std::uint16_t>(r.LastRow));
    d.U16(static_cast<std::uint16_t>(r.FirstCol)).U16(static_cast<std::uint16_t>(r.LastCol));
    d.Chars(tooltip, true).U16(0);
    WriteRecord(out, rid::SCREENTIP, d);
}

}  // namespace

void WriteHyperlink(IDataStream& out, const THyperlink& link)
{
    CheckLength(link.Target, kMaxLinkTarget);
    CheckLength(link.Location, kMaxLinkText);
    CheckLength(link.Tooltip, kMaxLinkText);
    if (link.Range.FirstRow > kMaxRow || link.Range.FirstCol > kMaxCol) return;
    TCellRange r = link.Range;
    r.LastRow = std::min(r.LastRow, kMaxRow);
    r.LastCol = std::min(r.LastCol, kMaxCol);
    const bool described = !link.Description.empty() && link.Description.size() <= kMaxLinkText;
    const bool file = link.Kind == THyperlinkKind::LocalFile;
    const std::u16string_view path = file ? FilePath(link.Target) : std::u16string_view(link.Target);
    std::uint32_t flags = 0;
    if (!link.Target.empty()) flags |= hlink::HasMoniker;
    if (!link.Target.empty() && (!file || IsAbsolutePath(path))) flags |= hlink::IsAbsolute;
    if (described) flags |= hlink::SiteGaveDisplayName | hlink::HasDisplayName;
    if (!link.Location.empty()) flags |= hlink::HasLocation;

    TRecordData d;
    d.U16(static_cast<std::uint16_t>(r.FirstRow)).U16(static_cast<std::uint16_t>(r.LastRow));
    d.U16(static_cast<std::uint16_t>(r.FirstCol)).U16(static_cast<std::uint16_t>(r.LastCol));
    d.Bytes(kStdLinkClassId, 16).U32(2).U32(flags);
    if (described) LinkString(d, link.Description);
    if (!link.Target.empty()) {
        if (file) FileMoniker(d, path);
        else UrlMoniker(d, link.Target);
    }
    if (!link.Location.empty()) LinkString(d, link.Location);
    if (d.Size() > kMaxRecordData) throw TAdapterError(adapter_error::InternalError);
    WriteRecord(out, rid::HLINK, d);
    if (!link.Tooltip.empty()) WriteScreenTip(out, r, link.Tooltip);
}

}  // namespace varnex::biff8
