#include "xls/legacy/legacy_biff_reader.h"

#include "base/errors.h"
#include "io/stream.h"
#include "xls/codepage/code_page.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/read/biff8_read_context.h"
#include "xls/read/xls_workbook_reader.h"

#include <algorithm>
#include <cstring>

namespace varnex::legacy {

namespace {

using biff8::TBiffRecordReader;

namespace rec {
// Records whose BIFF5 layout is the BIFF8 one: copied as they are.
constexpr std::uint16_t CalcCount = 0x000C, CalcMode = 0x000D, Precision = 0x000E, RefMode = 0x000F, Delta = 0x0010,
                        Iteration = 0x0011, DateMode = 0x0022, Window1 = 0x003D, DefColWidth = 0x0055,
                        SaveRecalc = 0x005F, ColInfo = 0x007D, Palette = 0x0092, MulRk = 0x00BD, MulBlank = 0x00BE,
                        Blank = 0x0201, Number = 0x0203, BoolErr = 0x0205, Row = 0x0208, DefaultRowHeight = 0x0225,
                        Window2 = 0x023E, Rk = 0x027E;
// Records rewritten.
constexpr std::uint16_t Eof = 0x000A, FilePass = 0x002F, Font = 0x0031, CodePage = 0x0042, BoundSheet = 0x0085,
                        RString = 0x00D6, Xf = 0x00E0, Label = 0x0204, String = 0x0207, Style = 0x0293, Format = 0x041E,
                        Bof = 0x0809, Formula = 0x0006;
// BIFF2 to BIFF4 forms.
constexpr std::uint16_t Blank2 = 0x0001, Integer2 = 0x0002, Number2 = 0x0003, Label2 = 0x0004, BoolErr2 = 0x0005,
                        String2 = 0x0007, Row2 = 0x0008, Bof2 = 0x0009, Format2 = 0x001E, Xf2 = 0x0043, Ixfe2 = 0x0044,
                        Bof3 = 0x0209, Font3 = 0x0231, Xf3 = 0x0243, Formula3 = 0x0206, Bof4 = 0x0409,
                        Formula4 = 0x0406, Xf4 = 0x0443;
}  // namespace rec

constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;
constexpr std::size_t kMaxBiff8Data = 8224;
constexpr int kFirstCustomFormat = 164;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Characters of a BIFF8 string: 8-bit when every one fits, else 16-bit; cut to room bytes at most.
void PutChars(std::vector<std::uint8_t>& out, std::u16string_view text, bool longCount, std::size_t room)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    const std::size_t header = longCount ? 3 : 2;
    const std::size_t limit = room > header ? (room - header) / (wide ? 2 : 1) : 0;
    std::size_t count = std::min({text.size(), limit, longCount ? std::size_t{32767} : std::size_t{255}});
    if (wide && count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00) --count;
    if (longCount) Put16(out, static_cast<std::uint32_t>(count));
    else out.push_back(static_cast<std::uint8_t>(count));
    out.push_back(wide ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (wide) Put16(out, text[i]);
        else out.push_back(static_cast<std::uint8_t>(text[i]));
    }
}

class TTranslator {
public:
    TTranslator(biff8::IBiffByteSource& source, const TLegacyReadOptions& options) : FCursor(source), FOptions(options)
    {
        if (!options.EncodingName.empty()) {
            FDecoder = std::make_unique<TCodePageDecoder>(std::string_view(options.EncodingName));
            FExplicitEncoding = true;
        } else {
            FDecoder = std::make_unique<TCodePageDecoder>(kDefaultCodePage);
        }
    }

    std::vector<std::uint8_t> Biff5()
    {
        int depth = 0;  // nesting inside a substream kept nowhere
        while (!FCursor.AtEnd()) {
            FCursor.Next();
            const std::uint16_t id = FCursor.Id();
            // Zeros pad the end of some streams; a record 0 with data is an older DIMENSIONS, not an end.
            if (id == 0 && FCursor.Data().empty()) break;
            TBiffRecordReader in(FCursor);
            if (depth > 0) {
                if (id == rec::Bof) ++depth;
                if (id == rec::Eof && --depth == 0) Emit(FOut, rec::Eof, {});
                continue;
            }
            if (id == rec::Bof) {
                in.U16();
                const std::uint16_t type = in.U16();
                FSubstream = type;
                EmitBof(FOut, type);
                if (type != kGlobals && type != kWorksheet) depth = 1;
                continue;
            }
            if (id == rec::FilePass) {
                SetUpDecryption();
                continue;
            }
            if (id == rec::Eof) {
                Emit(FOut, rec::Eof, {});
                FSubstream = 0;
                continue;
            }
            if (FSubstream == kGlobals) Globals(FOut, id, in, false);
            else Sheet(FOut, id, in, false);
        }
        return std::move(FOut);
    }

    std::vector<std::uint8_t> Bare()
    {
        FCursor.Next();
        TBiffRecordReader bof(FCursor);
        const std::uint16_t bofId = FCursor.Id();
        if (bofId != rec::Bof2 && bofId != rec::Bof3 && bofId != rec::Bof4)
            throw TAdapterError(adapter_error::FileInvalid);
        FBiffLevel = bofId == rec::Bof2 ? 2 : bofId == rec::Bof3 ? 3 : 4;
        std::vector<std::uint8_t> globals;
        std::vector<std::uint8_t> sheet;
        while (!FCursor.AtEnd()) {
            FCursor.Next();
            const std::uint16_t id = FCursor.Id();
            if ((id == 0 && FCursor.Data().empty()) || id == rec::Eof) break;
            if (id == rec::Bof2 || id == rec::Bof3 || id == rec::Bof4 || id == rec::Bof)
                throw TAdapterError(adapter_error::FileInvalid);
            TBiffRecordReader in(FCursor);
            if (id == rec::FilePass) {
                SetUpDecryption();
                continue;
            }
            if (!Globals(globals, id, in, true)) Sheet(sheet, id, in, true);
        }
        std::vector<std::uint8_t> out;
        EmitBof(out, kGlobals);
        out.insert(out.end(), globals.begin(), globals.end());
        std::vector<std::uint8_t> boundSheet;
        Put32(boundSheet, 0);
        boundSheet.push_back(0);
        boundSheet.push_back(0);
        PutChars(boundSheet, FOptions.SheetName, false, kMaxBiff8Data - 6);
        Emit(out, rec::BoundSheet, boundSheet);
        Emit(out, rec::Eof, {});
        EmitBof(out, kWorksheet);
        out.insert(out.end(), sheet.begin(), sheet.end());
        Emit(out, rec::Eof, {});
        return out;
    }

private:
    static void Emit(std::vector<std::uint8_t>& out, std::uint16_t id, std::span<const std::uint8_t> data)
    {
        Put16(out, id);
        Put16(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }

    static void EmitBof(std::vector<std::uint8_t>& out, std::uint16_t type)
    {
        std::vector<std::uint8_t> d;
        Put16(d, 0x0600);
        Put16(d, type);
        Put16(d, 0);
        Put16(d, 0);
        Put32(d, 0);
        Put32(d, 0x0600);
        Emit(out, rec::Bof, d);
    }

    void SetUpDecryption()
    {
        // The older FILEPASS holds only the XOR key and verifier; the BIFF8 form puts a scheme number first.
        std::vector<std::uint8_t> filePass(FCursor.Data().begin(), FCursor.Data().end());
        if (filePass.size() == 4) filePass.insert(filePass.begin(), {0, 0});
        auto decryptor = std::shared_ptr<TBiff8Decryptor>(TBiff8Decryptor::Create(filePass, FOptions.Password));
        FCursor.SetDecryptor([decryptor](std::uint16_t id, std::uint64_t offset, std::span<std::uint8_t> data) {
            decryptor->DecryptRecord(id, offset, data);
        });
    }

    std::u16string Text(std::span<const std::uint8_t> bytes) const { return FDecoder->Decode(bytes); }

    std::u16string Text8(TBiffRecordReader& in)
    {
        const std::size_t count = in.U8();
        return Text(in.Bytes(std::min(count, in.Remaining())));
    }

    std::u16string Text16(TBiffRecordReader& in)
    {
        const std::size_t count = in.U16();
        return Text(in.Bytes(std::min(count, in.Remaining())));
    }

    // Globals records; false when the record is not one of them (bare streams mix both kinds).
    bool Globals(std::vector<std::uint8_t>& out, std::uint16_t id, TBiffRecordReader& in, bool bare)
    {
        std::vector<std::uint8_t> d;
        switch (id) {
        case rec::CodePage:
            if (!FExplicitEncoding && in.Remaining() >= 2) FDecoder = std::make_unique<TCodePageDecoder>(in.U16());
            return true;
        case rec::Font:
        case rec::Font3: {
            if (!bare) {
                const auto fixed = in.Bytes(14);
                d.assign(fixed.begin(), fixed.end());
            } else {
                const std::uint16_t height = in.U16();
                const std::uint16_t flags = in.U16();
                const std::uint16_t colour = id == rec::Font3 ? in.U16() : 0x7FFF;
                Put16(d, height);
                Put16(d, flags & 0x000A);  // italic, strikeout
                Put16(d, colour);
                Put16(d, (flags & 1) ? 700 : 400);
                Put16(d, 0);
                d.push_back((flags & 4) ? 1 : 0);
                d.push_back(0);
                d.push_back(0);
                d.push_back(0);
            }
            PutChars(d, Text8(in), false, kMaxBiff8Data - d.size());
            Emit(out, rec::Font, d);
            return true;
        }
        case rec::Format:
        case rec::Format2: {
            int index;
            if (!bare) {
                index = in.U16();
            } else {
                // Older formats are numbered by their order; they all become custom formats.
                if (id == rec::Format) in.Skip(2);
                index = kFirstCustomFormat + FFormatCount++;
            }
            Put16(d, static_cast<std::uint32_t>(index));
            PutChars(d, Text8(in), true, kMaxBiff8Data - d.size());
            Emit(out, rec::Format, d);
            return true;
        }
        case rec::Xf:
            if (bare) return false;
            Emit(out, rec::Xf, Biff5Xf(in));
            return true;
        case rec::Xf2:
        case rec::Xf3:
        case rec::Xf4: Emit(out, rec::Xf, OldXf(id, in)); return true;
        case rec::BoundSheet: {
            if (bare) return false;
            const auto fixed = in.Bytes(6);
            d.assign(fixed.begin(), fixed.end());
            PutChars(d, Text8(in), false, kMaxBiff8Data - d.size());
            Emit(out, rec::BoundSheet, d);
            return true;
        }
        case rec::Style: {
            const std::uint16_t xf = in.U16();
            Put16(d, xf);
            if (xf & 0x8000) {
                const auto builtin = in.Bytes(std::min<std::size_t>(2, in.Remaining()));
                d.insert(d.end(), builtin.begin(), builtin.end());
            } else {
                PutChars(d, Text8(in), true, kMaxBiff8Data - d.size());
            }
            Emit(out, rec::Style, d);
            return true;
        }
        case rec::Window1:
        case rec::Palette:
        case rec::DateMode:
        case rec::CalcCount:
        case rec::CalcMode:
        case rec::Precision:
        case rec::RefMode:
        case rec::Delta:
        case rec::Iteration:
        case rec::SaveRecalc:
            if (bare && id != rec::DateMode && id != rec::Palette) return false;
            Emit(out, id, FCursor.Data());
            return true;
        default: return false;
        }
    }

    // BIFF5 XF (16 bytes) in the BIFF8 layout (20 bytes).
    std::vector<std::uint8_t> Biff5Xf(TBiffRecordReader& in)
    {
        const std::uint16_t font = in.U16();
        const std::uint16_t format = in.U16();
        const std::uint16_t type = in.U16();
        const std::uint8_t align = in.U8();
        const std::uint8_t orientationAndUsed = in.U8();
        const std::uint32_t fill = in.U32();
        const std::uint32_t border = in.U32();
        static constexpr std::uint8_t kRotation[4] = {0, 255, 90, 180};
        const std::uint32_t dgBottom = (fill >> 22) & 0x7, icvBottom = (fill >> 25) & 0x7F;
        const std::uint32_t dgTop = border & 0x7, dgLeft = (border >> 3) & 0x7, dgRight = (border >> 6) & 0x7;
        const std::uint32_t icvTop = (border >> 9) & 0x7F, icvLeft = (border >> 16) & 0x7F,
                            icvRight = (border >> 23) & 0x7F;
        std::vector<std::uint8_t> d;
        Put16(d, font);
        Put16(d, format);
        Put16(d, type);
        d.push_back(align);
        d.push_back(kRotation[orientationAndUsed & 3]);
        d.push_back(0);
        d.push_back(orientationAndUsed & 0xFC);
        Put32(d, dgLeft | (dgRight << 4) | (dgTop << 8) | (dgBottom << 12) | (icvLeft << 16) | (icvRight << 23));
        Put32(d, icvTop | (icvBottom << 7) | (((fill >> 16) & 0x3F) << 26));
        Put16(d, (fill & 0x7F) | (((fill >> 7) & 0x7F) << 7));
        return d;
    }

    // BIFF2 to BIFF4 XF: font, number format, style flag, parent, horizontal alignment and wrapping.
    std::vector<std::uint8_t> OldXf(std::uint16_t id, TBiffRecordReader& in)
    {
        std::uint16_t font = in.U8();
        std::uint16_t format = 0;
        std::uint16_t type = 0;
        std::uint8_t align = 0;
        if (id == rec::Xf2) {
            in.Skip(1);
            format = in.U8() & 0x3F;
            align = in.U8() & 0x07;
        } else if (id == rec::Xf3) {
            format = in.U8();
            const std::uint8_t protection = in.U8();
            in.Skip(1);
            const std::uint16_t alignParent = in.U16();
            type = static_cast<std::uint16_t>((protection & 0x07) | (alignParent & 0xFFF0));
            align = alignParent & 0x0F;
        } else {
            format = in.U8();
            type = in.U16();
            align = in.U8() & 0x7F;
        }
        if (type & 0x0004) type = static_cast<std::uint16_t>((type & 0x000F) | 0xFFF0);
        std::vector<std::uint8_t> d;
        Put16(d, font);
        Put16(d, static_cast<std::uint32_t>(kFirstCustomFormat + format));
        Put16(d, type);
        d.push_back(align);
        d.resize(18, 0);
        Put16(d, 64 | (65 << 7));
        return d;
    }

    std::uint16_t CellXf(TBiffRecordReader& in, bool attributes)
    {
        if (!attributes) return in.U16();
        // BIFF2 cell attributes: 6 bits of XF number (63: the one of the IXFE before), then two more bytes.
        const std::uint8_t first = in.U8();
        in.Skip(2);
        const std::uint16_t xf = (first & 0x3F) == 63 ? FIxfe : static_cast<std::uint16_t>(first & 0x3F);
        return xf;
    }

    void EmitCellHeader(std::vector<std::uint8_t>& d, std::uint16_t row, std::uint16_t col, std::uint16_t xf)
    {
        Put16(d, row);
        Put16(d, col);
        Put16(d, xf);
    }

    void EmitLabel(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                   std::u16string_view text)
    {
        std::vector<std::uint8_t> d;
        EmitCellHeader(d, row, col, xf);
        PutChars(d, text, true, kMaxBiff8Data - d.size());
        Emit(out, rec::Label, d);
    }

    void EmitNumber(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                    double value)
    {
        std::vector<std::uint8_t> d;
        EmitCellHeader(d, row, col, xf);
        std::uint8_t bytes[8];
        std::memcpy(bytes, &value, sizeof bytes);
        d.insert(d.end(), bytes, bytes + 8);
        Emit(out, rec::Number, d);
    }

    void EmitBoolErr(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                     std::uint8_t value, bool error)
    {
        std::vector<std::uint8_t> d;
        EmitCellHeader(d, row, col, xf);
        d.push_back(value);
        d.push_back(error ? 1 : 0);
        Emit(out, rec::BoolErr, d);
    }

    // A formula's cached result becomes a plain cell: older formula tokens are not decoded.
    void Formula(std::vector<std::uint8_t>& out, TBiffRecordReader& in, bool attributes)
    {
        const std::uint16_t row = in.U16();
        const std::uint16_t col = in.U16();
        const std::uint16_t xf = CellXf(in, attributes);
        const auto result = in.Bytes(8);
        FPendingString = false;
        if (Get16At(result, 6) != 0xFFFF) {
            double value;
            std::memcpy(&value, result.data(), sizeof value);
            EmitNumber(out, row, col, xf, value);
            return;
        }
        switch (result[0]) {
        case 0:
            FPendingString = true;
            FPendingRow = row;
            FPendingCol = col;
            FPendingXf = xf;
            break;
        case 1: EmitBoolErr(out, row, col, xf, result[2], false); break;
        case 2: EmitBoolErr(out, row, col, xf, result[2], true); break;
        default: {
            std::vector<std::uint8_t> d;
            EmitCellHeader(d, row, col, xf);
            Emit(out, rec::Blank, d);
        }
        }
    }

    static std::uint16_t Get16At(std::span<const std::uint8_t> b, std::size_t at)
    {
        return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
    }

    void Sheet(std::vector<std::uint8_t>& out, std::uint16_t id, TBiffRecordReader& in, bool bare)
    {
        const bool attributes = bare && FBiffLevel == 2;
        if (id != rec::String && id != rec::String2) FPendingString = false;
        switch (id) {
        case rec::Label:
        case rec::RString: {
            const std::uint16_t row = in.U16();
            const std::uint16_t col = in.U16();
            const std::uint16_t xf = in.U16();
            EmitLabel(out, row, col, xf, Text16(in));
            return;
        }
        case rec::Formula:
        case rec::Formula3:
        case rec::Formula4: Formula(out, in, attributes && id == rec::Formula); return;
        case rec::String:
        case rec::String2:
            if (FPendingString) {
                EmitLabel(out, FPendingRow, FPendingCol, FPendingXf,
                          id == rec::String2 && FBiffLevel == 2 ? Text8(in) : Text16(in));
                FPendingString = false;
            }
            return;
        case rec::Blank:
        case rec::Number:
        case rec::Rk:
        case rec::MulRk:
        case rec::MulBlank:
        case rec::BoolErr:
        case rec::Row:
        case rec::ColInfo:
        case rec::DefColWidth:
        case rec::DefaultRowHeight:
        case rec::Window2:
        case rec::CalcCount:
        case rec::CalcMode:
        case rec::Precision:
        case rec::RefMode:
        case rec::Delta:
        case rec::Iteration:
        case rec::SaveRecalc:
            if (id == rec::Window2 && bare) return;  // older windows have other layouts
            if (id == rec::Row && bare && FCursor.Data().size() < 16) return;
            Emit(out, id, FCursor.Data());
            return;
        default: break;
        }
        if (!attributes) return;
        // BIFF2 cell records.
        switch (id) {
        case rec::Ixfe2: FIxfe = in.U16(); return;
        case rec::Blank2:
        case rec::Integer2:
        case rec::Number2:
        case rec::Label2:
        case rec::BoolErr2: {
            const std::uint16_t row = in.U16();
            const std::uint16_t col = in.U16();
            const std::uint16_t xf = CellXf(in, true);
            if (id == rec::Integer2) {
                EmitNumber(out, row, col, xf, in.U16());
            } else if (id == rec::Number2) {
                EmitNumber(out, row, col, xf, in.F64());
            } else if (id == rec::Label2) {
                EmitLabel(out, row, col, xf, Text8(in));
            } else if (id == rec::BoolErr2) {
                const std::uint8_t value = in.U8();
                EmitBoolErr(out, row, col, xf, value, in.U8() != 0);
            } else {
                std::vector<std::uint8_t> d;
                EmitCellHeader(d, row, col, xf);
                Emit(out, rec::Blank, d);
            }
            return;
        }
        default: return;
        }
    }

    biff8::TBiff8RecordCursor FCursor;
    const TLegacyReadOptions& FOptions;
    std::unique_ptr<TCodePageDecoder> FDecoder;
    bool FExplicitEncoding = false;
    std::vector<std::uint8_t> FOut;
    std::uint16_t FSubstream = 0;
    int FBiffLevel = 5;
    int FFormatCount = 0;
    std::uint16_t FIxfe = 0;
    bool FPendingString = false;
    std::uint16_t FPendingRow = 0, FPendingCol = 0, FPendingXf = 0;
};

}  // namespace

std::string LegacyEncodingName(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf8: return "UTF-8";
    case TTextEncoding::Utf16LE: return "UTF-16LE";
    case TTextEncoding::Utf16BE: return "UTF-16BE";
    case TTextEncoding::Latin1: return "ISO-8859-1";
    default: return {};
    }
}

std::vector<std::uint8_t> TranslateBiff5Stream(biff8::IBiffByteSource& source, const TLegacyReadOptions& options)
{
    return TTranslator(source, options).Biff5();
}

std::vector<std::uint8_t> TranslateBareBiffStream(biff8::IBiffByteSource& source, const TLegacyReadOptions& options)
{
    return TTranslator(source, options).Bare();
}

std::unique_ptr<TWorkbook> ReadBiff5WorkbookStream(biff8::IBiffByteSource& source, const TLegacyReadOptions& options)
{
    const std::vector<std::uint8_t> records = TranslateBiff5Stream(source, options);
    biff8::TMemoryBiffSource translated(records);
    return biff8::ReadWorkbookStream(translated, options.RowLimit);
}

std::unique_ptr<TWorkbook> ReadBareBiffStream(biff8::IBiffByteSource& source, const TLegacyReadOptions& options)
{
    const std::vector<std::uint8_t> records = TranslateBareBiffStream(source, options);
    biff8::TMemoryBiffSource translated(records);
    return biff8::ReadWorkbookStream(translated, options.RowLimit);
}

std::unique_ptr<TWorkbook> ReadBareBiffWorkbook(TStream& stream, const TLegacyReadOptions& options)
{
    const std::int64_t start = stream.Position();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Size() - start)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = stream.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    biff8::TMemoryBiffSource source(bytes);
    return ReadBareBiffStream(source, options);
}

}  // namespace varnex::legacy
