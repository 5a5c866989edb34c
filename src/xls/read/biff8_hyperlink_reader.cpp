#include "xls/read/biff8_hyperlink_reader.h"

#include <algorithm>

#include "base/errors.h"
#include "base/little_endian.h"
#include "xls/biff8/biff8_hyperlinks.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/read/biff8_record_cursor.h"

namespace varnex::biff8 {

namespace {

// Longest 8-bit path a file moniker may hold, its null included.
constexpr std::uint32_t kMaxAnsiPath = 32767;

// Raised inside this file for data that holds no link the model keeps; never leaves it.
struct TNotALink {};

bool ClassIs(TBiffRecordReader& r, const std::uint8_t (&id)[16])
{
    const auto bytes = r.Bytes(16);
    return std::equal(bytes.begin(), bytes.end(), id);
}

// count 16-bit characters, up to the first null.
std::u16string Chars16(TBiffRecordReader& r, std::size_t count)
{
    if (count > r.Remaining() / 2) throw TNotALink{};
    const auto bytes = r.Bytes(2 * count);
    std::u16string text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t c = GetUInt16Le(bytes.data() + 2 * i);
        if (c == 0) break;
        text += c;
    }
    return text;
}

// A hyperlink string: its character count with the terminating null, then the characters.
std::u16string LinkString(TBiffRecordReader& r) { return Chars16(r, r.U32()); }

std::u16string UrlMoniker(TBiffRecordReader& r)
{
    const std::uint32_t length = r.U32();
    if (length > r.Remaining()) throw TNotALink{};
    // After the address's null, newer writers add a class id, a version and flags.
    return Chars16(r, length / 2);
}

std::u16string FileMoniker(TBiffRecordReader& r)
{
    const std::uint16_t parents = r.U16();
    const std::uint32_t ansiLength = r.U32();
    if (ansiLength > kMaxAnsiPath || ansiLength > r.Remaining()) throw TNotALink{};
    std::u16string path;
    for (const std::uint8_t b : r.Bytes(ansiLength)) {
        if (b == 0) break;
        path += static_cast<char16_t>(b);
    }
    r.Skip(2 + 2 + 16 + 4);  // end server, version, reserved
    if (r.U32() > 0) {
        const std::uint32_t bytes = r.U32();
        r.Skip(2);  // key value
        path = Chars16(r, bytes / 2);
    }
    std::u16string up;
    for (std::uint16_t i = 0; i < parents && i < kMaxAnsiPath; ++i) up += u"..\\";
    return up + path;
}

THyperlink Link(TBiffRecordReader& r)
{
    THyperlink link;
    link.Range.FirstRow = r.U16();
    link.Range.LastRow = r.U16();
    link.Range.FirstCol = r.U16();
    link.Range.LastCol = r.U16();
    if (link.Range.LastRow < link.Range.FirstRow || link.Range.LastCol < link.Range.FirstCol) throw TNotALink{};
    if (!ClassIs(r, kStdLinkClassId) || r.U32() != 2) throw TNotALink{};
    const std::uint32_t flags = r.U32();
    if (flags & hlink::HasFrameName) throw TNotALink{};
    if (flags & hlink::HasDisplayName) link.Description = LinkString(r);
    if (flags & hlink::HasMoniker) {
        if (flags & hlink::MonikerSavedAsString) {
            link.Target = LinkString(r);
            link.Kind = HyperlinkKindOf(link.Target);
        } else if (ClassIs(r, kUrlMonikerClassId)) {
            link.Target = UrlMoniker(r);
            link.Kind = HyperlinkKindOf(link.Target);
        } else {
            r.Seek(r.Position() - 16);
            if (!ClassIs(r, kFileMonikerClassId)) throw TNotALink{};
            link.Target = FileMoniker(r);
            link.Kind = THyperlinkKind::LocalFile;
        }
    }
    if (flags & hlink::HasLocation) link.Location = LinkString(r);
    if (link.Target.empty() && link.Location.empty()) throw TNotALink{};
    return link;
}

}  // namespace

std::optional<THyperlink> ReadHyperlinkRecord(std::span<const std::uint8_t> data)
{
    try {
        TBiffRecordReader r(data);
        return Link(r);
    } catch (const TNotALink&) {
        return std::nullopt;
    } catch (const TAdapterError&) {  // data shorter than its fields
        return std::nullopt;
    }
}

std::optional<std::u16string> ReadScreenTipRecord(std::span<const std::uint8_t> data)
{
    if (data.size() < 10 || GetUInt16Le(data.data()) != rid::SCREENTIP) return std::nullopt;
    TBiffRecordReader r(data.subspan(10));
    return Chars16(r, r.Remaining() / 2);
}

}  // namespace varnex::biff8
