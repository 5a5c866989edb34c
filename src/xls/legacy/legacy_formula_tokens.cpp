#include "xls/legacy/legacy_formula_tokens.h"

#include <algorithm>

#include "base/byte_cursor.h"
#include "xls/biff8/biff8_records.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::legacy {

namespace {

namespace ptg = biff8::ptg;

// BIFF2 to BIFF7 keep the relative flags in the row field (bit 14 column, bit 15 row) above a 14-bit row,
// and the column in one byte; BIFF8 keeps them in a 16-bit column field.
constexpr std::uint16_t kOldRowMask = 0x3FFF;
constexpr std::uint16_t kOldFlags = 0xC000;
constexpr std::uint16_t kOldLastRow = 0x3FFF;
constexpr std::uint16_t kBiff8LastRow = 0xFFFF;
constexpr std::uint8_t kSerialString = 0x02;

class TTokenRewriter {
public:
    TTokenRewriter(int biff, std::span<const std::uint8_t> rgce, std::span<const std::uint8_t> rgcb,
                   TExpressionPlace place, TLegacyFormulaLinks& links)
        : FBiff(biff), FCe(rgce), FCb(rgcb), FOffsets(place == TExpressionPlace::Shared),
          FSheetNamed(place == TExpressionPlace::Name && biff < 5), FLinks(links)
    {}

    std::optional<TBiff8Expression> Run()
    {
        while (!FFailed && !FCe.AtEnd()) {
            Token(FCe.U8());
            if (FOut.Size() + FExtra.Size() > kMaxBiff8ExpressionSize) FFailed = true;
        }
        if (FFailed || FCe.Failed() || FCb.Failed()) return std::nullopt;
        return TBiff8Expression{FOut.Bytes(), FExtra.Bytes()};
    }

private:
    const int FBiff;
    TByteCursor FCe;
    TByteCursor FCb;
    const bool FOffsets;
    const bool FSheetNamed;
    TLegacyFormulaLinks& FLinks;
    biff8::TRecordData FOut;
    biff8::TRecordData FExtra;
    bool FFailed = false;

    void Fail() { FFailed = true; }

    void Copy(std::uint8_t id, std::size_t size)
    {
        FOut.U8(id);
        const auto bytes = FCe.Bytes(size);
        FOut.Bytes(bytes.data(), bytes.size());
    }

    void Token(std::uint8_t id)
    {
        if (id >= ptg::Add && id <= ptg::MissArg) return Copy(id, 0);
        switch (id) {
        case ptg::Exp: return Anchor();
        case ptg::Str: return Str();
        case ptg::Attr: return Attr();
        case ptg::Err:
        case ptg::Bool: return Copy(id, 1);
        case ptg::Int: return Copy(id, 2);
        case ptg::Num: return Copy(id, 8);
        default: break;
        }
        // PtgTbl, extended tokens and the sheet tokens of BIFF2 to BIFF4 have no form here.
        if (id < 0x20 || id >= 0x80) return Fail();
        ClassedToken(id, id & 0x1F);
    }

    void ClassedToken(std::uint8_t id, std::uint8_t base)
    {
        switch (base) {
        case ptg::Array: return ArrayConstant(id);
        case ptg::Func: return Func(id);
        case ptg::FuncVar: return FuncVar(id);
        case ptg::Name: return Name(id);
        case ptg::Ref: return Ref(id, false);
        case ptg::RefN: return Ref(id, true);
        case ptg::Area: return Area(id, false);
        case ptg::AreaN: return Area(id, true);
        case ptg::MemArea:
        case ptg::MemErr:
        case ptg::MemNoMem: return Mem(id, base == ptg::MemArea);
        case ptg::MemFunc: return MemFunc(id);
        case ptg::RefErr: return Error(id, 3, 4);
        case ptg::AreaErr: return Error(id, 6, 8);
        case ptg::NameX: return NameX(id);
        case ptg::Ref3d:
        case ptg::RefErr3d: return Reference3d(id, false);
        case ptg::Area3d:
        case ptg::AreaErr3d: return Reference3d(id, true);
        default: return Fail();  // macro function calls and the rest
        }
    }

    // The cell that holds the array or shared formula a cell is part of: its row, then its column, in one byte in
    // BIFF2 and two from BIFF3 on.
    void Anchor()
    {
        const std::uint16_t row = FCe.U16();
        const std::uint16_t col = FBiff == 2 ? FCe.U8() : FCe.U16();
        FOut.U8(ptg::Exp).U16(row).U16(col);
    }

    // A byte string of the file's code page as a BIFF8 string with an 8-bit count and option byte.
    void Str()
    {
        const std::size_t count = FCe.U8();
        std::u16string text = FLinks.Text(FCe.Bytes(count));
        if (text.size() > 255) text.resize(255);
        FOut.U8(ptg::Str).String8(text);
    }

    // BIFF2 keeps the attribute's data, and the entries of CHOOSE's jump table, in one byte.
    void Attr()
    {
        const std::uint8_t flags = FCe.U8();
        const auto Word = [this]() -> std::uint16_t { return FBiff == 2 ? FCe.U8() : FCe.U16(); };
        const std::uint16_t data = Word();
        FOut.U8(ptg::Attr).U8(flags).U16(data);
        if (!(flags & ptg::AttrChoose)) return;
        if (FCe.Left() < (std::size_t(data) + 1) * (FBiff == 2 ? 1 : 2)) return Fail();
        for (std::size_t i = 0; i <= data; ++i) FOut.U16(Word());
    }

    // BIFF2 and BIFF3 number their functions in one byte.
    std::uint16_t FunctionId() { return FBiff <= 3 ? FCe.U8() : FCe.U16(); }

    void Func(std::uint8_t id)
    {
        const std::uint16_t index = FunctionId();
        FOut.U8(id).U16(index);
    }

    void FuncVar(std::uint8_t id)
    {
        const std::uint8_t argc = FCe.U8();
        const std::uint16_t index = FunctionId();
        FOut.U8(id).U8(argc).U16(index);
    }

    // Names: a 1-based NAME number, then 12 unused bytes in BIFF5, 8 in BIFF3 and BIFF4, 5 in BIFF2. An older token
    // naming no NAME record read so far is taken for a layout not understood.
    void Name(std::uint8_t id)
    {
        const std::uint16_t index = FCe.U16();
        FCe.Skip(FBiff >= 5 ? 12 : FBiff >= 3 ? 8 : 5);
        if (FBiff < 5 && (index == 0 || index > FLinks.NameCount())) return Fail();
        FOut.U8(id).U32(index);
    }

    // BIFF5 external names: the EXTERNSHEET of the list, 8 unused bytes, the name's number, 12 unused bytes. Only
    // the names of add-in functions are translated.
    void NameX(std::uint8_t id)
    {
        if (FBiff < 5) return Fail();
        const std::int32_t list = static_cast<std::int16_t>(FCe.U16());
        FCe.Skip(8);
        const std::uint16_t index = FCe.U16();
        FCe.Skip(12);
        if (FCe.Failed()) return;
        const auto name = FLinks.AddInName(static_cast<std::uint16_t>(list < 0 ? -list : list), index);
        if (!name) return Fail();
        FOut.U8(id).U16(name->Xti).U32(name->Index);
    }

    std::uint16_t Row(std::uint16_t rw, bool offsets) const
    {
        std::uint16_t row = rw & kOldRowMask;
        // A relative row of a shared formula is a 14-bit signed offset.
        if (offsets && (rw & biff8::kRowRelative) && (row & 0x2000)) row |= 0xC000;
        return row;
    }

    static std::uint16_t Column(std::uint16_t rw, std::uint8_t col)
    {
        return static_cast<std::uint16_t>(col | (rw & kOldFlags));
    }

    void Cell(bool offsets)
    {
        const std::uint16_t rw = FCe.U16();
        const std::uint8_t col = FCe.U8();
        FOut.U16(Row(rw, offsets)).U16(Column(rw, col));
    }

    // An area over every row of the older grid is a whole column, as it is over BIFF8's 65,536 rows.
    void Range(bool offsets)
    {
        const std::uint16_t rw1 = FCe.U16(), rw2 = FCe.U16();
        const std::uint8_t col1 = FCe.U8(), col2 = FCe.U8();
        const bool wholeColumn = !offsets && (rw1 & kOldRowMask) == 0 && (rw2 & kOldRowMask) == kOldLastRow;
        FOut.U16(Row(rw1, offsets)).U16(wholeColumn ? kBiff8LastRow : Row(rw2, offsets));
        FOut.U16(Column(rw1, col1)).U16(Column(rw2, col2));
    }

    void Ref(std::uint8_t id, bool n)
    {
        if (!n && FSheetNamed) return SheetReference(id, false);
        FOut.U8(id);
        Cell(n);
    }

    void Area(std::uint8_t id, bool n)
    {
        if (!n && FSheetNamed) return SheetReference(id, true);
        FOut.U8(id);
        Range(n);
    }

    // A reference of an older name, to the only sheet.
    void SheetReference(std::uint8_t id, bool area)
    {
        const auto xti = FLinks.SheetRange(0, 0);
        if (!xti) return Fail();
        FOut.U8(static_cast<std::uint8_t>((id & 0x60) | (area ? ptg::Area3d : ptg::Ref3d))).U16(*xti);
        if (area) Range(false);
        else Cell(false);
    }

    void Error(std::uint8_t id, std::size_t oldSize, std::size_t newSize)
    {
        FCe.Skip(oldSize);
        FOut.U8(id).Zeros(newSize);
    }

    // BIFF2 gives the size of the sub-expression that follows in one byte. The size stays that of the older tokens:
    // the BIFF8 decoding reads the sub-expression as it comes.
    std::uint16_t SubexpressionSize() { return FBiff == 2 ? FCe.U8() : FCe.U16(); }

    void MemFunc(std::uint8_t id) { FOut.U8(id).U16(SubexpressionSize()); }

    // 4 unused bytes and the sub-expression's size.
    void Mem(std::uint8_t id, bool areas)
    {
        FCe.Skip(4);
        FOut.U8(id).Zeros(4).U16(SubexpressionSize());
        if (!areas) return;
        // The areas the value was computed from, kept after the expression with 8-bit columns.
        const std::uint16_t count = FCb.U16();
        if (FCb.Left() / 6 < count) return Fail();
        FExtra.U16(count);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint16_t rw1 = FCb.U16(), rw2 = FCb.U16();
            const std::uint8_t col1 = FCb.U8(), col2 = FCb.U8();
            FExtra.U16(rw1).U16(rw2).U16(col1).U16(col2);
        }
    }

    // BIFF5 3-D references: a negative EXTERNSHEET number for this workbook's sheets, 8 unused bytes, the first
    // and last sheet, then the cell or area. Positive numbers name other workbooks, which are not translated.
    void Reference3d(std::uint8_t id, bool area)
    {
        if (FBiff < 5) return Fail();
        const auto ixals = static_cast<std::int16_t>(FCe.U16());
        FCe.Skip(8);
        const std::uint16_t first = FCe.U16(), last = FCe.U16();
        if (FCe.Failed() || ixals >= 0) return Fail();
        const auto xti = first == 0xFFFF || last == 0xFFFF ? std::nullopt : FLinks.SheetRange(first, last);
        if (!xti) {
            // A deleted sheet: the reference is an error.
            FCe.Skip(area ? 6 : 3);
            FOut.U8(static_cast<std::uint8_t>((id & 0x60) | (area ? ptg::AreaErr : ptg::RefErr))).Zeros(area ? 8 : 4);
            return;
        }
        FOut.U8(id).U16(*xti);
        if (area) Range(FOffsets);
        else Cell(FOffsets);
    }

    // BIFF2 to BIFF7 count the columns and rows of an array constant (0 columns: 256), BIFF8 gives each count
    // less one; strings have an 8-bit length and the file's code page. The token has 6 unused bytes in BIFF2, 7 after.
    void ArrayConstant(std::uint8_t id)
    {
        FCe.Skip(FBiff == 2 ? 6 : 7);
        FOut.U8(id).Zeros(7);
        const std::uint8_t colByte = FCb.U8();
        const std::size_t cols = colByte == 0 ? 256 : colByte;
        const std::size_t rows = FCb.U16();
        // Each value takes at least 2 bytes, which bounds the loop by the data really present.
        if (FCb.Failed() || rows == 0 || rows * cols > FCb.Left() / 2) return Fail();
        FExtra.U8(static_cast<std::uint8_t>(cols - 1)).U16(static_cast<std::uint16_t>(rows - 1));
        for (std::size_t i = 0; i < rows * cols && !FFailed && !FCb.Failed(); ++i) ArrayValue();
    }

    void ArrayValue()
    {
        const std::uint8_t type = FCb.U8();
        if (type != kSerialString) {
            // Empty, number, boolean and error values keep their 8 bytes.
            const auto bytes = FCb.Bytes(8);
            FExtra.U8(type).Bytes(bytes.data(), bytes.size());
            return;
        }
        const std::size_t count = FCb.U8();
        const std::u16string text = FLinks.Text(FCb.Bytes(count));
        FExtra.U8(type).String16(text);
    }
};

}  // namespace

std::optional<TBiff8Expression> TranslateFormulaTokens(int biff, std::span<const std::uint8_t> rgce,
                                                       std::span<const std::uint8_t> rgcb, TExpressionPlace place,
                                                       TLegacyFormulaLinks& links)
{
    return TTokenRewriter(biff, rgce, rgcb, place, links).Run();
}

}  // namespace varnex::legacy
