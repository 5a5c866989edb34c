#include "xls/formula/biff8_formula_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "base/sheet_limits.h"
#include "xls/formula/biff8_functions.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::biff8 {

namespace {

constexpr size_t kMaxStringConstant = 255;
constexpr size_t kMaxArguments = 30;
constexpr int kMaxParseDepth = 200;
// The larger grid's last row and column: a span from the first to these is a whole column or row.
constexpr uint32_t kBigLastRow = 1048575;
constexpr uint32_t kBigLastCol = 16383;

enum class TNodeKind : uint8_t {
    Number,
    String,
    Bool,
    Error,
    Missing,
    RefErr,  // a deleted reference on a sheet: Sheet1!#REF!
    Ref,     // one cell
    Area,    // cells, whole columns or whole rows
    Name,    // defined name
    Array,   // array constant
    Unary,   // Op: Uplus or Uminus
    Percent,
    Binary,  // Op: the operator's token
    Paren,
    Union,  // inside parentheses: the operands, joined
    Func
};

struct TArrayValue {
    uint8_t Kind = serar::Num;
    double Number = 0;
    std::u16string Text;
    uint8_t Code = 0;  // boolean or error code
};

struct TNode {
    TNodeKind Kind = TNodeKind::Number;
    uint8_t Op = 0;
    double Number = 0;
    std::u16string Text;
    uint8_t Code = 0;  // boolean or error code
    // References: rows and columns 0-based with their relative flags, and the sheets of a 3-D one.
    uint16_t Row1 = 0, Row2 = 0, Col1 = 0, Col2 = 0;
    bool ThreeD = false;
    TSheetSpan Sheets;
    uint32_t NameIndex = 0;
    const TBiff8Function* Function = nullptr;
    size_t ArrayCols = 0;
    std::vector<TArrayValue> ArrayValues;
    std::vector<std::unique_ptr<TNode>> Children;
};

using TNodePtr = std::unique_ptr<TNode>;

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c)
{
    return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'.' || c == u'\\' || c == u'$' || c == u'?' || c >= 0x80;
}
bool IsSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameText(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

uint8_t ErrorCode(std::u16string_view text, bool& ok)
{
    static constexpr std::pair<std::u16string_view, uint8_t> kErrors[] = {
        {u"#NULL!", 0x00}, {u"#DIV/0!", 0x07}, {u"#VALUE!", 0x0F}, {u"#REF!", 0x17},
        {u"#NAME?", 0x1D}, {u"#NUM!", 0x24},   {u"#N/A", 0x2A}};
    for (const auto& [name, code] : kErrors)
        if (text.substr(0, name.size()).size() == name.size() && SameText(text.substr(0, name.size()), name)) {
            ok = true;
            return code;
        }
    ok = false;
    return 0;
}

size_t ErrorLength(uint8_t code)
{
    switch (code) {
    case 0x00: return 6;
    case 0x07: return 7;
    case 0x0F: return 7;
    case 0x17: return 5;
    case 0x1D: return 6;
    case 0x24: return 5;
    default: return 4;
    }
}

// One end of a cell reference: optional "$", column letters, optional "$", row digits (either part may be
// missing for whole rows and columns). Values are 0-based, -1 when the part is missing.
struct TCellPart {
    int64_t Col = -1, Row = -1;
    bool ColAbsolute = false, RowAbsolute = false;
};

class TParser {
public:
    TParser(std::u16string_view text, int hostSheet, const TBiff8FormulaBook& book)
        : FText(text), FHostSheet(hostSheet), FBook(book)
    {}

    TNodePtr Run()
    {
        SkipSpaces();
        if (AtEnd()) return nullptr;
        TNodePtr root = Comparison();
        SkipSpaces();
        if (!root || !AtEnd()) return nullptr;
        return root;
    }

private:
    std::u16string_view FText;
    size_t FPos = 0;
    int FHostSheet;
    const TBiff8FormulaBook& FBook;
    int FDepth = 0;

    bool AtEnd() const { return FPos >= FText.size(); }
    char16_t Peek(size_t ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : u'\0'; }
    bool SkipSpaces()
    {
        const size_t start = FPos;
        while (!AtEnd() && IsSpace(FText[FPos])) ++FPos;
        return FPos != start;
    }
    // Spaces before a character that is not taken stay: they may be the intersection operator.
    bool Take(char16_t c)
    {
        const size_t before = FPos;
        SkipSpaces();
        if (Peek() != c) {
            FPos = before;
            return false;
        }
        ++FPos;
        return true;
    }

    static TNodePtr Make(TNodeKind kind)
    {
        auto n = std::make_unique<TNode>();
        n->Kind = kind;
        return n;
    }
    static TNodePtr Join(TNodeKind kind, uint8_t op, TNodePtr a, TNodePtr b = nullptr)
    {
        TNodePtr n = Make(kind);
        n->Op = op;
        n->Children.push_back(std::move(a));
        if (b) n->Children.push_back(std::move(b));
        return n;
    }

    TNodePtr Comparison()
    {
        if (++FDepth > kMaxParseDepth) return nullptr;
        TNodePtr left = Concatenation();
        while (left) {
            SkipSpaces();
            uint8_t op = 0;
            size_t len = 1;
            const char16_t c = Peek(), d = Peek(1);
            if (c == u'<' && d == u'=') op = ptg::Le, len = 2;
            else if (c == u'>' && d == u'=') op = ptg::Ge, len = 2;
            else if (c == u'<' && d == u'>') op = ptg::Ne, len = 2;
            else if (c == u'<') op = ptg::Lt;
            else if (c == u'>') op = ptg::Gt;
            else if (c == u'=') op = ptg::Eq;
            else break;
            FPos += len;
            TNodePtr right = Concatenation();
            if (!right) return nullptr;
            left = Join(TNodeKind::Binary, op, std::move(left), std::move(right));
        }
        --FDepth;
        return left;
    }

    TNodePtr Concatenation()
    {
        TNodePtr left = Additive();
        while (left && Take(u'&')) {
            TNodePtr right = Additive();
            if (!right) return nullptr;
            left = Join(TNodeKind::Binary, ptg::Concat, std::move(left), std::move(right));
        }
        return left;
    }

    TNodePtr Additive()
    {
        TNodePtr left = Multiplicative();
        while (left) {
            SkipSpaces();
            if (Peek() != u'+' && Peek() != u'-') break;
            const uint8_t op = Peek() == u'+' ? ptg::Add : ptg::Sub;
            ++FPos;
            TNodePtr right = Multiplicative();
            if (!right) return nullptr;
            left = Join(TNodeKind::Binary, op, std::move(left), std::move(right));
        }
        return left;
    }

    TNodePtr Multiplicative()
    {
        TNodePtr left = Power();
        while (left) {
            SkipSpaces();
            if (Peek() != u'*' && Peek() != u'/') break;
            const uint8_t op = Peek() == u'*' ? ptg::Mul : ptg::Div;
            ++FPos;
            TNodePtr right = Power();
            if (!right) return nullptr;
            left = Join(TNodeKind::Binary, op, std::move(left), std::move(right));
        }
        return left;
    }

    TNodePtr Power()
    {
        TNodePtr left = Percent();
        while (left && Take(u'^')) {
            TNodePtr right = Percent();
            if (!right) return nullptr;
            left = Join(TNodeKind::Binary, ptg::Power, std::move(left), std::move(right));
        }
        return left;
    }

    TNodePtr Percent()
    {
        TNodePtr operand = Unary();
        while (operand && Take(u'%')) operand = Join(TNodeKind::Percent, ptg::Percent, std::move(operand));
        return operand;
    }

    TNodePtr Unary()
    {
        SkipSpaces();
        if (Peek() == u'-' || Peek() == u'+') {
            const uint8_t op = Peek() == u'-' ? ptg::Uminus : ptg::Uplus;
            ++FPos;
            if (++FDepth > kMaxParseDepth) return nullptr;
            TNodePtr operand = Unary();
            --FDepth;
            if (!operand) return nullptr;
            return Join(TNodeKind::Unary, op, std::move(operand));
        }
        return Intersection();
    }

    // Operands separated by spaces alone intersect.
    TNodePtr Intersection()
    {
        TNodePtr left = Range();
        while (left) {
            const size_t before = FPos;
            if (!SkipSpaces() || !StartsOperand(Peek())) {
                FPos = before;
                break;
            }
            TNodePtr right = Range();
            if (!right || IsConstant(left) || IsConstant(right)) return nullptr;
            left = Join(TNodeKind::Binary, ptg::Isect, std::move(left), std::move(right));
        }
        return left;
    }

    static bool StartsOperand(char16_t c)
    {
        return IsLetter(c) || IsDigit(c) || c == u'$' || c == u'\'' || c == u'(' || c == u'_' || c == u'\\';
    }

    // Constants cannot be the ends of a range or an intersection.
    static bool IsConstant(const TNodePtr& n)
    {
        return n->Kind == TNodeKind::Number || n->Kind == TNodeKind::String || n->Kind == TNodeKind::Bool ||
               n->Kind == TNodeKind::Error || n->Kind == TNodeKind::Array;
    }

    TNodePtr Range()
    {
        TNodePtr left = Primary();
        while (left && Take(u':')) {
            TNodePtr right = Primary();
            if (!right || IsConstant(left) || IsConstant(right)) return nullptr;
            left = Join(TNodeKind::Binary, ptg::Range, std::move(left), std::move(right));
        }
        return left;
    }

    TNodePtr Primary()
    {
        SkipSpaces();
        const char16_t c = Peek();
        if (c == u'(') return Parenthesised();
        if (c == u'"') return StringConstant();
        if (c == u'#') return ErrorConstant();
        if (c == u'{') return ArrayConstant();
        if (c == u'\'') return QuotedSheetReference();
        if (c == u'[') return nullptr;  // another workbook
        if (IsDigit(c) || c == u'.' || c == u'$' || IsLetter(c) || c == u'_' || c == u'\\' || c >= 0x80) return Word();
        return nullptr;
    }

    TNodePtr Parenthesised()
    {
        ++FPos;
        if (++FDepth > kMaxParseDepth) return nullptr;
        TNodePtr inner = Comparison();
        // Some producers spell the union "~".
        auto takeUnion = [this] { return Take(u',') || Take(u'~'); };
        if (inner && takeUnion()) {
            TNodePtr u = Make(TNodeKind::Union);
            u->Children.push_back(std::move(inner));
            do {
                TNodePtr next = Comparison();
                if (!next) return nullptr;
                u->Children.push_back(std::move(next));
            } while (takeUnion());
            inner = std::move(u);
        }
        --FDepth;
        if (!inner || !Take(u')')) return nullptr;
        return Join(TNodeKind::Paren, ptg::Paren, std::move(inner));
    }

    // A quoted text with "" for a quote; nullopt when it does not end.
    std::optional<std::u16string> QuotedText(char16_t quote)
    {
        ++FPos;
        std::u16string s;
        while (!AtEnd()) {
            const char16_t ch = FText[FPos++];
            if (ch == quote) {
                if (Peek() != quote) return s;
                ++FPos;
            }
            s += ch;
        }
        return std::nullopt;
    }

    TNodePtr StringConstant()
    {
        auto s = QuotedText(u'"');
        if (!s || s->size() > kMaxStringConstant) return nullptr;
        TNodePtr n = Make(TNodeKind::String);
        n->Text = std::move(*s);
        return n;
    }

    TNodePtr ErrorConstant()
    {
        bool ok = false;
        const uint8_t code = ErrorCode(FText.substr(FPos), ok);
        if (!ok) return nullptr;
        FPos += ErrorLength(code);
        TNodePtr n = Make(TNodeKind::Error);
        n->Code = code;
        return n;
    }

    std::optional<double> NumberText()
    {
        const size_t start = FPos;
        while (IsDigit(Peek())) ++FPos;
        if (Peek() == u'.') {
            ++FPos;
            while (IsDigit(Peek())) ++FPos;
        }
        if ((Peek() == u'E' || Peek() == u'e') &&
            (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
            FPos += 2;
            while (IsDigit(Peek())) ++FPos;
        }
        std::string digits;
        for (size_t i = start; i < FPos; ++i) digits += char(FText[i]);
        if (digits.empty() || digits == ".") return std::nullopt;
        char* end = nullptr;
        const double v = std::strtod(digits.c_str(), &end);
        if (end != digits.c_str() + digits.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    }

    TNodePtr ArrayConstant()
    {
        ++FPos;
        TNodePtr n = Make(TNodeKind::Array);
        size_t col = 0;
        for (;;) {
            SkipSpaces();
            TArrayValue v;
            bool negative = false;
            if (Peek() == u'-' || Peek() == u'+') {
                negative = Peek() == u'-';
                ++FPos;
            }
            const char16_t c = Peek();
            if (c == u'"') {
                auto s = QuotedText(u'"');
                if (negative || !s || s->size() > kMaxStringConstant) return nullptr;
                v.Kind = serar::Str;
                v.Text = std::move(*s);
            } else if (c == u'#') {
                bool ok = false;
                v.Code = ErrorCode(FText.substr(FPos), ok);
                if (negative || !ok) return nullptr;
                FPos += ErrorLength(v.Code);
                v.Kind = serar::Err;
            } else if (IsDigit(c) || c == u'.') {
                auto d = NumberText();
                if (!d) return nullptr;
                v.Number = negative ? -*d : *d;
            } else {
                size_t end = FPos;
                while (end < FText.size() && IsLetter(FText[end])) ++end;
                const std::u16string_view word = FText.substr(FPos, end - FPos);
                if (negative || (!SameText(word, u"TRUE") && !SameText(word, u"FALSE"))) return nullptr;
                v.Kind = serar::Bool;
                v.Code = SameText(word, u"TRUE") ? 1 : 0;
                FPos = end;
            }
            n->ArrayValues.push_back(std::move(v));
            ++col;
            SkipSpaces();
            const char16_t sep = Peek();
            ++FPos;
            if (sep == u',') continue;
            if (n->ArrayCols == 0) n->ArrayCols = col;
            if (col != n->ArrayCols) return nullptr;
            col = 0;
            if (sep == u';') continue;
            if (sep == u'}') break;
            return nullptr;
        }
        const size_t rows = n->ArrayValues.size() / n->ArrayCols;
        if (n->ArrayCols > 256 || rows > 65536) return nullptr;
        return n;
    }

    // 'Sheet name'!A1 or 'First:Last'!A1.
    TNodePtr QuotedSheetReference()
    {
        auto name = QuotedText(u'\'');
        if (!name || Peek() != u'!') return nullptr;
        ++FPos;
        const size_t colon = name->find(u':');
        std::optional<TSheetSpan> sheets =
            colon == std::u16string::npos
                ? Sheets(*name, *name)
                : Sheets(std::u16string_view(*name).substr(0, colon), std::u16string_view(*name).substr(colon + 1));
        if (!sheets) return nullptr;
        return SheetReference(*sheets);
    }

    std::optional<TSheetSpan> Sheets(std::u16string_view first, std::u16string_view last) const
    {
        if (first.find(u'[') != std::u16string_view::npos) return std::nullopt;  // another workbook
        const int a = FBook.SheetIndex(first), b = FBook.SheetIndex(last);
        if (a < 0 || b < 0) return std::nullopt;
        return TSheetSpan{std::min(a, b), std::max(a, b)};
    }

    // The reference after a sheet prefix.
    TNodePtr SheetReference(TSheetSpan sheets)
    {
        if (FText.substr(FPos, 5) == u"#REF!") {
            FPos += 5;
            TNodePtr n = Make(TNodeKind::RefErr);
            n->ThreeD = true;
            n->Sheets = sheets;
            return n;
        }
        const size_t start = FPos;
        while (!AtEnd() && IsWordChar(FText[FPos])) ++FPos;
        TNodePtr n = Reference(FText.substr(start, FPos - start));
        if (!n) return nullptr;  // a name of a sheet, #REF! and others are not written
        n->ThreeD = true;
        n->Sheets = sheets;
        return n;
    }

    static std::optional<TCellPart> CellPart(std::u16string_view s)
    {
        TCellPart p;
        size_t i = 0;
        if (i < s.size() && s[i] == u'$') p.ColAbsolute = true, ++i;
        size_t letters = 0;
        int64_t col = 0;
        while (i < s.size() && IsLetter(s[i])) {
            col = col * 26 + (Upper(s[i]) - u'A' + 1);
            ++i;
            if (++letters > 3) return std::nullopt;
        }
        if (letters) p.Col = col - 1;
        else if (p.ColAbsolute) p.RowAbsolute = true, p.ColAbsolute = false;
        if (letters && i < s.size() && s[i] == u'$') p.RowAbsolute = true, ++i;
        size_t digits = 0;
        int64_t row = 0;
        while (i < s.size() && IsDigit(s[i])) {
            row = row * 10 + (s[i] - u'0');
            ++i;
            if (++digits > 7) return std::nullopt;
        }
        if (digits) {
            if (row == 0) return std::nullopt;
            p.Row = row - 1;
        }
        if (i != s.size() || (!letters && !digits) || (!letters && p.RowAbsolute && !digits)) return std::nullopt;
        return p;
    }

    static uint16_t ColumnField(int64_t col, bool colAbsolute, bool rowAbsolute)
    {
        return uint16_t(col | (colAbsolute ? 0 : kColumnRelative) | (rowAbsolute ? 0 : kRowRelative));
    }

    // A cell, area, whole-column or whole-row reference starting with `word` (and ":" with its other end).
    TNodePtr Reference(std::u16string_view word)
    {
        std::optional<TCellPart> a = CellPart(word);
        if (!a) return nullptr;
        std::optional<TCellPart> b;
        const size_t save = FPos;
        if (Peek() == u':') {
            ++FPos;
            const size_t start = FPos;
            while (!AtEnd() && (IsLetter(FText[FPos]) || IsDigit(FText[FPos]) || FText[FPos] == u'$')) ++FPos;
            b = CellPart(FText.substr(start, FPos - start));
            // Only ends of one kind make an area; anything else is the range operator.
            if (!b || (b->Col < 0) != (a->Col < 0) || (b->Row < 0) != (a->Row < 0) || Peek() == u'(' ||
                Peek() == u'!' || IsWordChar(Peek())) {
                b.reset();
                FPos = save;
            }
        }
        if (!b && (a->Col < 0 || a->Row < 0)) return nullptr;
        TNodePtr n = Make(b ? TNodeKind::Area : TNodeKind::Ref);
        if (!b) {
            if (a->Row >= kXlsMaxRows || a->Col >= kXlsMaxColumns) return nullptr;
            n->Row1 = uint16_t(a->Row);
            n->Col1 = ColumnField(a->Col, a->ColAbsolute, a->RowAbsolute);
            return n;
        }
        int64_t r1 = a->Row, r2 = b->Row, c1 = a->Col, c2 = b->Col;
        // Whole columns keep their rows absolute and whole rows their columns, which readers look for.
        bool wholeColumns = r1 < 0 || (std::min(r1, r2) == 0 && std::max(r1, r2) == kBigLastRow);
        bool wholeRows = c1 < 0 || (std::min(c1, c2) == 0 && std::max(c1, c2) == kBigLastCol);
        if (wholeColumns) r1 = 0, r2 = kXlsMaxRows - 1;
        if (wholeRows) c1 = 0, c2 = kXlsMaxColumns - 1;
        if (std::max(r1, r2) >= kXlsMaxRows || std::max(c1, c2) >= kXlsMaxColumns) return nullptr;
        n->Row1 = uint16_t(r1);
        n->Row2 = uint16_t(r2);
        n->Col1 = ColumnField(c1, a->ColAbsolute || wholeRows, a->RowAbsolute || wholeColumns);
        n->Col2 = ColumnField(c2, b->ColAbsolute || wholeRows, b->RowAbsolute || wholeColumns);
        return n;
    }

    // A number, reference, function call, boolean or defined name.
    TNodePtr Word()
    {
        const size_t start = FPos;
        if (IsDigit(Peek()) || Peek() == u'.') {
            // A row range ("1:3") reads like a number up to its colon.
            size_t end = FPos;
            while (end < FText.size() && (IsDigit(FText[end]) || FText[end] == u'$')) ++end;
            if (end < FText.size() && FText[end] == u':' && FText[end - 1] != u'$') {
                FPos = end;
                TNodePtr rows = Reference(FText.substr(start, end - start));
                if (rows) return rows;
                FPos = start;
            }
            if (Peek() != u'$') {
                auto v = NumberText();
                if (!v) return nullptr;
                TNodePtr n = Make(TNodeKind::Number);
                n->Number = *v;
                return n;
            }
        }
        while (!AtEnd() && IsWordChar(FText[FPos])) ++FPos;
        const std::u16string_view word = FText.substr(start, FPos - start);
        if (word.empty()) return nullptr;
        if (Peek() == u'!') {
            ++FPos;
            auto sheets = Sheets(word, word);
            return sheets ? SheetReference(*sheets) : nullptr;
        }
        if (Peek() == u':') {
            // Sheet1:Sheet3!A1, a sheet range; otherwise an area or the range operator.
            size_t end = FPos + 1;
            while (end < FText.size() && IsWordChar(FText[end])) ++end;
            if (end < FText.size() && FText[end] == u'!') {
                auto sheets = Sheets(word, FText.substr(FPos + 1, end - FPos - 1));
                FPos = end + 1;
                return sheets ? SheetReference(*sheets) : nullptr;
            }
        }
        if (Peek() == u'[') return nullptr;  // a structured reference
        SkipSpacesBeforeParen();
        if (Peek() == u'(') return FunctionCall(word);
        if (TNodePtr ref = Reference(word)) return ref;
        if (SameText(word, u"TRUE") || SameText(word, u"FALSE")) {
            TNodePtr n = Make(TNodeKind::Bool);
            n->Code = SameText(word, u"TRUE") ? 1 : 0;
            return n;
        }
        if (!IsLetter(word[0]) && word[0] != u'_' && word[0] != u'\\' && word[0] < 0x80) return nullptr;
        if (word.find(u'$') != std::u16string_view::npos) return nullptr;
        const uint32_t index = FBook.DefinedNameIndex(word, FHostSheet);
        if (index == 0) return nullptr;
        TNodePtr n = Make(TNodeKind::Name);
        n->NameIndex = index;
        return n;
    }

    void SkipSpacesBeforeParen()
    {
        size_t p = FPos;
        while (p < FText.size() && IsSpace(FText[p])) ++p;
        if (p < FText.size() && FText[p] == u'(') FPos = p;
    }

    TNodePtr FunctionCall(std::u16string_view name)
    {
        const TBiff8Function* f = Biff8FunctionByName(name);
        if (!f) return nullptr;
        ++FPos;
        if (++FDepth > kMaxParseDepth) return nullptr;
        TNodePtr n = Make(TNodeKind::Func);
        n->Function = f;
        SkipSpaces();
        if (Peek() == u')') {
            ++FPos;
        } else {
            for (;;) {
                SkipSpaces();
                if (Peek() == u',' || Peek() == u')') {
                    n->Children.push_back(Make(TNodeKind::Missing));
                } else {
                    TNodePtr arg = Comparison();
                    if (!arg) return nullptr;
                    n->Children.push_back(std::move(arg));
                }
                if (Take(u',')) continue;
                if (Take(u')')) break;
                return nullptr;
            }
        }
        --FDepth;
        const size_t argc = n->Children.size();
        if (argc < f->MinArgs || argc > f->MaxArgs || argc > kMaxArguments) return nullptr;
        return n;
    }
};

// Emits the tokens of a tree, choosing each operand's class from where it stands.
class TEmitter {
public:
    explicit TEmitter(TEncodedFormula& out) : FOut(out) {}

    void Node(const TNode& n, TPtgClass want, bool forceArray)
    {
        switch (n.Kind) {
        case TNodeKind::Number:
            if (n.Number >= 0 && n.Number <= 65535 && n.Number == std::floor(n.Number) && !std::signbit(n.Number)) {
                U8(ptg::Int);
                U16(uint16_t(n.Number));
            } else {
                U8(ptg::Num);
                F64(FOut.Rgce, n.Number);
            }
            return;
        case TNodeKind::String:
            U8(ptg::Str);
            U8(uint8_t(n.Text.size()));
            Chars(FOut.Rgce, n.Text);
            return;
        case TNodeKind::Bool:
            U8(ptg::Bool);
            U8(n.Code);
            return;
        case TNodeKind::Error:
            U8(ptg::Err);
            U8(n.Code);
            return;
        case TNodeKind::Missing: U8(ptg::MissArg); return;
        case TNodeKind::Ref:
        case TNodeKind::Area: return Reference(n, OperandClass(want, forceArray));
        case TNodeKind::RefErr:
            U8(ptg::Classed(ptg::RefErr3d, OperandClass(want, forceArray)));
            FOut.SheetRefs.push_back({FOut.Rgce.size(), n.Sheets});
            U16(0);
            U16(0);
            U16(0);
            return;
        case TNodeKind::Name:
            U8(ptg::Classed(ptg::Name, OperandClass(want, forceArray)));
            U16(uint16_t(n.NameIndex));
            U16(uint16_t(n.NameIndex >> 16));
            return;
        case TNodeKind::Array: return Array(n, want, forceArray);
        case TNodeKind::Unary:
        case TNodeKind::Percent:
            Node(*n.Children[0], ValueContext(want), forceArray);
            U8(n.Op);
            return;
        case TNodeKind::Binary:
            if (n.Op == ptg::Range || n.Op == ptg::Isect) {
                Node(*n.Children[0], TPtgClass::Reference, false);
                Node(*n.Children[1], TPtgClass::Reference, false);
            } else {
                Node(*n.Children[0], ValueContext(want), forceArray);
                Node(*n.Children[1], ValueContext(want), forceArray);
            }
            U8(n.Op);
            return;
        case TNodeKind::Paren:
            Node(*n.Children[0], want, forceArray);
            U8(ptg::Paren);
            return;
        case TNodeKind::Union:
            for (size_t i = 0; i < n.Children.size(); ++i) {
                Node(*n.Children[i], TPtgClass::Reference, false);
                if (i > 0) U8(ptg::Union);
            }
            return;
        case TNodeKind::Func: return Function(n, want, forceArray);
        }
    }

private:
    TEncodedFormula& FOut;

    void U8(uint8_t v) { FOut.Rgce.push_back(v); }
    void U16(uint16_t v)
    {
        FOut.Rgce.push_back(uint8_t(v));
        FOut.Rgce.push_back(uint8_t(v >> 8));
    }
    static void F64(std::vector<uint8_t>& to, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) to.push_back(uint8_t(bits >> (8 * i)));
    }
    // Option byte and characters: 8-bit when every character fits.
    static void Chars(std::vector<uint8_t>& to, std::u16string_view s)
    {
        bool wide = false;
        for (char16_t c : s) wide = wide || c > 0xFF;
        to.push_back(wide ? 1 : 0);
        for (char16_t c : s) {
            to.push_back(uint8_t(c));
            if (wide) to.push_back(uint8_t(c >> 8));
        }
    }
    void PatchU16(size_t at, size_t value)
    {
        FOut.Rgce[at] = uint8_t(value);
        FOut.Rgce[at + 1] = uint8_t(value >> 8);
    }

    static TPtgClass ValueContext(TPtgClass want) { return want == TPtgClass::Reference ? TPtgClass::Value : want; }
    // A reference or name where `want` is expected; values forced into arrays become arrays.
    static TPtgClass OperandClass(TPtgClass want, bool forceArray)
    {
        return want == TPtgClass::Value && forceArray ? TPtgClass::Array : want;
    }

    void Reference(const TNode& n, TPtgClass cls)
    {
        const bool area = n.Kind == TNodeKind::Area;
        if (n.ThreeD) {
            U8(ptg::Classed(area ? ptg::Area3d : ptg::Ref3d, cls));
            FOut.SheetRefs.push_back({FOut.Rgce.size(), n.Sheets});
            U16(0);
        } else {
            U8(ptg::Classed(area ? ptg::Area : ptg::Ref, cls));
        }
        U16(n.Row1);
        if (area) U16(n.Row2);
        U16(n.Col1);
        if (area) U16(n.Col2);
    }

    void Array(const TNode& n, TPtgClass want, bool forceArray)
    {
        U8(ptg::Classed(ptg::Array, want == TPtgClass::Value && !forceArray ? TPtgClass::Value : TPtgClass::Array));
        for (int i = 0; i < 7; ++i) U8(0);
        std::vector<uint8_t>& cb = FOut.Rgcb;
        const size_t rows = n.ArrayValues.size() / n.ArrayCols;
        cb.push_back(uint8_t(n.ArrayCols - 1));
        cb.push_back(uint8_t(rows - 1));
        cb.push_back(uint8_t((rows - 1) >> 8));
        for (const TArrayValue& v : n.ArrayValues) {
            cb.push_back(v.Kind);
            switch (v.Kind) {
            case serar::Num: F64(cb, v.Number); break;
            case serar::Str:
                cb.push_back(uint8_t(v.Text.size()));
                cb.push_back(uint8_t(v.Text.size() >> 8));
                Chars(cb, v.Text);
                break;
            default:
                cb.push_back(v.Code);
                cb.insert(cb.end(), 7, 0);
                break;
            }
        }
    }

    // The class a function's token takes where `want` is expected, and whether its value arguments are then
    // evaluated as arrays.
    static TPtgClass FunctionClass(const TBiff8Function& f, TPtgClass want, bool forceArray, bool& argsForced)
    {
        argsForced = false;
        if (f.ReturnClass == 'A') return TPtgClass::Array;
        if (forceArray || want == TPtgClass::Array) {
            if (f.ReturnClass == 'R' && want == TPtgClass::Reference) return TPtgClass::Reference;
            argsForced = f.ReturnClass == 'V';
            return TPtgClass::Array;
        }
        if (f.ReturnClass == 'R') return want;
        return TPtgClass::Value;
    }

    static TPtgClass ParamClass(char c)
    {
        return c == 'R' ? TPtgClass::Reference : c == 'A' ? TPtgClass::Array : TPtgClass::Value;
    }

    void Function(const TNode& n, TPtgClass want, bool forceArray)
    {
        const TBiff8Function& f = *n.Function;
        if (f.Volatile) FOut.Volatile = true;
        bool argsForced = false;
        const TPtgClass cls = FunctionClass(f, want, forceArray, argsForced);
        const size_t argc = n.Children.size();
        auto arg = [&](size_t i) { Node(*n.Children[i], ParamClass(f.ParamClass(unsigned(i))), argsForced); };
        // IF and CHOOSE carry jumps so that only the branch taken is evaluated.
        std::vector<size_t> gotos;
        if (f.Name == "IF") {
            arg(0);
            const size_t ifAt = Attr(ptg::AttrIf);
            const size_t trueStart = FOut.Rgce.size();
            for (size_t i = 1; i < argc; ++i) {
                if (i == 2) PatchU16(ifAt, FOut.Rgce.size() - trueStart);
                arg(i);
                gotos.push_back(Attr(ptg::AttrGoto));
            }
            if (argc == 2) PatchU16(ifAt, FOut.Rgce.size() - trueStart);
        } else if (f.Name == "CHOOSE") {
            arg(0);
            const size_t choices = argc - 1;
            U8(ptg::Attr);
            U8(ptg::AttrChoose);
            U16(uint16_t(choices));
            const size_t table = FOut.Rgce.size();
            FOut.Rgce.insert(FOut.Rgce.end(), (choices + 1) * 2, 0);
            for (size_t i = 1; i < argc; ++i) {
                PatchU16(table + (i - 1) * 2, FOut.Rgce.size() - table);
                arg(i);
                gotos.push_back(Attr(ptg::AttrGoto));
            }
            PatchU16(table + choices * 2, FOut.Rgce.size() - table);
        } else {
            for (size_t i = 0; i < argc; ++i) arg(i);
        }
        if (f.FixedArgs()) {
            U8(ptg::Classed(ptg::Func, cls));
        } else {
            U8(ptg::Classed(ptg::FuncVar, cls));
            U8(uint8_t(argc));
        }
        U16(f.Id);
        // A jump's offset counts from its own end to past the function token, less one.
        for (size_t at : gotos) PatchU16(at, FOut.Rgce.size() - (at + 2) - 1);
    }

    // A PtgAttr with the given option; returns where its 16-bit data is.
    size_t Attr(uint8_t option)
    {
        U8(ptg::Attr);
        U8(option);
        U16(0);
        return FOut.Rgce.size() - 2;
    }
};

}  // namespace

std::optional<TEncodedFormula> EncodeFormula(std::u16string_view text, int hostSheet, const TBiff8FormulaBook& book)
{
    if (!text.empty() && text.front() == u'=') text.remove_prefix(1);
    TNodePtr root = TParser(text, hostSheet, book).Run();
    if (!root) return std::nullopt;
    TEncodedFormula out;
    TEmitter(out).Node(*root, TPtgClass::Value, false);
    if (out.Volatile) {
        const uint8_t semi[] = {ptg::Attr, ptg::AttrSemi, 0, 0};
        out.Rgce.insert(out.Rgce.begin(), std::begin(semi), std::end(semi));
        for (auto& ref : out.SheetRefs) ref.Offset += sizeof semi;
    }
    if (out.Rgce.size() + out.Rgcb.size() > kMaxEncodedFormulaSize) return std::nullopt;
    return out;
}

}  // namespace varnex::biff8
