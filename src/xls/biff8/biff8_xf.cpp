#include "xls/biff8/biff8_xf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/errors.h"
#include "base/little_endian.h"
#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

constexpr int kLevelStyles = 14;

bool IsExtColor(const TExcelColor& c) { return c.ColorType == TColorType::RGB || c.ColorType == TColorType::Theme; }

bool SolidLike(TFlxPatternStyle p) { return p == TFlxPatternStyle::Solid || p == TFlxPatternStyle::Gradient; }

int BorderColor(const TSaveData& data, const TFlxOneBorder& border)
{
    if (border.Style == TFlxBorderStyle::None) return 0;
    int index = data.ColorIndex(border.Color) & 0x7F;
    return index == 0 ? 64 : index;
}

int FillColor(const TSaveData& data, const TExcelColor& color, bool foreground, TFlxPatternStyle pattern)
{
    if (color.IsAutomatic()) return (foreground == SolidLike(pattern)) ? 65 : 64;
    return data.ColorIndex(color) & 0x7F;
}

std::uint16_t AttributeBits(const TLinkedStyle& l)
{
    std::uint16_t bits = 0;
    if (!l.LinkedNumericFormat) bits |= 0x0400;
    if (!l.LinkedFont) bits |= 0x0800;
    if (!l.LinkedAlignment) bits |= 0x1000;
    if (!l.LinkedBorder) bits |= 0x2000;
    if (!l.LinkedFill) bits |= 0x4000;
    if (!l.LinkedProtection) bits |= 0x8000;
    return bits;
}

int ParentNumber(const TSaveData& data, const TXFRecord& xf)
{
    if (xf.IsStyle) return 0xFFF;
    if (xf.Parent >= 0 && xf.Parent < static_cast<int>(data.StyleMap.size())) return data.StyleMap[xf.Parent];
    return 0;
}

const TFlxFont& FontOf(const TSaveData& data, const TXFRecord& xf) { return data.G.Fonts.ByIndex(xf.FontIndex).Font; }

// Extension properties of one XF, as (type, data) pieces appended to the record data.
void AppendColorProp(TRecordData& d, std::uint16_t type, const TExcelColor& c)
{
    d.U16(type).U16(20);
    double tint = std::round(c.Tint * 32767.0);
    tint = std::clamp(tint, -32767.0, 32767.0);
    if (c.ColorType == TColorType::RGB) {
        d.U16(2).U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(tint)));
        d.U8(static_cast<std::uint8_t>(c.RGB >> 16))
            .U8(static_cast<std::uint8_t>(c.RGB >> 8))
            .U8(static_cast<std::uint8_t>(c.RGB))
            .U8(0xFF);
    } else if (c.ColorType == TColorType::Theme) {
        d.U16(3)
            .U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(tint)))
            .U32(static_cast<std::uint32_t>(c.Theme));
    } else if (c.ColorType == TColorType::Indexed) {
        d.U16(1)
            .U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(tint)))
            .U32(static_cast<std::uint32_t>(c.Index + 7));
    } else {
        d.U16(0).U16(0).U32(0);
    }
    d.Zeros(8);
}

int AppendExtProps(TRecordData& d, const TSaveData& data, const TXFRecord& xf)
{
    int count = 0;
    const TFlxFillPattern& fill = data.G.Fills[xf.FillIndex];
    const TFlxBorders& b = data.G.Borders[xf.BorderIndex];
    const TFlxFont& font = FontOf(data, xf);
    auto color = [&](std::uint16_t type, const TExcelColor& c) {
        if (!IsExtColor(c)) return;
        AppendColorProp(d, type, c);
        ++count;
    };
    color(4, fill.FgColor);
    color(5, fill.BgColor);
    color(7, b.Top.Color);
    color(8, b.Bottom.Color);
    color(9, b.Left.Color);
    color(10, b.Right.Color);
    color(11, b.Diagonal.Color);
    color(13, font.Color);
    if (font.Scheme != TFontScheme::None) {
        d.U16(14).U16(5).U8(font.Scheme == TFontScheme::Major ? 1 : 2);
        ++count;
    }
    if (xf.Indent > 15) {
        d.U16(15).U16(6).U16(std::min<std::uint16_t>(xf.Indent, 250));
        ++count;
    }
    return count;
}

void WriteXFExt(IDataStream& out, const TSaveData& data, const TXFRecord& xf, int biffNumber)
{
    TRecordData d;
    d.U16(rid::XFEXT).Zeros(12).U16(static_cast<std::uint16_t>(biffNumber)).U16(0);
    std::size_t countAt = d.Size();
    d.U16(0);
    int count = AppendExtProps(d, data, xf);
    d[countAt] = static_cast<std::uint8_t>(count);
    d[countAt + 1] = static_cast<std::uint8_t>(count >> 8);
    WriteRecord(out, rid::XFEXT, d);
}

const TXFRecord& RecordOf(const TSaveData& data, const TXFSlot& slot)
{
    return slot.Kind == TXFSlot::TKind::Cell ? data.G.CellXFs[slot.Index] : data.G.StyleXFs[slot.Index];
}

std::uint32_t CrcCacheEntry(std::uint32_t index)
{
    std::uint32_t value = index << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ 0xAFu : value << 1;
    return value;
}

}  // namespace

void BuildXFOrder(TSaveData& data)
{
    const TWorkbookGlobals& g = data.G;
    data.StyleMap.assign(static_cast<std::size_t>(g.StyleXFs.Count()), -1);
    data.XFOrder.clear();
    data.MadeUpLevelXFs = 0;
    auto claim = [&](int styleXF, int biffNumber) {
        if (styleXF < 0 || styleXF >= g.StyleXFs.Count() || data.StyleMap[styleXF] >= 0)
            throw TAdapterError(adapter_error::FileInvalid);
        data.StyleMap[styleXF] = biffNumber;
        data.XFOrder.push_back({TXFSlot::TKind::Style, styleXF});
    };
    if (g.StyleXFs.Count() > 0) claim(0, 0);
    for (int i = 1; i <= kLevelStyles; ++i) {
        int style = g.Styles.Find(LevelStyleName(i));
        if (style >= 0) claim(g.Styles[style].StyleXF, i);
        else {
            data.XFOrder.push_back({TXFSlot::TKind::MadeUpLevel, i});
            ++data.MadeUpLevelXFs;
        }
    }
    data.XFOrder.push_back({TXFSlot::TKind::Cell, 0});
    int next = 16;
    for (int i = 0; i < g.StyleXFs.Count(); ++i) {
        if (data.StyleMap[i] >= 0) continue;
        data.StyleMap[i] = next++;
        data.XFOrder.push_back({TXFSlot::TKind::Style, i});
    }
    for (int k = 1; k < g.CellXFs.Count(); ++k) data.XFOrder.push_back({TXFSlot::TKind::Cell, k});
}

bool NeedsXFExt(const TSaveData& data, const TXFRecord& xf)
{
    if (data.BiffVersion == 1) return false;
    const TFlxFillPattern& fill = data.G.Fills[xf.FillIndex];
    const TFlxBorders& b = data.G.Borders[xf.BorderIndex];
    const TFlxFont& font = FontOf(data, xf);
    return IsExtColor(fill.FgColor) || IsExtColor(fill.BgColor) || fill.Pattern == TFlxPatternStyle::Gradient ||
           IsExtColor(b.Left.Color) || IsExtColor(b.Right.Color) || IsExtColor(b.Top.Color) ||
           IsExtColor(b.Bottom.Color) || IsExtColor(b.Diagonal.Color) || IsExtColor(font.Color) ||
           font.Scheme != TFontScheme::None || xf.Indent > 15;
}

TXFBytes MadeUpLevelXFData()
{
    return {0x00, 0x00, 0x00, 0x00, 0xF5, 0xFF, 0x20, 0x00, 0x00, 0xF4,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x20};
}

TXFBytes XFData(const TSaveData& data, const TXFRecord& xf, bool needsExt)
{
    TXFBytes b{};
    PutUInt16Le(b.data(), static_cast<std::uint16_t>(xf.FontIndex));
    PutUInt16Le(b.data() + 2, static_cast<std::uint16_t>(xf.FormatId));
    std::uint32_t protection = (xf.Locked ? 0x0001 : 0) | (xf.Hidden ? 0x0002 : 0) | (xf.IsStyle ? 0x0004 : 0);
    PutUInt16Le(b.data() + 4,
                static_cast<std::uint16_t>(protection | (static_cast<std::uint32_t>(ParentNumber(data, xf)) << 4)));
    b[6] = static_cast<std::uint8_t>((static_cast<int>(xf.HAlignment) & 7) | (xf.WrapText ? 0x08 : 0) |
                                     ((static_cast<int>(xf.VAlignment) & 7) << 4));
    b[7] = xf.Rotation;
    std::uint32_t word8 = std::min<std::uint32_t>(xf.Indent, 15) | (xf.ShrinkToFit ? 0x10 : 0) |
                          ((static_cast<std::uint32_t>(xf.ReadingOrder) & 3) << 6) | AttributeBits(xf.LinkedStyle);
    PutUInt16Le(b.data() + 8, static_cast<std::uint16_t>(word8));

    const TFlxBorders& br = data.G.Borders[xf.BorderIndex];
    std::uint32_t lines =
        static_cast<std::uint32_t>(br.Left.Style) | (static_cast<std::uint32_t>(br.Right.Style) << 4) |
        (static_cast<std::uint32_t>(br.Top.Style) << 8) | (static_cast<std::uint32_t>(br.Bottom.Style) << 12) |
        (static_cast<std::uint32_t>(BorderColor(data, br.Left)) << 16) |
        (static_cast<std::uint32_t>(BorderColor(data, br.Right)) << 23) |
        ((static_cast<std::uint32_t>(br.DiagonalStyle) & 3) << 30);
    PutUInt32Le(b.data() + 10, lines);

    const TFlxFillPattern& fill = data.G.Fills[xf.FillIndex];
    TFlxPatternStyle pattern = fill.Pattern == TFlxPatternStyle::Gradient ? TFlxPatternStyle::Solid : fill.Pattern;
    std::uint32_t more = static_cast<std::uint32_t>(BorderColor(data, br.Top)) |
                         (static_cast<std::uint32_t>(BorderColor(data, br.Bottom)) << 7) |
                         (static_cast<std::uint32_t>(BorderColor(data, br.Diagonal)) << 14) |
                         ((static_cast<std::uint32_t>(br.Diagonal.Style) & 0xF) << 21) | (needsExt ? (1u << 25) : 0) |
                         ((static_cast<std::uint32_t>(static_cast<int>(pattern) - 1) & 0x3F) << 26);
    PutUInt32Le(b.data() + 14, more);
    std::uint32_t colors = static_cast<std::uint32_t>(FillColor(data, fill.FgColor, true, fill.Pattern)) |
                           (static_cast<std::uint32_t>(FillColor(data, fill.BgColor, false, fill.Pattern)) << 7);
    PutUInt16Le(b.data() + 18, static_cast<std::uint16_t>(colors));
    return b;
}

std::uint32_t XFChecksum(std::span<const TXFBytes> records)
{
    static const std::vector<std::uint32_t> cache = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t i = 0; i < 256; ++i) t[i] = CrcCacheEntry(i);
        return t;
    }();
    std::uint32_t crc = 0;
    for (const TXFBytes& r : records)
        for (std::uint8_t byte : r) crc = (crc << 8) ^ cache[((crc >> 24) ^ byte) & 0xFF];
    return crc;
}

void WriteXFRecords(IDataStream& out, const TSaveData& data)
{
    std::vector<TXFBytes> written;
    written.reserve(data.XFOrder.size());
    bool anyExt = false;
    for (const TXFSlot& slot : data.XFOrder) {
        if (slot.Kind == TXFSlot::TKind::MadeUpLevel) written.push_back(MadeUpLevelXFData());
        else {
            const TXFRecord& xf = RecordOf(data, slot);
            bool ext = NeedsXFExt(data, xf);
            anyExt = anyExt || ext;
            written.push_back(XFData(data, xf, ext));
        }
        out.WriteRecordHeader(rid::XF, 20);
        out.WriteBytes(written.back().data(), 20);
    }
    if (!anyExt) return;

    TRecordData crc;
    crc.U16(rid::XFCRC).Zeros(12).U16(static_cast<std::uint16_t>(written.size())).U32(XFChecksum(written));
    WriteRecord(out, rid::XFCRC, crc);
    for (int i = 0; i < data.G.StyleXFs.Count(); ++i)
        if (NeedsXFExt(data, data.G.StyleXFs[i])) WriteXFExt(out, data, data.G.StyleXFs[i], data.StyleMap[i]);
    for (int k = 0; k < data.G.CellXFs.Count(); ++k)
        if (NeedsXFExt(data, data.G.CellXFs[k])) WriteXFExt(out, data, data.G.CellXFs[k], data.CellXF(k));
}

}  // namespace varnex::biff8
