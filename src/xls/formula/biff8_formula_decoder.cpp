#include "xls/formula/biff8_formula_decoder.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "xls/formula/biff8_functions.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::biff8 {

namespace {

// A little-endian reader that cannot pass the end of its span; a short read marks it failed.
class TCursor {
public:
    explicit TCursor(std::span<const uint8_t> data) : FData(data) {}
    bool Failed() const { return FFailed; }
    bool AtEnd() const { return FPos >= FData.size(); }
    size_t Left() const { return FData.size() - FPos; }
    bool Need(size_t n)
    {
        if (FFailed || Left() < n) FFailed = true;
        return !FFailed;
    }
    uint8_t U8() { return Need(1) ? FData[FPos++] : 0; }
    uint16_t U16()
    {
        if (!Need(2)) return 0;
        uint16_t v = uint16_t(FData[FPos] | (FData[FPos + 1] << 8));
        FPos += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    double F64()
    {
        if (!Need(8)) return 0.0;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | FData[FPos + i];
        FPos += 8;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    void Skip(size_t n)
    {
        if (Need(n)) FPos += n;
    }
    // `count` characters, 16-bit when `wide`, else 8-bit codes U+0000 to U+00FF.
    std::u16string Chars(size_t count, bool wide)
    {
        std::u16string s;
        if (!Need(wide ? count * 2 : count)) return s;
        s.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (wide) {
                s[i] = char16_t(FData[FPos] | (FData[FPos + 1] << 8));
                FPos += 2;
            } else {
                s[i] = FData[FPos++];
            }
        }
        return s;
    }

private:
    std::span<const uint8_t> FData;
    size_t FPos = 0;
    bool FFailed = false;
};

// Binding strength of what an operand's text ends with, loosest first.
enum TPrec : uint8_t {
    kCompare = 1,
    kConcat,
    kAdditive,
    kMultiplicative,
    kPower,
    kPercent,
    kUnary,
    kUnion,
    kIsect,
    kRange,
    kPrimary
};

struct TOperand {
    std::u16string Text;
    uint8_t Prec = kPrimary;
};

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string Quoted(std::u16string_view s)
{
    std::u16string out = u"\"";
    for (char16_t c : s) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

class TDecoder {
public:
    TDecoder(std::span<const uint8_t> rgce, std::span<const uint8_t> rgcb, TFormulaHost host,
             const TBiff8FormulaNames* names)
        : FCe(rgce), FCb(rgcb), FHost(host), FNames(names)
    {}

    std::optional<std::u16string> Run()
    {
        while (!FFailed && !FCe.AtEnd()) Token(FCe.U8());
        if (FFailed) return std::nullopt;
        if (FFailed || FCe.Failed() || FCb.Failed() || FStack.size() != 1) return std::nullopt;
        return u"=" + Take(false).Text;
    }

private:
    void Fail() { FFailed = true; }

    void Push(std::u16string text, uint8_t prec = kPrimary)
    {
        if (text.size() > kMaxFormulaTextLength) return Fail();
        FStack.push_back({std::move(text), prec});
    }

    // The top operand; a union gets its parentheses unless a union or parenthesis consumes it.
    TOperand Take(bool unionAllowed)
    {
        if (FStack.empty()) {
            Fail();
            return {};
        }
        TOperand o = std::move(FStack.back());
        FStack.pop_back();
        if (o.Prec == kUnion && !unionAllowed) o = {u"(" + o.Text + u")", kPrimary};
        return o;
    }

    static std::u16string Wrapped(const TOperand& o, bool parens) { return parens ? u"(" + o.Text + u")" : o.Text; }

    void Binary(std::u16string_view op, uint8_t prec)
    {
        if (FStack.size() < 2) return Fail();
        TOperand right = Take(prec == kUnion);
        TOperand left = Take(prec == kUnion);
        Push(Wrapped(left, left.Prec < prec) + std::u16string(op) + Wrapped(right, right.Prec <= prec), prec);
    }

    void Prefix(char16_t op)
    {
        if (FStack.empty()) return Fail();
        TOperand o = Take(false);
        Push(std::u16string(1, op) + Wrapped(o, o.Prec < kUnary), kUnary);
    }

    void Percent()
    {
        if (FStack.empty()) return Fail();
        TOperand o = Take(false);
        Push(Wrapped(o, o.Prec < kPercent) + u"%", kPercent);
    }

    // name(arg1,arg2,...) from the top `count` operands.
    void Call(std::u16string name, size_t count)
    {
        if (FStack.size() < count) return Fail();
        std::vector<TOperand> args(count);
        for (size_t i = count; i-- > 0;) args[i] = Take(false);
        name += u'(';
        for (size_t i = 0; i < count; ++i) {
            if (i) name += u',';
            name += args[i].Text;
        }
        name += u')';
        Push(std::move(name));
    }

    void Function(uint16_t id, size_t argc)
    {
        if (id == kUserDefinedFunction) {
            // The function's name is the first argument, pushed by PtgName or PtgNameX.
            if (argc == 0 || FStack.size() < argc) return Fail();
            std::vector<TOperand> args(argc - 1);
            for (size_t i = argc - 1; i-- > 0;) args[i] = Take(false);
            TOperand name = Take(false);
            for (TOperand& a : args) FStack.push_back(std::move(a));
            return Call(std::move(name.Text), argc - 1);
        }
        const TBiff8Function* f = Biff8FunctionById(id);
        if (!f) return Fail();
        Call(Ascii(f->Name), argc);
    }

    std::u16string Cell(uint16_t rw, uint16_t col, bool relativeToHost)
    {
        const bool rowRel = col & kRowRelative, colRel = col & kColumnRelative;
        uint32_t r = rw, c = col & kColumnMask;
        if (relativeToHost) {
            if (rowRel) r = uint16_t(FHost.Row + int16_t(rw));
            if (colRel) c = uint8_t(FHost.Col + int8_t(col & 0xFF));
        }
        return CellReferenceText(r, c, rowRel, colRel);
    }

    std::u16string Area(uint16_t rw1, uint16_t rw2, uint16_t col1, uint16_t col2, bool relativeToHost)
    {
        const bool rowRel1 = col1 & kRowRelative, rowRel2 = col2 & kRowRelative;
        const bool colRel1 = col1 & kColumnRelative, colRel2 = col2 & kColumnRelative;
        uint32_t r1 = rw1, r2 = rw2, c1 = col1 & kColumnMask, c2 = col2 & kColumnMask;
        if (relativeToHost) {
            if (rowRel1) r1 = uint16_t(FHost.Row + int16_t(rw1));
            if (rowRel2) r2 = uint16_t(FHost.Row + int16_t(rw2));
            if (colRel1) c1 = uint8_t(FHost.Col + int8_t(col1 & 0xFF));
            if (colRel2) c2 = uint8_t(FHost.Col + int8_t(col2 & 0xFF));
        }
        // Every row of the format's 65,536 is a whole column, every one of its 256 columns a whole row.
        if (r1 == 0 && r2 == 0xFFFF)
            return (colRel1 ? u"" : u"$") + ColumnText(c1) + u":" + (colRel2 ? u"" : u"$") + ColumnText(c2);
        if (c1 == 0 && c2 == 0xFF) {
            std::u16string s = (rowRel1 ? u"" : u"$") + Ascii(std::to_string(r1 + 1));
            return s + u":" + (rowRel2 ? u"" : u"$") + Ascii(std::to_string(r2 + 1));
        }
        return CellReferenceText(r1, c1, rowRel1, colRel1) + u":" + CellReferenceText(r2, c2, rowRel2, colRel2);
    }

    // "Sheet1!" for an EXTERNSHEET index; empty when it cannot be resolved.
    std::u16string SheetPrefix(uint16_t ixti)
    {
        std::u16string sheet = FNames ? FNames->ExternSheetText(ixti) : std::u16string();
        return sheet.empty() ? sheet : sheet + u'!';
    }

    void Attr()
    {
        const uint8_t flags = FCe.U8();
        if (flags & ptg::AttrChoose) {
            const uint16_t count = FCe.U16();
            FCe.Skip((size_t(count) + 1) * 2);
            return;
        }
        FCe.U16();
        if (flags & ptg::AttrSum) Call(u"SUM", 1);
        // Spaces and line breaks (AttrSpace) are dropped: the text is rebuilt from the tokens alone.
    }

    void ArrayConstant()
    {
        FCe.Skip(7);
        const size_t cols = size_t(FCb.U8()) + 1;
        const size_t rows = size_t(FCb.U16()) + 1;
        // Each value takes at least 4 bytes, which bounds the loop by the data really present.
        if (FCb.Failed() || rows * cols > FCb.Left() / 4) return Fail();
        std::u16string text = u"{";
        for (size_t r = 0; r < rows && !FFailed; ++r) {
            if (r) text += u';';
            for (size_t c = 0; c < cols && !FFailed; ++c) {
                if (c) text += u',';
                ArrayValue(text);
            }
        }
        if (FCb.Failed()) return Fail();
        Push(text + u"}");
    }

    void ArrayValue(std::u16string& text)
    {
        switch (FCb.U8()) {
        case serar::Num: {
            std::u16string n = NumberText(FCb.F64());
            if (n.empty()) return Fail();
            text += n;
            return;
        }
        case serar::Str: {
            const uint16_t cch = FCb.U16();
            const bool wide = FCb.U8() & 1;
            text += Quoted(FCb.Chars(cch, wide));
            return;
        }
        case serar::Bool:
            text += FCb.U8() ? u"TRUE" : u"FALSE";
            FCb.Skip(7);
            return;
        case serar::Err: {
            std::u16string_view e = BiffErrorText(FCb.U8());
            if (e.empty()) return Fail();
            text += e;
            FCb.Skip(7);
            return;
        }
        default: return Fail();  // empty elements cannot be written in a formula's array constant
        }
    }

    void Token(uint8_t id)
    {
        switch (id) {
        case ptg::Add: return Binary(u"+", kAdditive);
        case ptg::Sub: return Binary(u"-", kAdditive);
        case ptg::Mul: return Binary(u"*", kMultiplicative);
        case ptg::Div: return Binary(u"/", kMultiplicative);
        case ptg::Power: return Binary(u"^", kPower);
        case ptg::Concat: return Binary(u"&", kConcat);
        case ptg::Lt: return Binary(u"<", kCompare);
        case ptg::Le: return Binary(u"<=", kCompare);
        case ptg::Eq: return Binary(u"=", kCompare);
        case ptg::Ge: return Binary(u">=", kCompare);
        case ptg::Gt: return Binary(u">", kCompare);
        case ptg::Ne: return Binary(u"<>", kCompare);
        case ptg::Isect: return Binary(u" ", kIsect);
        case ptg::Union: return Binary(u",", kUnion);
        case ptg::Range: return Binary(u":", kRange);
        case ptg::Uplus: return Prefix(u'+');
        case ptg::Uminus: return Prefix(u'-');
        case ptg::Percent: return Percent();
        case ptg::Paren: {
            if (FStack.empty()) return Fail();
            TOperand o = Take(true);
            return Push(u"(" + o.Text + u")");
        }
        case ptg::MissArg: return Push(u"");
        case ptg::Str: {
            const uint8_t cch = FCe.U8();
            const bool wide = FCe.U8() & 1;
            return Push(Quoted(FCe.Chars(cch, wide)));
        }
        case ptg::Attr: return Attr();
        case ptg::Err: {
            std::u16string_view e = BiffErrorText(FCe.U8());
            if (e.empty()) return Fail();
            return Push(std::u16string(e));
        }
        case ptg::Bool: return Push(FCe.U8() ? u"TRUE" : u"FALSE");
        case ptg::Int: return Push(Ascii(std::to_string(FCe.U16())));
        case ptg::Num: {
            std::u16string n = NumberText(FCe.F64());
            if (n.empty()) return Fail();
            return Push(std::move(n));
        }
        default: break;
        }
        if (id < 0x20 || id >= 0x80) return Fail();  // PtgExp, PtgTbl, extended and unknown tokens
        switch (id & 0x1F) {
        case ptg::Array: return ArrayConstant();
        case ptg::Func: {
            const TBiff8Function* f = Biff8FunctionById(FCe.U16());
            if (!f || !f->FixedArgs()) return Fail();
            return Call(Ascii(f->Name), f->MinArgs);
        }
        case ptg::FuncVar: {
            const size_t argc = FCe.U8() & 0x7F;
            const uint16_t tab = FCe.U16();
            if (tab & 0x8000) return Fail();  // a macro command
            return Function(tab, argc);
        }
        case ptg::Name: {
            std::u16string name = FNames ? FNames->DefinedNameText(FCe.U32()) : std::u16string();
            if (name.empty()) return Fail();
            return Push(std::move(name));
        }
        case ptg::NameX: {
            const uint16_t ixti = FCe.U16();
            const uint32_t index = FCe.U32();
            std::u16string name = FNames && !FCe.Failed() ? FNames->ExternNameText(ixti, index) : std::u16string();
            if (name.empty()) return Fail();
            return Push(std::move(name));
        }
        case ptg::Ref:
        case ptg::RefN: {
            const uint16_t rw = FCe.U16(), col = FCe.U16();
            return Push(Cell(rw, col, (id & 0x1F) == ptg::RefN));
        }
        case ptg::Area:
        case ptg::AreaN: {
            const uint16_t rw1 = FCe.U16(), rw2 = FCe.U16(), col1 = FCe.U16(), col2 = FCe.U16();
            return Push(Area(rw1, rw2, col1, col2, (id & 0x1F) == ptg::AreaN));
        }
        case ptg::RefErr: FCe.Skip(4); return Push(u"#REF!");
        case ptg::AreaErr: FCe.Skip(8); return Push(u"#REF!");
        case ptg::Ref3d:
        case ptg::Area3d:
        case ptg::RefErr3d:
        case ptg::AreaErr3d: return Reference3d(id & 0x1F);
        case ptg::MemArea: {
            FCe.Skip(6);
            // The areas the value was computed from, kept after the expression; not part of the text.
            const uint16_t count = FCb.U16();
            FCb.Skip(size_t(count) * 8);
            return;
        }
        case ptg::MemErr:
        case ptg::MemNoMem: FCe.Skip(6); return;
        case ptg::MemFunc: FCe.Skip(2); return;
        default: return Fail();
        }
    }

    void Reference3d(uint8_t base)
    {
        const uint16_t ixti = FCe.U16();
        std::u16string ref;
        if (base == ptg::Ref3d || base == ptg::RefErr3d) {
            const uint16_t rw = FCe.U16(), col = FCe.U16();
            ref = base == ptg::Ref3d ? Cell(rw, col, FHost.Shared) : u"#REF!";
        } else {
            const uint16_t rw1 = FCe.U16(), rw2 = FCe.U16(), col1 = FCe.U16(), col2 = FCe.U16();
            ref = base == ptg::Area3d ? Area(rw1, rw2, col1, col2, FHost.Shared) : u"#REF!";
        }
        if (FCe.Failed()) return Fail();
        std::u16string prefix = SheetPrefix(ixti);
        Push(prefix.empty() ? u"#REF!" : prefix + ref);
    }

    TCursor FCe;
    TCursor FCb;
    TFormulaHost FHost;
    const TBiff8FormulaNames* FNames;
    std::vector<TOperand> FStack;
    bool FFailed = false;
};

bool IsPlainNameChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' ||
           c >= 0x80;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "A1", "XFD100": letters then digits, which a formula would read as a cell.
bool LooksLikeA1(std::u16string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsLetter(s[i])) ++i;
    if (i == 0 || i > 3 || i == s.size()) return false;
    for (size_t j = i; j < s.size(); ++j)
        if (!IsDigit(s[j])) return false;
    return true;
}

// "R", "C", "R1C1", "RC2": what a formula in R1C1 notation would read as a reference.
bool LooksLikeR1C1(std::u16string_view s)
{
    size_t i = 0;
    auto part = [&](char16_t upper) {
        if (i < s.size() && (s[i] == upper || s[i] == char16_t(upper + 32))) {
            ++i;
            while (i < s.size() && IsDigit(s[i])) ++i;
            return true;
        }
        return false;
    };
    const bool row = part(u'R');
    const bool col = part(u'C');
    return (row || col) && i == s.size();
}

}  // namespace

std::optional<std::u16string> DecodeFormula(std::span<const uint8_t> rgce, std::span<const uint8_t> rgcb,
                                            TFormulaHost host, const TBiff8FormulaNames* names)
{
    return TDecoder(rgce, rgcb, host, names).Run();
}

std::optional<TFormulaAnchor> FormulaAnchor(std::span<const uint8_t> rgce)
{
    if (rgce.size() < 5 || (rgce[0] != ptg::Exp && rgce[0] != ptg::Tbl)) return std::nullopt;
    return TFormulaAnchor{uint16_t(rgce[1] | (rgce[2] << 8)), uint16_t(rgce[3] | (rgce[4] << 8)), rgce[0] == ptg::Tbl};
}

std::u16string ColumnText(uint32_t col)
{
    std::u16string s;
    uint32_t n = col + 1;
    while (n > 0) {
        s.insert(s.begin(), char16_t(u'A' + (n - 1) % 26));
        n = (n - 1) / 26;
    }
    return s;
}

std::u16string CellReferenceText(uint32_t row, uint32_t col, bool rowRelative, bool colRelative)
{
    std::u16string s = colRelative ? u"" : u"$";
    s += ColumnText(col);
    if (!rowRelative) s += u'$';
    return s + Ascii(std::to_string(row + 1));
}

std::u16string QuoteSheetName(std::u16string_view name)
{
    bool plain = !name.empty() && !IsDigit(name[0]) && !LooksLikeA1(name) && !LooksLikeR1C1(name);
    for (char16_t c : name) plain = plain && IsPlainNameChar(c);
    if (plain) return std::u16string(name);
    std::u16string s = u"'";
    for (char16_t c : name) {
        if (c == u'\'') s += u'\'';
        s += c;
    }
    return s + u"'";
}

std::u16string SheetRangeText(std::u16string_view first, std::u16string_view last)
{
    if (first == last) return QuoteSheetName(first);
    std::u16string a = QuoteSheetName(first), b = QuoteSheetName(last);
    if (a.front() != u'\'' && b.front() != u'\'') return a + u":" + b;
    std::u16string both = std::u16string(first) + u":" + std::u16string(last);
    std::u16string s = u"'";
    for (char16_t c : both) {
        if (c == u'\'') s += u'\'';
        s += c;
    }
    return s + u"'";
}

std::u16string_view BiffErrorText(uint8_t code)
{
    switch (code) {
    case 0x00: return u"#NULL!";
    case 0x07: return u"#DIV/0!";
    case 0x0F: return u"#VALUE!";
    case 0x17: return u"#REF!";
    case 0x1D: return u"#NAME?";
    case 0x24: return u"#NUM!";
    case 0x2A: return u"#N/A";
    default: return {};
    }
}

std::u16string NumberText(double value)
{
    if (!std::isfinite(value)) return {};
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::u16string s;
    for (const char* p = buf; p != res.ptr; ++p) s += *p == 'e' ? u'E' : char16_t(*p);
    return s;
}

}  // namespace varnex::biff8
