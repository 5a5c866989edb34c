#include "xls/read/biff8_globals_reader.h"

#include "base/errors.h"
#include "base/little_endian.h"
#include "workbook/style_list.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/read/biff8_kept_records.h"
#include "xls/read/biff8_sst_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace varnex::biff8 {

namespace {

constexpr int kLevelStyles = 14;
constexpr int kFirstCustomFormat = 164;

// One XF as read, resolved into the model at the end of the globals.
struct TReadXF {
    TXFRecord Record;
    TFlxBorders Borders;
    TFlxFillPattern Fill;
    int FontNumber = 0;    // BIFF numbering, resolved once every FONT is read
    int ParentNumber = 0;  // BIFF XF number of the parent style
    // Font colour and scheme that an XFEXT gives the XF on top of its font.
    std::optional<TExcelColor> FontColor;
    std::optional<TFontScheme> FontScheme;
};

std::uint32_t CrcEntry(std::uint32_t index)
{
    std::uint32_t value = index << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ 0xAFu : value << 1;
    return value;
}

const std::array<std::uint32_t, 256>& CrcTable()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) t[i] = CrcEntry(i);
        return t;
    }();
    return table;
}

TExcelColor IndexedColor(int biffNumber, const TExcelColor& fallback)
{
    TExcelColor c = TExcelColor::FromIndex(biffNumber - 7);
    return c.IsEmpty() ? fallback : c;
}

TFlxOneBorder Border(int style, int color)
{
    TFlxOneBorder b;
    if (style < 1 || style > 13) return b;
    b.Style = static_cast<TFlxBorderStyle>(style);
    b.Color = IndexedColor(color, b.Color);
    return b;
}

TReadXF DecodeXF(std::span<const std::uint8_t> data)
{
    std::array<std::uint8_t, 20> b{};
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), b.size()), b.begin());
    TReadXF x;
    TXFRecord& r = x.Record;
    x.FontNumber = GetUInt16Le(&b[0]);
    r.FormatId = GetUInt16Le(&b[2]);
    const std::uint16_t prot = GetUInt16Le(&b[4]);
    r.Locked = (prot & 0x0001) != 0;
    r.Hidden = (prot & 0x0002) != 0;
    r.IsStyle = (prot & 0x0004) != 0;
    r.Parent = kStyleParent;
    x.ParentNumber = prot >> 4;
    r.HAlignment = static_cast<THFlxAlignment>(b[6] & 0x07);
    r.WrapText = (b[6] & 0x08) != 0;
    const int v = (b[6] >> 4) & 0x07;
    r.VAlignment = v <= 4 ? static_cast<TVFlxAlignment>(v) : TVFlxAlignment::Bottom;
    r.Rotation = (b[7] <= 180 || b[7] == 255) ? b[7] : 0;
    const std::uint16_t w8 = GetUInt16Le(&b[8]);
    r.Indent = static_cast<std::uint8_t>(w8 & 0x0F);
    r.ShrinkToFit = (w8 & 0x10) != 0;
    const int order = (w8 >> 6) & 3;
    r.ReadingOrder = order <= 2 ? static_cast<TFlxReadingOrder>(order) : TFlxReadingOrder::Context;
    r.LinkedStyle.LinkedNumericFormat = !(w8 & 0x0400);
    r.LinkedStyle.LinkedFont = !(w8 & 0x0800);
    r.LinkedStyle.LinkedAlignment = !(w8 & 0x1000);
    r.LinkedStyle.LinkedBorder = !(w8 & 0x2000);
    r.LinkedStyle.LinkedFill = !(w8 & 0x4000);
    r.LinkedStyle.LinkedProtection = !(w8 & 0x8000);

    const std::uint32_t lines = GetUInt32Le(&b[10]);
    const std::uint32_t more = GetUInt32Le(&b[14]);
    TFlxBorders& br = x.Borders;
    br.Left = Border(lines & 0xF, (lines >> 16) & 0x7F);
    br.Right = Border((lines >> 4) & 0xF, (lines >> 23) & 0x7F);
    br.Top = Border((lines >> 8) & 0xF, more & 0x7F);
    br.Bottom = Border((lines >> 12) & 0xF, (more >> 7) & 0x7F);
    br.DiagonalStyle = static_cast<TFlxDiagonalBorder>((lines >> 30) & 3);
    br.Diagonal = Border((more >> 21) & 0xF, (more >> 14) & 0x7F);

    const int pattern = static_cast<int>((more >> 26) & 0x3F) + 1;
    x.Fill.Pattern = pattern <= 19 ? static_cast<TFlxPatternStyle>(pattern) : TFlxPatternStyle::None;
    const std::uint16_t colors = GetUInt16Le(&b[18]);
    x.Fill.FgColor = IndexedColor(colors & 0x7F, x.Fill.FgColor);
    x.Fill.BgColor = IndexedColor((colors >> 7) & 0x7F, x.Fill.BgColor);
    return x;
}

TFontRecord DecodeFont(const TBiff8RecordCursor& cursor)
{
    TBiffRecordReader r(cursor);
    TFontRecord record;
    TFlxFont& f = record.Font;
    f.Size20 = r.U16();
    const std::uint16_t o = r.U16();
    f.Color = IndexedColor(r.U16(), TExcelColor::Automatic(TAutomaticColor::DefaultForeground));
    const std::uint16_t weight = r.U16();
    const std::uint16_t escapement = r.U16();
    const std::uint8_t underline = r.U8();
    f.Family = r.U8();
    f.CharSet = r.U8();
    record.Reserved = r.U8();
    f.Name = r.String8();
    record.OptionBit0 = (o & 0x01) != 0;
    std::uint16_t style = 0;
    if (weight >= 700) style |= TFlxFontStyles::Bold;
    if (o & 0x02) style |= TFlxFontStyles::Italic;
    if (o & 0x08) style |= TFlxFontStyles::StrikeOut;
    if (o & 0x10) style |= TFlxFontStyles::Outline;
    if (o & 0x20) style |= TFlxFontStyles::Shadow;
    if (o & 0x40) style |= TFlxFontStyles::Condense;
    if (o & 0x80) style |= TFlxFontStyles::Extend;
    if (escapement == 1) style |= TFlxFontStyles::Superscript;
    if (escapement == 2) style |= TFlxFontStyles::Subscript;
    f.Style = style;
    switch (underline) {
    case 1: f.Underline = TFlxUnderline::Single; break;
    case 2: f.Underline = TFlxUnderline::Double; break;
    case 0x21: f.Underline = TFlxUnderline::SingleAccounting; break;
    case 0x22: f.Underline = TFlxUnderline::DoubleAccounting; break;
    default: break;
    }
    return record;
}

std::u16string BuiltinStyleName(int builtin, int level)
{
    static const char16_t* const names[] = {
        u"Normal",  nullptr,      nullptr,         u"Comma",     u"Currency",
        u"Percent", u"Comma [0]", u"Currency [0]", u"Hyperlink", u"Followed Hyperlink"};
    if (builtin == 1 || builtin == 2) return (builtin == 1 ? u"RowLevel_" : u"ColLevel_") + ToU16(level + 1);
    if (builtin >= 0 && builtin <= 9) return names[builtin];
    return u"Style " + ToU16(builtin);
}

TExcelColor ExtColor(TBiffRecordReader& r, const TExcelColor& keep)
{
    const std::uint16_t type = r.U16();
    const double tint = static_cast<std::int16_t>(r.U16()) / 32767.0;
    const std::uint32_t value = r.U32();
    switch (type) {
    case 1: return IndexedColor(static_cast<int>(value), keep);
    case 2: return TExcelColor::FromRGB(((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF), tint);
    case 3: return value < kThemeColorCount ? TExcelColor::FromTheme(static_cast<int>(value), tint) : keep;
    default: return keep;
    }
}

class TGlobalsReader {
public:
    TGlobalsReader(TBiff8RecordCursor& cursor, TBiff8ReadContext& ctx) : C(cursor), Ctx(ctx), G(ctx.Wb.Globals) {}

    void Read(const std::function<void(TBiff8RecordCursor&)>& filePass)
    {
        for (;;) {
            C.Next();
            const std::uint16_t recordId = C.Id();
            if (recordId == rid::EOF_) break;
            if (recordId == rid::CONTINUE) throw TAdapterError(adapter_error::FileInvalid);
            if (ReadCalcRecord(C, G.CalcOptions)) continue;
            switch (recordId) {
            case rid::XF: ReadXF(); break;
            case rid::FONT: G.Fonts.Append(DecodeFont(C)); break;
            case rid::FORMAT: ReadFormat(); break;
            case rid::STYLE: ReadStyle(); break;
            case rid::PALETTE: ReadPalette(); break;
            case rid::BOUNDSHEET: ReadBoundSheet(); break;
            case rid::SST: ReadSstRecord(C, Ctx); break;
            case rid::XFCRC: ReadXFCrc(); break;
            case rid::XFEXT: FXFExt.emplace_back(C.Data().begin(), C.Data().end()); break;
            case rid::WINDOW1: ReadWindow1(); break;
            case rid::DATEMODE: G.Dates1904 = C.Data().size() >= 2 && GetUInt16Le(C.Data().data()) != 0; break;
            case rid::COUNTRY: ReadCountry(); break;
            case rid::FILEPASS: filePass(C); break;
            case rid::SUPBOOK: Ctx.Names.ReadSupBook(C); break;
            case rid::EXTERNNAME: Ctx.Names.ReadExternName(C); break;
            case rid::EXTERNSHEET: Ctx.Names.ReadExternSheet(C); break;
            case rid::NAME: Ctx.Names.ReadName(C); break;
            case rid::INTERFACEHDR: FInInterface = true; break;
            case rid::INTERFACEEND: FInInterface = false; break;
            default:
                if (!FInInterface && KeepGlobalsRecord(recordId)) C.AppendFramed(G.KeptRecords);
                break;
            }
        }
        Finish();
    }

    bool Window1Read() const { return FWindow1; }

private:
    TBiff8RecordCursor& C;
    TBiff8ReadContext& Ctx;
    TWorkbookGlobals& G;
    std::vector<TReadXF> FXFs;
    std::uint32_t FCrc = 0;
    bool FHasCrcRecord = false;
    std::uint32_t FCrcCount = 0, FCrcValue = 0;
    std::vector<std::vector<std::uint8_t>> FXFExt;
    bool FWindow1 = false;
    bool FInInterface = false;  // between INTERFACEHDR and INTERFACEEND
    int FStyleXFs = 0, FCellXFs = 0;

    void ReadXF()
    {
        const auto data = C.Data();
        if (data.size() < 20) throw TAdapterError(adapter_error::RecordReadError);
        for (std::uint8_t byte : data) FCrc = (FCrc << 8) ^ CrcTable()[((FCrc >> 24) ^ byte) & 0xFF];
        TReadXF x = DecodeXF(data);
        Ctx.XFMap.Add(x.Record.IsStyle, x.Record.IsStyle ? FStyleXFs++ : FCellXFs++);
        FXFs.push_back(std::move(x));
    }

    void ReadFormat()
    {
        TBiffRecordReader r(C);
        const int number = r.U16();
        bool shortened = false;
        std::u16string text = r.ShortString16(shortened);
        if (shortened) ++Ctx.Wb.Notes.LenientValues;
        // An empty text leaves a built-in format as it is.
        if (text.empty() && number < kFirstCustomFormat) return;
        G.NumberFormats.Set(number, std::move(text));
    }

    void ReadStyle()
    {
        TBiffRecordReader r(C);
        const std::uint16_t word = r.U16();
        TStyleRecord s;
        s.StyleXF = Ctx.XFMap.StyleFormat(word & 0x0FFF);
        if (word & 0x8000) {
            s.BuiltinId = r.U8();
            s.Level = r.Remaining() > 0 ? r.U8() : 0xFF;
            s.Name = BuiltinStyleName(s.BuiltinId, s.Level);
            if (s.BuiltinId > 9) s.BuiltinId = -1;
            if (s.BuiltinId != 1 && s.BuiltinId != 2) s.Level = 0xFF;
        } else {
            s.Name = r.String16();
        }
        // A user style without a name cannot be told from another one.
        if (s.Name.empty()) {
            ++Ctx.Wb.Notes.DroppedRecords;
            return;
        }
        if (G.Styles.Find(s.Name) < 0) G.Styles.Add(s);
    }

    void ReadPalette()
    {
        TBiffRecordReader r(C);
        const int count = std::min<int>(r.U16(), kPaletteSize);
        for (int entry = 1; entry <= count && r.Remaining() >= 4; ++entry) {
            auto rgb = r.Bytes(4);
            G.Palette.SetColor(entry, (static_cast<std::uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2]);
        }
    }

    void ReadBoundSheet()
    {
        TBiffRecordReader r(C);
        r.Skip(4);
        const int visible = r.U8() & 0x03;
        r.U8();
        TBoundSheetRecord entry;
        entry.Visible = visible <= 2 ? static_cast<TXlsSheetVisible>(visible) : TXlsSheetVisible::Visible;
        entry.Name = r.String8();
        G.Sheets.push_back(std::move(entry));
    }

    void ReadXFCrc()
    {
        TBiffRecordReader r(C);
        r.Skip(14);
        FCrcCount = r.U16();
        FCrcValue = r.U32();
        FHasCrcRecord = true;
    }

    void ReadWindow1()
    {
        if (FWindow1 || C.Data().size() < 14) return;
        FWindow1 = true;
        G.ActiveTab = GetUInt16Le(C.Data().data() + 10);
        G.FirstVisibleTab = GetUInt16Le(C.Data().data() + 12);
    }

    void ReadCountry()
    {
        if (C.Data().size() < 4) return;
        G.Country = GetUInt16Le(C.Data().data());
        G.WindowsCountry = GetUInt16Le(C.Data().data() + 2);
    }

    void ApplyXFExt(std::span<const std::uint8_t> data)
    {
        TBiffRecordReader r(data);
        r.Skip(14);
        const int xf = r.U16();
        r.Skip(2);
        const int count = r.U16();
        if (xf >= static_cast<int>(FXFs.size())) return;
        TReadXF& x = FXFs[static_cast<std::size_t>(xf)];
        for (int i = 0; i < count && r.Remaining() >= 4; ++i) {
            const std::uint16_t type = r.U16();
            const std::uint16_t size = r.U16();
            if (size < 4 || size - 4u > r.Remaining()) break;
            TBiffRecordReader p(r.Bytes(size - 4u));
            switch (type) {
            case 4: x.Fill.FgColor = ExtColor(p, x.Fill.FgColor); break;
            case 5: x.Fill.BgColor = ExtColor(p, x.Fill.BgColor); break;
            case 7: x.Borders.Top.Color = ExtColor(p, x.Borders.Top.Color); break;
            case 8: x.Borders.Bottom.Color = ExtColor(p, x.Borders.Bottom.Color); break;
            case 9: x.Borders.Left.Color = ExtColor(p, x.Borders.Left.Color); break;
            case 10: x.Borders.Right.Color = ExtColor(p, x.Borders.Right.Color); break;
            case 11: x.Borders.Diagonal.Color = ExtColor(p, x.Borders.Diagonal.Color); break;
            case 13: x.FontColor = ExtColor(p, TExcelColor::Automatic(TAutomaticColor::DefaultForeground)); break;
            case 14: {
                const std::uint8_t scheme = p.U8();
                x.FontScheme = scheme == 1 ? TFontScheme::Major : scheme == 2 ? TFontScheme::Minor : TFontScheme::None;
                break;
            }
            case 15: x.Record.Indent = static_cast<std::uint8_t>(std::min<int>(p.U16(), 250)); break;
            default: break;
            }
        }
    }

    // The XF gets a font of its own that differs from its FONT record by the extension's colour and scheme.
    void ApplyFontExt(TReadXF& x)
    {
        TFlxFont font = G.Fonts.ByIndex(x.Record.FontIndex).Font;
        if (x.FontColor) font.Color = *x.FontColor;
        if (x.FontScheme) font.Scheme = *x.FontScheme;
        x.Record.FontIndex = G.Fonts.AddFont(font);
    }

    void Finish()
    {
        if (FHasCrcRecord && FCrcCount == FXFs.size() && FCrcValue == FCrc)
            for (const auto& ext : FXFExt) ApplyXFExt(ext);
        if (G.Fonts.Count() == 0) G.Fonts.Append(TFontRecord{});
        if (!FWindow1) {
            G.ActiveTab = 0;
            G.FirstVisibleTab = 0;
        }
        for (TReadXF& x : FXFs) {
            x.Record.FontIndex = Ctx.FontIndex(x.FontNumber);
            if (x.FontColor || x.FontScheme) ApplyFontExt(x);
            if (!x.Record.IsStyle) x.Record.Parent = Ctx.XFMap.StyleFormat(x.ParentNumber);
            x.Record.BorderIndex = G.Borders.FindOrAdd(x.Borders);
            x.Record.FillIndex = G.Fills.FindOrAdd(x.Fill);
            (x.Record.IsStyle ? G.StyleXFs : G.CellXFs).Append(x.Record);
        }
        if (G.Borders.Count() == 0) G.Borders.FindOrAdd(TFlxBorders{});
        if (G.Fills.Count() == 0) G.Fills.FindOrAdd(TFlxFillPattern{});
        if (G.StyleXFs.Count() == 0) {
            TXFRecord style;
            style.IsStyle = true;
            style.Parent = kStyleParent;
            G.StyleXFs.Append(style);
        }
        if (G.CellXFs.Count() == 0) G.CellXFs.Append(TXFRecord{});
        if (G.Styles.Find(u"Normal") < 0) G.Styles.Add(TStyleRecord{u"Normal", 0, 0, 0xFF, false});
        AddLevelStyles();
        FXFExt.clear();
        Ctx.Names.Finish(G);
    }

    // Each level style needs a style XF of its own for the writer; one it cannot have is left out.
    void AddLevelStyles()
    {
        std::vector<bool> taken(static_cast<std::size_t>(G.StyleXFs.Count()), false);
        taken[0] = true;
        for (int i = 1; i <= kLevelStyles; ++i) {
            const int s = G.Styles.Find(LevelStyleName(i));
            if (s >= 0 && G.Styles[s].StyleXF > 0 && G.Styles[s].StyleXF < G.StyleXFs.Count())
                taken[static_cast<std::size_t>(G.Styles[s].StyleXF)] = true;
        }
        for (int i = 1; i <= kLevelStyles; ++i) {
            if (G.Styles.Find(LevelStyleName(i)) >= 0) continue;
            if (i >= G.StyleXFs.Count() || taken[static_cast<std::size_t>(i)]) continue;
            const int k = (i - 1) / 2 + 1;
            G.Styles.Add(TStyleRecord{LevelStyleName(i), i,
                                      i % 2 == 1 ? TBuiltInStyle::RowLevel : TBuiltInStyle::ColLevel, k - 1, true});
            taken[static_cast<std::size_t>(i)] = true;
        }
    }
};

}  // namespace

bool ReadCalcRecord(const TBiff8RecordCursor& cursor, TCalcOptions& calc)
{
    const auto d = cursor.Data();
    const std::uint16_t recordId = cursor.Id();
    if (recordId == rid::DELTA) {
        if (d.size() >= 8) calc.Delta = GetDoubleLe(d.data());
        return true;
    }
    if (recordId != rid::CALCMODE && recordId != rid::CALCCOUNT && recordId != rid::REFMODE &&
        recordId != rid::ITERATION && recordId != rid::SAVERECALC && recordId != rid::PRECISION)
        return false;
    if (d.size() < 2) return true;
    const std::uint16_t v = GetUInt16Le(d.data());
    switch (recordId) {
    case rid::CALCMODE: calc.Mode = v == 0xFFFF ? 2 : (v == 0 ? 0 : 1); break;
    case rid::CALCCOUNT: calc.Count = v; break;
    case rid::REFMODE: calc.A1References = v != 0; break;
    case rid::ITERATION: calc.Iteration = v != 0; break;
    case rid::PRECISION: calc.FullPrecision = v != 0; break;
    default: calc.SaveRecalc = v != 0; break;
    }
    return true;
}

void ReadGlobals(TBiff8RecordCursor& cursor, TBiff8ReadContext& ctx,
                 const std::function<void(TBiff8RecordCursor&)>& filePass)
{
    TGlobalsReader(cursor, ctx).Read(filePass);
}

}  // namespace varnex::biff8
