#include "xls/legacy/legacy_biff_reader.h"

#include "base/errors.h"
#include "base/little_endian.h"
#include "io/stream.h"
#include "xls/biff8/biff8_records.h"
#include "xls/codepage/code_page.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/formula/biff8_ptg.h"
#include "xls/legacy/legacy_formula_tokens.h"
#include "xls/read/biff8_read_context.h"
#include "xls/read/xls_workbook_reader.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace varnex::legacy {

namespace {

using biff8::TBiffRecordReader;

namespace rid = biff8::rid;

constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;
constexpr std::size_t kMaxBiff8Data = 8224;
constexpr int kFirstCustomFormat = 164;
// EXTERNSHEET entries that one BIFF8 record holds.
constexpr std::size_t kMaxSheetRanges = (kMaxBiff8Data - 2) / 6;
constexpr std::uint16_t kInternalBook = 0x0401, kAddInBook = 0x3A01;
// The encoded document name of a BIFF5 EXTERNSHEET whose EXTERNNAMEs are add-in functions.
constexpr std::uint8_t kAddInList = 0x3A;
constexpr std::uint16_t kBuiltinName = 0x0020;
// NAME of BIFF3 and BIFF4; BIFF2 keeps the id of the later versions.
constexpr std::uint16_t kOldName = 0x0218;
// ARRAY of BIFF2; BIFF3 and BIFF4 keep the id of the later versions.
constexpr std::uint16_t kArray2 = 0x0021;

using biff8::TRecordData;

// Characters of a BIFF8 string: 8-bit when every one fits, else 16-bit; cut to room bytes at most.
void PutChars(TRecordData& out, std::u16string_view text, bool longCount, std::size_t room)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
    const std::size_t header = longCount ? 3 : 2;
    const std::size_t limit = room > header ? (room - header) / (wide ? 2 : 1) : 0;
    std::size_t count = std::min({text.size(), limit, longCount ? std::size_t{32767} : std::size_t{255}});
    if (wide && count > 0 && count < text.size() && text[count - 1] >= 0xD800 && text[count - 1] < 0xDC00) --count;
    if (longCount) out.U16(static_cast<std::uint16_t>(count));
    else out.U8(static_cast<std::uint8_t>(count));
    out.U8(wide ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (wide) out.U16(text[i]);
        else out.U8(static_cast<std::uint8_t>(text[i]));
    }
}

class TTranslator : public TLegacyFormulaLinks {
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
                if (id == rid::BOF) ++depth;
                if (id == rid::EOF_ && --depth == 0) Emit(FOut, rid::EOF_);
                continue;
            }
            if (id == rid::BOF) {
                in.U16();
                const std::uint16_t type = in.U16();
                FSubstream = type;
                FExternLists.clear();  // each substream has its own
                EmitBof(FOut, type);
                if (type != kGlobals && type != kWorksheet) depth = 1;
                continue;
            }
            if (id == rid::FILEPASS) {
                SetUpDecryption();
                continue;
            }
            if (id == rid::EOF_) {
                if (FSubstream == kGlobals) FGlobalsEnd = FOut.size();
                Emit(FOut, rid::EOF_);
                FSubstream = 0;
                continue;
            }
            if (FSubstream == kGlobals) Globals(FOut, id, in, false);
            else Sheet(FOut, id, in, false);
        }
        InsertSheetRanges();
        return std::move(FOut);
    }

    std::optional<std::uint16_t> SheetRange(std::uint16_t first, std::uint16_t last) override
    {
        const std::uint32_t key = (std::uint32_t(first) << 16) | last;
        if (const auto it = FSheetRanges.find(key); it != FSheetRanges.end()) return it->second;
        const auto index = AddXti({kSelfBook, first, last});
        if (index) FSheetRanges.emplace(key, *index);
        return index;
    }

    std::optional<TExternName> AddInName(std::uint16_t list, std::uint16_t index) override
    {
        if (list == 0 || list > FExternLists.size() || !FExternLists[list - 1].AddIn) return std::nullopt;
        const auto& names = FExternLists[list - 1].Names;
        if (index == 0 || index > names.size()) return std::nullopt;
        if (!FAddInXti) FAddInXti = AddXti({kAddInBookIndex, 0xFFFE, 0xFFFE});
        if (!FAddInXti) return std::nullopt;
        const std::u16string& name = names[index - 1];
        const auto [it, added] = FAddInNumbers.emplace(name, static_cast<std::uint32_t>(FAddInNames.size() + 1));
        if (added) FAddInNames.push_back(name);
        return TExternName{*FAddInXti, it->second};
    }

    std::u16string Text(std::span<const std::uint8_t> bytes) const override { return FDecoder->Decode(bytes); }

    std::size_t NameCount() const override { return FNameCount; }

    std::vector<std::uint8_t> Bare()
    {
        FCursor.Next();
        TBiffRecordReader bof(FCursor);
        const std::uint16_t bofId = FCursor.Id();
        if (bofId != rid::early::BOF2 && bofId != rid::early::BOF3 && bofId != rid::early::BOF4)
            throw TAdapterError(adapter_error::FileInvalid);
        FBiffLevel = bofId == rid::early::BOF2 ? 2 : bofId == rid::early::BOF3 ? 3 : 4;
        std::vector<std::uint8_t> globals;
        std::vector<std::uint8_t> sheet;
        while (!FCursor.AtEnd()) {
            FCursor.Next();
            const std::uint16_t id = FCursor.Id();
            if ((id == 0 && FCursor.Data().empty()) || id == rid::EOF_) break;
            if (id == rid::early::BOF2 || id == rid::early::BOF3 || id == rid::early::BOF4 || id == rid::BOF)
                throw TAdapterError(adapter_error::FileInvalid);
            TBiffRecordReader in(FCursor);
            if (id == rid::FILEPASS) {
                SetUpDecryption();
                continue;
            }
            if (!Globals(globals, id, in, true)) Sheet(sheet, id, in, true);
        }
        std::vector<std::uint8_t> out;
        EmitBof(out, kGlobals);
        out.insert(out.end(), globals.begin(), globals.end());
        TRecordData boundSheet;
        boundSheet.U32(0).U8(0).U8(0);
        PutChars(boundSheet, FOptions.SheetName, false, kMaxBiff8Data - 6);
        Emit(out, rid::BOUNDSHEET, boundSheet);
        FSheetCount = 1;
        if (!FXtis.empty()) {
            const std::vector<std::uint8_t> links = LinkRecords();
            out.insert(out.end(), links.begin(), links.end());
        }
        out.insert(out.end(), FBareNames.begin(), FBareNames.end());
        Emit(out, rid::EOF_);
        EmitBof(out, kWorksheet);
        out.insert(out.end(), sheet.begin(), sheet.end());
        Emit(out, rid::EOF_);
        return out;
    }

private:
    // Continued data that one BIFF8 record cannot hold is refused: its length would not fit the header.
    static void Emit(std::vector<std::uint8_t>& out, std::uint16_t id, std::span<const std::uint8_t> data)
    {
        if (data.size() > kMaxBiff8Data) throw TAdapterError(adapter_error::FileInvalid);
        const std::size_t at = out.size();
        out.resize(at + 4);
        PutUInt16Le(&out[at], id);
        PutUInt16Le(&out[at + 2], static_cast<std::uint16_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }

    static void Emit(std::vector<std::uint8_t>& out, std::uint16_t id, const TRecordData& data)
    {
        Emit(out, id, std::span<const std::uint8_t>(data.Bytes()));
    }

    static void Emit(std::vector<std::uint8_t>& out, std::uint16_t id)
    {
        Emit(out, id, std::span<const std::uint8_t>());
    }

    static void EmitBof(std::vector<std::uint8_t>& out, std::uint16_t type)
    {
        TRecordData d;
        d.U16(0x0600).U16(type).U16(0).U16(0).U32(0).U32(0x0600);
        Emit(out, rid::BOF, d);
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
        switch (id) {
        case rid::CODEPAGE: CodePage(in); return true;
        case rid::FONT:
        case rid::early::FONT3: Emit(out, rid::FONT, Font(id, in, bare)); return true;
        case rid::FORMAT:
        case rid::early::FORMAT2: Emit(out, rid::FORMAT, Format(id, in, bare)); return true;
        case rid::XF:
            if (bare) return false;
            Emit(out, rid::XF, Biff5Xf(in));
            return true;
        case rid::early::XF2:
        case rid::early::XF3:
        case rid::early::XF4: Emit(out, rid::XF, OldXf(id, in)); return true;
        case rid::BOUNDSHEET:
            if (bare) return false;
            Emit(out, rid::BOUNDSHEET, BoundSheet(in));
            ++FSheetCount;
            return true;
        case rid::EXTERNSHEET:
        case rid::EXTERNNAME:
            if (bare) return false;
            ExternLink(id, in);
            return true;
        case rid::NAME:
        case kOldName:
            if (id != (bare && FBiffLevel > 2 ? kOldName : rid::NAME)) return false;
            // The names of a bare worksheet follow its BOUNDSHEET and the link table their references use.
            Emit(bare ? FBareNames : out, rid::NAME, bare ? OldName(in) : Name(in));
            return true;
        case rid::STYLE: Emit(out, rid::STYLE, Style(in)); return true;
        case rid::WINDOW1:
        case rid::PALETTE:
        case rid::DATEMODE:
        case rid::CALCCOUNT:
        case rid::CALCMODE:
        case rid::PRECISION:
        case rid::REFMODE:
        case rid::DELTA:
        case rid::ITERATION:
        case rid::SAVERECALC:
            if (bare && id != rid::DATEMODE && id != rid::PALETTE) return false;
            Emit(out, id, FCursor.Data());
            return true;
        default: return false;
        }
    }

    void CodePage(TBiffRecordReader& in)
    {
        if (!FExplicitEncoding && in.Remaining() >= 2) FDecoder = std::make_unique<TCodePageDecoder>(in.U16());
    }

    // BIFF5 FONT keeps the BIFF8 layout before its name; BIFF2 to BIFF4 fonts have height, flags, colour.
    TRecordData Font(std::uint16_t id, TBiffRecordReader& in, bool bare)
    {
        TRecordData d;
        if (!bare) {
            const auto fixed = in.Bytes(14);
            d.Bytes(fixed.data(), fixed.size());
        } else {
            const std::uint16_t height = in.U16();
            const std::uint16_t flags = in.U16();
            const std::uint16_t colour = id == rid::early::FONT3 ? in.U16() : 0x7FFF;
            d.U16(height);
            d.U16(flags & 0x000A);  // italic, strikeout
            d.U16(colour);
            d.U16((flags & 1) ? 700 : 400);
            d.U16(0);
            d.U8((flags & 4) ? 1 : 0);
            d.U8(0);
            d.U8(0);
            d.U8(0);
        }
        PutChars(d, Text8(in), false, kMaxBiff8Data - d.Size());
        return d;
    }

    TRecordData Format(std::uint16_t id, TBiffRecordReader& in, bool bare)
    {
        int index;
        if (!bare) {
            index = in.U16();
        } else {
            // Older formats are numbered by their order; they all become custom formats.
            if (id == rid::FORMAT) in.Skip(2);
            index = kFirstCustomFormat + FFormatCount++;
        }
        TRecordData d;
        d.U16(static_cast<std::uint32_t>(index));
        PutChars(d, Text8(in), true, kMaxBiff8Data - d.Size());
        return d;
    }

    TRecordData BoundSheet(TBiffRecordReader& in)
    {
        TRecordData d;
        const auto fixed = in.Bytes(6);
        d.Bytes(fixed.data(), fixed.size());
        PutChars(d, Text8(in), false, kMaxBiff8Data - d.Size());
        return d;
    }

    TRecordData Style(TBiffRecordReader& in)
    {
        TRecordData d;
        const std::uint16_t xf = in.U16();
        d.U16(xf);
        if (xf & 0x8000) {
            const auto builtin = in.Bytes(std::min<std::size_t>(2, in.Remaining()));
            d.Bytes(builtin.data(), builtin.size());
        } else {
            PutChars(d, Text8(in), true, kMaxBiff8Data - d.Size());
        }
        return d;
    }

    // BIFF5 XF (16 bytes) in the BIFF8 layout (20 bytes).
    TRecordData Biff5Xf(TBiffRecordReader& in)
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
        TRecordData d;
        d.U16(font);
        d.U16(format);
        d.U16(type);
        d.U8(align);
        d.U8(kRotation[orientationAndUsed & 3]);
        d.U8(0);
        d.U8(orientationAndUsed & 0xFC);
        d.U32(dgLeft | (dgRight << 4) | (dgTop << 8) | (dgBottom << 12) | (icvLeft << 16) | (icvRight << 23));
        d.U32(icvTop | (icvBottom << 7) | (((fill >> 16) & 0x3F) << 26));
        d.U16((fill & 0x7F) | (((fill >> 7) & 0x7F) << 7));
        return d;
    }

    // BIFF2 to BIFF4 XF: font, number format, style flag, parent, horizontal alignment and wrapping.
    TRecordData OldXf(std::uint16_t id, TBiffRecordReader& in)
    {
        std::uint16_t font = in.U8();
        std::uint16_t format = 0;
        std::uint16_t type = 0;
        std::uint8_t align = 0;
        if (id == rid::early::XF2) {
            in.Skip(1);
            format = in.U8() & 0x3F;
            align = in.U8() & 0x07;
        } else if (id == rid::early::XF3) {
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
        TRecordData d;
        d.U16(font);
        d.U16(static_cast<std::uint32_t>(kFirstCustomFormat + format));
        d.U16(type);
        d.U8(align);
        d.Zeros(18 - d.Size());
        d.U16(64 | (65 << 7));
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

    void EmitCellHeader(TRecordData& d, std::uint16_t row, std::uint16_t col, std::uint16_t xf)
    {
        d.U16(row);
        d.U16(col);
        d.U16(xf);
    }

    void EmitLabel(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                   std::u16string_view text)
    {
        TRecordData d;
        EmitCellHeader(d, row, col, xf);
        PutChars(d, text, true, kMaxBiff8Data - d.Size());
        Emit(out, rid::LABEL, d);
    }

    void EmitNumber(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                    double value)
    {
        TRecordData d;
        EmitCellHeader(d, row, col, xf);
        std::uint8_t bytes[8];
        std::memcpy(bytes, &value, sizeof bytes);
        d.Bytes(bytes, 8);
        Emit(out, rid::NUMBER, d);
    }

    void EmitBoolErr(std::vector<std::uint8_t>& out, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                     std::uint8_t value, bool error)
    {
        TRecordData d;
        EmitCellHeader(d, row, col, xf);
        d.U8(value);
        d.U8(error ? 1 : 0);
        Emit(out, rid::BOOLERR, d);
    }

    // The BIFF8 form of a formula record's expression that `room` bytes hold; an expression cut short, that cannot
    // be rewritten or that passes the room is empty, and its cell keeps the cached result.
    TBiff8Expression Expression(std::span<const std::uint8_t> rgce, std::size_t size,
                                std::span<const std::uint8_t> rgcb, TExpressionPlace place, std::size_t room)
    {
        if (rgce.size() != size) return {};
        auto expression = TranslateFormulaTokens(FBiffLevel, rgce, rgcb, place, *this);
        if (!expression || expression->Rgce.size() + expression->Rgcb.size() > room) return {};
        return std::move(*expression);
    }

    static void PutExpression(TRecordData& d, const TBiff8Expression& expression)
    {
        d.U16(static_cast<std::uint16_t>(expression.Rgce.size()));
        PutTokens(d, expression);
    }

    static void PutTokens(TRecordData& d, const TBiff8Expression& expression)
    {
        d.Bytes(expression.Rgce.data(), expression.Rgce.size());
        d.Bytes(expression.Rgcb.data(), expression.Rgcb.size());
    }

    // FORMULA of any version in the BIFF8 layout. BIFF2 has 8-bit option flags and size; BIFF5 adds 4 unused bytes.
    void Formula(std::vector<std::uint8_t>& out, TBiffRecordReader& in, bool attributes)
    {
        const std::uint16_t row = in.U16();
        const std::uint16_t col = in.U16();
        const std::uint16_t xf = CellXf(in, attributes);
        const auto result = in.Bytes(8);
        // A record that ends after its result is a formula without tokens, as it was taken before.
        const auto field = [&in](std::size_t bytes) -> std::uint16_t {
            if (in.Remaining() < bytes) return 0;
            return bytes == 1 ? in.U8() : in.U16();
        };
        const std::size_t width = FBiffLevel == 2 ? 1 : 2;
        const std::uint16_t flags = field(width);
        if (FBiffLevel >= 5) in.Skip(std::min<std::size_t>(4, in.Remaining()));
        const std::size_t size = field(width);
        const auto rgce = in.Bytes(std::min(size, in.Remaining()));
        const auto rgcb = in.Bytes(in.Remaining());
        // A text result follows in a STRING record.
        FPendingString = result[0] == 0 && GetUInt16Le(result.data() + 6) == 0xFFFF;
        TRecordData d;
        EmitCellHeader(d, row, col, xf);
        d.Bytes(result.data(), result.size());
        d.U16(flags);
        d.U32(0);
        PutExpression(d, Expression(rgce, size, rgcb, TExpressionPlace::Cell, kMaxBiff8Data - d.Size() - 2));
        Emit(out, rid::FORMULA, d);
    }

    // SHRFMLA and ARRAY of BIFF5: the layout of BIFF8 around the expression.
    void FormulaPart(std::vector<std::uint8_t>& out, std::uint16_t id, TBiffRecordReader& in)
    {
        const std::size_t fixed = id == rid::SHRFMLA ? 8 : 12;
        const auto head = in.Bytes(fixed);
        const std::size_t size = in.U16();
        const auto rgce = in.Bytes(std::min(size, in.Remaining()));
        const auto rgcb = in.Bytes(in.Remaining());
        TRecordData d;
        d.Bytes(head.data(), head.size());
        const auto place = id == rid::SHRFMLA ? TExpressionPlace::Shared : TExpressionPlace::Cell;
        PutExpression(d, Expression(rgce, size, rgcb, place, kMaxBiff8Data - d.Size() - 2));
        Emit(out, id, d);
    }

    // ARRAY of BIFF2 (8-bit option flags and size) and of BIFF3 and BIFF4 (16-bit, no unused bytes) in the BIFF8
    // layout: the cells it covers, option flags, 4 unused bytes and the expression.
    void OldArray(std::vector<std::uint8_t>& out, TBiffRecordReader& in)
    {
        const std::size_t width = FBiffLevel == 2 ? 1 : 2;
        if (in.Remaining() < 6 + 2 * width) return;
        const auto range = in.Bytes(6);
        const std::uint16_t flags = width == 1 ? in.U8() : in.U16();
        const std::size_t size = width == 1 ? in.U8() : in.U16();
        const auto rgce = in.Bytes(std::min(size, in.Remaining()));
        const auto rgcb = in.Bytes(in.Remaining());
        TRecordData d;
        d.Bytes(range.data(), range.size());
        d.U16(flags).U32(0);
        PutExpression(d, Expression(rgce, size, rgcb, TExpressionPlace::Cell, kMaxBiff8Data - d.Size() - 2));
        Emit(out, rid::ARRAY, d);
    }

    // BIFF5 NAME: the BIFF8 layout with an 8-bit name and no texts after the expression. A name that cannot be
    // rewritten keeps its place, since formulas number the names, with an empty expression.
    TRecordData Name(TBiffRecordReader& in)
    {
        const std::uint16_t options = in.U16();
        const std::uint8_t key = in.U8();
        const std::size_t length = in.U8();
        const std::size_t size = in.U16();
        in.Skip(2);
        const std::uint16_t sheet = in.U16();
        in.Skip(4);
        return NameRecord(in, options, key, sheet, length, size);
    }

    // NAME of BIFF2 (an 8-bit expression size) and of BIFF3 and BIFF4 (16-bit): option flags, keyboard shortcut,
    // name length and expression size, then the name and the expression; no sheet, so every name is global.
    TRecordData OldName(TBiffRecordReader& in)
    {
        const bool biff2 = FBiffLevel == 2;
        std::uint16_t options = in.U16();
        if (biff2) options = 0;  // its flags are not those of the later versions
        const std::uint8_t key = in.U8();
        const std::size_t length = in.U8();
        const std::size_t size = biff2 ? in.U8() : in.U16();
        return NameRecord(in, options, key, 0, length, size);
    }

    // The BIFF8 NAME of a name whose text and expression come next in `in`.
    TRecordData NameRecord(TBiffRecordReader& in, std::uint16_t options, std::uint8_t key, std::uint16_t sheet,
                           std::size_t length, std::size_t size)
    {
        ++FNameCount;
        const auto raw = in.Bytes(std::min(length, in.Remaining()));
        // A built-in name is one code byte, not text.
        std::u16string name = (options & kBuiltinName) ? std::u16string(raw.begin(), raw.end()) : Text(raw);
        if (name.size() > 255) name.resize(255);
        const bool wide = biff8::NeedsWideChars(name);
        const std::size_t fixed = 15 + name.size() * (wide ? 2 : 1);
        const auto rgce = in.Bytes(std::min(size, in.Remaining()));
        const TBiff8Expression expression = Expression(rgce, size, {}, TExpressionPlace::Name, kMaxBiff8Data - fixed);
        TRecordData d;
        d.U16(options).U8(key).U8(static_cast<std::uint8_t>(name.size()));
        d.U16(static_cast<std::uint16_t>(expression.Rgce.size())).U16(0).U16(sheet).U32(0);
        d.U8(wide ? 1 : 0).Chars(name, wide);
        PutTokens(d, expression);
        return d;
    }

    struct TXti {
        std::uint16_t SupBook, First, Last;
    };

    std::optional<std::uint16_t> AddXti(const TXti& xti)
    {
        if (FXtis.size() >= kMaxSheetRanges) return std::nullopt;
        FXtis.push_back(xti);
        return static_cast<std::uint16_t>(FXtis.size() - 1);
    }

    void ExternLink(std::uint16_t id, TBiffRecordReader& in)
    {
        if (id == rid::EXTERNSHEET) ExternSheet(in);
        else ExternName(in);
    }

    // BIFF5 EXTERNSHEET: an encoded document name; the EXTERNNAMEs after it belong to it.
    void ExternSheet(TBiffRecordReader& in)
    {
        const std::size_t count = in.U8();
        const auto name = in.Bytes(std::min(count, in.Remaining()));
        FExternLists.push_back({!name.empty() && name[0] == kAddInList, {}});
    }

    // BIFF5 EXTERNNAME: option flags, 4 unused bytes, the name as a byte string.
    void ExternName(TBiffRecordReader& in)
    {
        if (FExternLists.empty()) return;
        in.Skip(6);
        FExternLists.back().Names.push_back(Text8(in));
    }

    // The link table that the rewritten formulas use, at the end of the globals: this workbook's SUPBOOK, the
    // add-in functions' SUPBOOK with their EXTERNNAMEs, and the EXTERNSHEET of both.
    void InsertSheetRanges()
    {
        if (FXtis.empty() || FGlobalsEnd > FOut.size()) return;
        const std::vector<std::uint8_t> records = LinkRecords();
        FOut.insert(FOut.begin() + static_cast<std::ptrdiff_t>(FGlobalsEnd), records.begin(), records.end());
    }

    std::vector<std::uint8_t> LinkRecords()
    {
        std::vector<std::uint8_t> records;
        TRecordData selfBook;
        selfBook.U16(FSheetCount).U16(kInternalBook);
        Emit(records, rid::SUPBOOK, selfBook);
        TRecordData addInBook;
        addInBook.U16(1).U16(kAddInBook);
        Emit(records, rid::SUPBOOK, addInBook);
        for (const std::u16string& name : FAddInNames) {
            TRecordData d;
            d.U16(0).U32(0);
            PutChars(d, name, false, kMaxBiff8Data - d.Size() - 4);
            d.U16(2).U8(biff8::ptg::Err).U8(0x17);  // an add-in's name refers to nothing: #REF!
            Emit(records, rid::EXTERNNAME, d);
        }
        TRecordData externSheet;
        externSheet.U16(static_cast<std::uint16_t>(FXtis.size()));
        for (const TXti& x : FXtis) externSheet.U16(x.SupBook).U16(x.First).U16(x.Last);
        Emit(records, rid::EXTERNSHEET, externSheet);
        return records;
    }

    void Sheet(std::vector<std::uint8_t>& out, std::uint16_t id, TBiffRecordReader& in, bool bare)
    {
        const bool attributes = bare && FBiffLevel == 2;
        // The cached text of a formula follows it, after the shared or array formula it may start.
        if (id != rid::STRING && id != rid::early::STRING2 && id != rid::SHRFMLA && id != rid::ARRAY &&
            !(id == kArray2 && bare))
            FPendingString = false;
        switch (id) {
        case rid::EXTERNSHEET:
        case rid::EXTERNNAME:
            if (!bare) ExternLink(id, in);
            return;
        case rid::LABEL:
        case rid::RSTRING: {
            const std::uint16_t row = in.U16();
            const std::uint16_t col = in.U16();
            const std::uint16_t xf = in.U16();
            EmitLabel(out, row, col, xf, Text16(in));
            return;
        }
        case rid::FORMULA:
        case rid::early::FORMULA3:
        case rid::early::FORMULA4: Formula(out, in, attributes && id == rid::FORMULA); return;
        case rid::STRING:
        case rid::early::STRING2:
            if (FPendingString) {
                TRecordData d;
                PutChars(d, id == rid::early::STRING2 && FBiffLevel == 2 ? Text8(in) : Text16(in), true, kMaxBiff8Data);
                Emit(out, rid::STRING, d);
                FPendingString = false;
            }
            return;
        case rid::SHRFMLA:
        case rid::ARRAY:
            if (!bare) FormulaPart(out, id, in);
            else if (id == rid::ARRAY && FBiffLevel > 2) OldArray(out, in);
            return;
        case kArray2:
            if (bare && FBiffLevel == 2) OldArray(out, in);
            return;
        case rid::BLANK:
        case rid::NUMBER:
        case rid::RK:
        case rid::MULRK:
        case rid::MULBLANK:
        case rid::BOOLERR:
        case rid::ROW:
        case rid::COLINFO:
        case rid::DEFCOLWIDTH:
        case rid::DEFAULTROWHEIGHT:
        case rid::WINDOW2:
        case rid::MERGEDCELLS:
        case rid::CALCCOUNT:
        case rid::CALCMODE:
        case rid::PRECISION:
        case rid::REFMODE:
        case rid::DELTA:
        case rid::ITERATION:
        case rid::SAVERECALC:
            if (id == rid::WINDOW2 && bare) return;  // older windows have other layouts
            if (id == rid::ROW && bare && FCursor.Data().size() < 16) return;
            Emit(out, id, FCursor.Data());
            return;
        default: break;
        }
        if (!attributes) return;
        // BIFF2 cell records.
        switch (id) {
        case rid::early::IXFE: FIxfe = in.U16(); return;
        case rid::early::BLANK2:
        case rid::early::INTEGER:
        case rid::early::NUMBER2:
        case rid::early::LABEL2:
        case rid::early::BOOLERR2: {
            const std::uint16_t row = in.U16();
            const std::uint16_t col = in.U16();
            const std::uint16_t xf = CellXf(in, true);
            if (id == rid::early::INTEGER) {
                EmitNumber(out, row, col, xf, in.U16());
            } else if (id == rid::early::NUMBER2) {
                EmitNumber(out, row, col, xf, in.F64());
            } else if (id == rid::early::LABEL2) {
                EmitLabel(out, row, col, xf, Text8(in));
            } else if (id == rid::early::BOOLERR2) {
                const std::uint8_t value = in.U8();
                EmitBoolErr(out, row, col, xf, value, in.U8() != 0);
            } else {
                TRecordData d;
                EmitCellHeader(d, row, col, xf);
                Emit(out, rid::BLANK, d);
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
    std::uint16_t FSheetCount = 0;
    std::size_t FNameCount = 0;
    std::vector<std::uint8_t> FBareNames;
    // Where the globals' EOF stands in FOut, and the sheet ranges (first << 16 | last) of 3-D references by entry.
    std::size_t FGlobalsEnd = SIZE_MAX;
    std::map<std::uint32_t, std::uint16_t> FSheetRanges;
    // The EXTERNSHEET entries of the BIFF8 form: this workbook's sheet ranges and the add-in functions.
    static constexpr std::uint16_t kSelfBook = 0, kAddInBookIndex = 1;
    std::vector<TXti> FXtis;
    std::optional<std::uint16_t> FAddInXti;
    std::vector<std::u16string> FAddInNames;
    std::map<std::u16string, std::uint32_t> FAddInNumbers;
    // The BIFF5 EXTERNSHEET lists of the current substream: add-in or not, with their EXTERNNAMEs.
    struct TExternList {
        bool AddIn = false;
        std::vector<std::u16string> Names;
    };
    std::vector<TExternList> FExternLists;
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
