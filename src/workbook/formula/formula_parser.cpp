// Formula text to a tree by operator precedence over two explicit stacks (operands and pending
// operators, parentheses and calls), so that nesting and chains grow vectors, never the call stack.
#include <charconv>
#include <string>
#include <vector>

#include "base/ascii.h"

#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_functions.h"
#include "workbook/formula/formula_text.h"

namespace varnex::formula {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; }
bool IsWordChar(char16_t c)
{
    return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'.' || c == u'\\' || c == u'$' || c == u'?' ||
           c >= 0x80;
}
bool StartsName(char16_t c) { return IsAsciiLetter(c) || c == u'_' || c == u'\\' || c >= 0x80; }

bool IsConstant(const TNode& n)
{
    return n.Kind == TNodeKind::Number || n.Kind == TNodeKind::Text || n.Kind == TNodeKind::Boolean ||
           n.Kind == TNodeKind::Error || n.Kind == TNodeKind::Array || n.Kind == TNodeKind::Missing;
}

// Binding strength, loosest first; every binary operator is left-associative.
uint8_t Precedence(TOperator op)
{
    switch (op) {
    case TOperator::Less:
    case TOperator::LessEqual:
    case TOperator::Equal:
    case TOperator::GreaterEqual:
    case TOperator::Greater:
    case TOperator::NotEqual: return 1;
    case TOperator::Concat: return 2;
    case TOperator::Add:
    case TOperator::Subtract: return 3;
    case TOperator::Multiply:
    case TOperator::Divide: return 4;
    case TOperator::Power: return 5;
    case TOperator::Plus:
    case TOperator::Minus: return 7;
    case TOperator::Union: return 8;
    case TOperator::Intersection: return 9;
    case TOperator::Range: return 10;
    case TOperator::None: break;
    }
    return 0;
}
constexpr uint8_t kPercentPrecedence = 6;

// One column or row end of a whole-column or whole-row reference: "$A", "C", "$3", "12".
struct TLineEnd {
    uint32_t Index = 0;
    bool Absolute = false;
};

std::optional<TLineEnd> ColumnEnd(std::u16string_view s)
{
    TLineEnd end;
    if (!s.empty() && s[0] == u'$') end.Absolute = true, s.remove_prefix(1);
    auto col = ParseColumn(s);
    if (!col) return std::nullopt;
    end.Index = *col;
    return end;
}

std::optional<TLineEnd> RowEnd(std::u16string_view s)
{
    TLineEnd end;
    if (!s.empty() && s[0] == u'$') end.Absolute = true, s.remove_prefix(1);
    if (s.empty() || s.size() > 7) return std::nullopt;
    uint32_t row = 0;
    for (char16_t c : s) {
        if (!IsDigit(c)) return std::nullopt;
        row = row * 10 + uint32_t(c - u'0');
    }
    if (row == 0 || row > kMaxRows) return std::nullopt;
    end.Index = row - 1;
    return end;
}

class TParser {
public:
    TParser(std::u16string_view text, TFormulaTree& tree) : FText(text), FTree(tree) {}

    TFormulaOutcome Run()
    {
        SkipSpaces();
        if (AtEnd()) return Problem(TFormulaProblem::Syntax);
        while (FProblem == TFormulaProblem::None) {
            if (FExpectOperand) {
                if (!OperandStep()) break;
            } else if (!OperatorStep()) {
                break;
            }
        }
        if (FProblem != TFormulaProblem::None) return {FProblem, FProblemAt};
        if (!ReduceAbove(0) || !FFrames.empty() || FOperands.size() != 1) return Problem(TFormulaProblem::Syntax);
        FTree.SetRoot(FOperands.back());
        return {};
    }

private:
    enum class TFrameKind : uint8_t { Operator, Paren, Function };
    struct TFrame {
        TFrameKind Kind = TFrameKind::Operator;
        TOperator Op = TOperator::None;
        size_t OperandBase = 0;  // Paren, Function: operands below it are not theirs
        uint16_t FunctionId = kNoFunctionId;
        TTextIndex Name = kNoText;
        size_t At = 0;
        bool SawComma = false;
    };

    std::u16string_view FText;
    TFormulaTree& FTree;
    size_t FPos = 0;
    bool FExpectOperand = true;
    std::vector<TNodeIndex> FOperands;
    std::vector<TFrame> FFrames;
    size_t FFunctions = 0;
    size_t FParens = 0;
    bool FOpenedCall = false;
    TFormulaProblem FProblem = TFormulaProblem::None;
    size_t FProblemAt = 0;

    bool AtEnd() const { return FPos >= FText.size(); }
    char16_t Peek(size_t ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : u'\0'; }
    bool SkipSpaces()
    {
        const size_t start = FPos;
        while (!AtEnd() && IsSpace(FText[FPos])) ++FPos;
        return FPos != start;
    }

    TFormulaOutcome Problem(TFormulaProblem p)
    {
        Fail(p);
        return {FProblem, FProblemAt};
    }
    bool Fail(TFormulaProblem p)
    {
        if (FProblem == TFormulaProblem::None) {
            FProblem = p;
            FProblemAt = FPos;
        }
        return false;
    }

    bool Push(TNode node, std::span<const TNodeIndex> children = {})
    {
        const TNodeIndex at = FTree.AddNode(node, children);
        if (at == kNoNode) return Fail(TFormulaProblem::TooManyNodes);
        FOperands.push_back(at);
        return true;
    }
    TTextIndex Text(std::u16string_view s) { return FTree.AddText(std::u16string(s)); }

    // --- Operators, parentheses and calls ---

    // Pops operators binding at least as tightly as `precedence` into nodes, down to the innermost
    // parenthesis or call.
    bool ReduceAbove(uint8_t precedence)
    {
        while (!FFrames.empty() && FFrames.back().Kind == TFrameKind::Operator &&
               Precedence(FFrames.back().Op) >= precedence) {
            const TOperator op = FFrames.back().Op;
            FFrames.pop_back();
            TNode n;
            n.Op = op;
            const bool unary = op == TOperator::Plus || op == TOperator::Minus;
            const size_t arity = unary ? 1 : 2;
            if (FOperands.size() < arity) return Fail(TFormulaProblem::Syntax);
            n.Kind = unary ? TNodeKind::Unary : TNodeKind::Binary;
            TNodeIndex children[2] = {FOperands[FOperands.size() - arity], FOperands.back()};
            // Constants cannot be the ends of a range, an intersection or a union.
            if (!unary && op != TOperator::None && Precedence(op) >= Precedence(TOperator::Union) &&
                (IsConstant(FTree.Node(children[0])) || IsConstant(FTree.Node(children[1]))))
                return Fail(TFormulaProblem::Syntax);
            FOperands.resize(FOperands.size() - arity);
            if (!Push(n, std::span<const TNodeIndex>(children, arity))) return false;
        }
        return true;
    }

    bool PushOperator(TOperator op)
    {
        if (!ReduceAbove(Precedence(op))) return false;
        FFrames.push_back({TFrameKind::Operator, op, 0, kNoFunctionId, kNoText, FPos});
        FExpectOperand = true;
        return true;
    }

    // After an operand: a binary operator, "%", ",", ")", an intersection or the end.
    bool OperatorStep()
    {
        const bool spaced = SkipSpaces();
        if (AtEnd()) return false;
        const char16_t c = Peek(), d = Peek(1);
        TOperator op = TOperator::None;
        size_t len = 1;
        switch (c) {
        case u'+': op = TOperator::Add; break;
        case u'-': op = TOperator::Subtract; break;
        case u'*': op = TOperator::Multiply; break;
        case u'/': op = TOperator::Divide; break;
        case u'^': op = TOperator::Power; break;
        case u'&': op = TOperator::Concat; break;
        case u'=': op = TOperator::Equal; break;
        case u':': op = TOperator::Range; break;
        case u'<':
            op = d == u'=' ? TOperator::LessEqual : d == u'>' ? TOperator::NotEqual : TOperator::Less;
            len = op == TOperator::Less ? 1 : 2;
            break;
        case u'>':
            op = d == u'=' ? TOperator::GreaterEqual : TOperator::Greater;
            len = op == TOperator::Greater ? 1 : 2;
            break;
        case u'%': return Percent();
        case u',':
        case u'~': return Comma(c);
        case u')': return CloseParen();
        default:
            // Operands separated by spaces alone intersect.
            if (spaced && (StartsName(c) || IsDigit(c) || c == u'$' || c == u'\'' || c == u'(' || c == u'[')) {
                return PushOperator(TOperator::Intersection);
            }
            return Fail(TFormulaProblem::Syntax);
        }
        if (!PushOperator(op)) return false;
        FPos += len;
        return true;
    }

    bool Percent()
    {
        if (!ReduceAbove(kPercentPrecedence + 1)) return false;
        ++FPos;
        TNode n;
        n.Kind = TNodeKind::Percent;
        const TNodeIndex child = FOperands.back();
        FOperands.pop_back();
        return Push(n, std::span<const TNodeIndex>(&child, 1));
    }

    // An argument separator in a call, the union inside parentheses.
    bool Comma(char16_t c)
    {
        size_t inner = FFrames.size();
        while (inner > 0 && FFrames[inner - 1].Kind == TFrameKind::Operator) --inner;
        if (inner == 0) return Fail(TFormulaProblem::Syntax);
        TFrame& frame = FFrames[inner - 1];
        if (frame.Kind == TFrameKind::Function && c == u',') {
            if (!ReduceAbove(0)) return false;
            if (FOperands.size() - frame.OperandBase >= kMaxFunctionArguments)
                return Fail(TFormulaProblem::TooManyArguments);
            frame.SawComma = true;
            ++FPos;
            FExpectOperand = true;
            return true;
        }
        if (frame.Kind != TFrameKind::Paren) return Fail(TFormulaProblem::Syntax);
        if (!PushOperator(TOperator::Union)) return false;
        ++FPos;
        return true;
    }

    bool CloseParen()
    {
        if (!ReduceAbove(0)) return false;
        if (FFrames.empty()) return Fail(TFormulaProblem::Syntax);
        const TFrame frame = FFrames.back();
        FFrames.pop_back();
        ++FPos;
        if (frame.Kind == TFrameKind::Paren) {
            --FParens;
            if (FOperands.size() != frame.OperandBase + 1) return Fail(TFormulaProblem::Syntax);
            TNode n;
            n.Kind = TNodeKind::Paren;
            const TNodeIndex child = FOperands.back();
            FOperands.pop_back();
            return Push(n, std::span<const TNodeIndex>(&child, 1));
        }
        --FFunctions;
        return Call(frame);
    }

    bool Call(const TFrame& frame)
    {
        const size_t argc = FOperands.size() - frame.OperandBase;
        if (argc > kMaxFunctionArguments) return Fail(TFormulaProblem::TooManyArguments);
        TNode n;
        n.Kind = TNodeKind::Function;
        n.FunctionId = frame.FunctionId;
        n.Text = frame.Name;
        std::vector<TNodeIndex> args(FOperands.begin() + std::ptrdiff_t(frame.OperandBase), FOperands.end());
        FOperands.resize(frame.OperandBase);
        FExpectOperand = false;
        return Push(n, args);
    }

    // --- Operands ---

    bool OperandStep()
    {
        SkipSpaces();
        if (AtEnd()) return Fail(TFormulaProblem::Syntax);
        const char16_t c = Peek();
        if (c == u'+' || c == u'-') {
            FFrames.push_back({TFrameKind::Operator, c == u'+' ? TOperator::Plus : TOperator::Minus, 0, kNoFunctionId,
                               kNoText, FPos});
            ++FPos;
            return true;
        }
        if (c == u'(') {
            if (++FParens > kMaxParenNesting) return Fail(TFormulaProblem::TooDeeplyNested);
            FFrames.push_back({TFrameKind::Paren, TOperator::None, FOperands.size(), kNoFunctionId, kNoText, FPos});
            ++FPos;
            return true;
        }
        // An argument left out: "SUM(1,,2)", "IF(A1,)".
        if ((c == u',' || c == u')') && !FFrames.empty() && FFrames.back().Kind == TFrameKind::Function) {
            const bool emptyCall =
                c == u')' && FOperands.size() == FFrames.back().OperandBase && !FFrames.back().SawComma;
            if (emptyCall) {
                const TFrame frame = FFrames.back();
                FFrames.pop_back();
                --FFunctions;
                ++FPos;
                return Call(frame);
            }
            TNode n;
            n.Kind = TNodeKind::Missing;
            if (!Push(n)) return false;
            FExpectOperand = false;
            return true;
        }
        FOpenedCall = false;
        if (!Operand()) return Fail(TFormulaProblem::Syntax);
        FExpectOperand = FOpenedCall;
        return FProblem == TFormulaProblem::None;
    }

    // One operand, or the opening of a call (which leaves FExpectOperand set).
    bool Operand()
    {
        const char16_t c = Peek();
        if (c == u'"') return TextConstant();
        if (c == u'#') return ErrorConstant();
        if (c == u'{') return ArrayConstant();
        if (c == u'\'') return QuotedPrefix();
        if (c == u'[') return BracketStart();
        if (IsDigit(c) || c == u'.') {
            if (TryWholeRows(kNoText, kNoText, kNoText)) return true;
            if (FProblem != TFormulaProblem::None) return false;
            return NumberConstant();
        }
        if (IsWordChar(c)) return Word();
        return false;
    }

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

    bool TextConstant()
    {
        auto s = QuotedText(u'"');
        if (!s) return false;
        if (s->size() > kMaxTextConstant) return Fail(TFormulaProblem::TextConstantTooLong);
        TNode n;
        n.Kind = TNodeKind::Text;
        n.Text = Text(*s);
        return Push(n);
    }

    // The error value at the position, if one is there.
    std::optional<TFlxFormulaErrorValue> TakeError()
    {
        for (size_t len : {4, 5, 6, 7}) {
            if (FPos + len > FText.size()) break;
            if (auto e = ErrorFromText(FText.substr(FPos, len))) {
                FPos += len;
                return e;
            }
        }
        return std::nullopt;
    }

    bool ErrorConstant()
    {
        auto e = TakeError();
        if (!e) return false;
        TNode n;
        n.Kind = TNodeKind::Error;
        n.Error = *e;
        return Push(n);
    }

    std::optional<double> TakeNumber()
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
        std::string digits(FText.begin() + std::ptrdiff_t(start), FText.begin() + std::ptrdiff_t(FPos));
        if (digits.empty() || digits == ".") return std::nullopt;
        if (digits[0] == '.') digits.insert(digits.begin(), '0');
        double v = 0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return std::nullopt;
        return v;
    }

    bool NumberConstant()
    {
        auto v = TakeNumber();
        if (!v) return false;
        TNode n;
        n.Kind = TNodeKind::Number;
        n.Number = *v;
        return Push(n);
    }

    // {1,2;3,4}: elements are constants, numbers with their sign.
    bool ArrayConstant()
    {
        ++FPos;
        std::vector<TNodeIndex> elements;
        uint32_t cols = 0, col = 0;
        for (;;) {
            SkipSpaces();
            TNode v;
            bool negative = false;
            if (Peek() == u'-' || Peek() == u'+') {
                negative = Peek() == u'-';
                ++FPos;
            }
            const char16_t c = Peek();
            if (c == u'"') {
                auto s = QuotedText(u'"');
                if (negative || !s) return false;
                if (s->size() > kMaxTextConstant) return Fail(TFormulaProblem::TextConstantTooLong);
                v.Kind = TNodeKind::Text;
                v.Text = Text(*s);
            } else if (c == u'#') {
                auto e = TakeError();
                if (negative || !e) return false;
                v.Kind = TNodeKind::Error;
                v.Error = *e;
            } else if (IsDigit(c) || c == u'.') {
                auto d = TakeNumber();
                if (!d) return false;
                v.Kind = TNodeKind::Number;
                v.Number = negative ? -*d : *d;
            } else {
                size_t end = FPos;
                while (end < FText.size() && IsAsciiLetter(FText[end])) ++end;
                const std::u16string_view word = FText.substr(FPos, end - FPos);
                if (negative || (!EqualsAsciiCaseless(word, u"TRUE") && !EqualsAsciiCaseless(word, u"FALSE")))
                    return false;
                v.Kind = TNodeKind::Boolean;
                v.Boolean = EqualsAsciiCaseless(word, u"TRUE");
                FPos = end;
            }
            const TNodeIndex at = FTree.AddNode(v);
            if (at == kNoNode) return Fail(TFormulaProblem::TooManyNodes);
            elements.push_back(at);
            ++col;
            SkipSpaces();
            const char16_t sep = Peek();
            ++FPos;
            if (sep == u',') continue;
            if (cols == 0) cols = col;
            if (col != cols) return Fail(TFormulaProblem::ArrayNotRectangular);
            col = 0;
            if (sep == u';') continue;
            if (sep == u'}') break;
            return false;
        }
        TNode n;
        n.Kind = TNodeKind::Array;
        n.ArrayCols = cols;
        n.ArrayRows = uint32_t(elements.size() / cols);
        return Push(n, elements);
    }

    // 'Sheet name'!A1, 'First:Last'!A1, '[1]Sheet'!A1.
    bool QuotedPrefix()
    {
        auto name = QuotedText(u'\'');
        if (!name || Peek() != u'!') return false;
        ++FPos;
        std::u16string_view s = *name;
        TTextIndex book = kNoText;
        if (!s.empty() && s[0] == u'[') {
            const size_t close = s.find(u']');
            if (close == std::u16string_view::npos ||
                s.substr(1, close - 1).find_first_of(u"['!") != std::u16string_view::npos)
                return false;
            book = Text(s.substr(1, close - 1));
            s.remove_prefix(close + 1);
        }
        const size_t colon = s.find(u':');
        const TTextIndex first = Text(s.substr(0, colon));
        const TTextIndex last = colon == std::u16string_view::npos ? first : Text(s.substr(colon + 1));
        return SheetReference(book, first, last);
    }

    // [1]Sheet1!A1 (another workbook) or a structured reference without a table name ([@Column]).
    bool BracketStart()
    {
        const size_t close = FText.find(u']', FPos);
        if (close == std::u16string_view::npos) return false;
        size_t end = close + 1;
        while (end < FText.size() && IsWordChar(FText[end])) ++end;
        const std::u16string_view inside = FText.substr(FPos + 1, close - FPos - 1);
        const bool plainBook = inside.find_first_of(u"['!") == std::u16string_view::npos;
        if (plainBook && end < FText.size() && FText[end] == u'!' && end > close + 1) {
            const TTextIndex book = Text(FText.substr(FPos + 1, close - FPos - 1));
            const TTextIndex sheet = Text(FText.substr(close + 1, end - close - 1));
            FPos = end + 1;
            return SheetReference(book, sheet, sheet);
        }
        return StructuredReference(FPos);
    }

    // Table1[Column], Table1[[#This Row],[Column]], [@Column]: from `start` to the bracket that closes.
    bool StructuredReference(size_t start)
    {
        size_t depth = 0;
        while (!AtEnd()) {
            const char16_t c = FText[FPos++];
            if (c == u'\'' && !AtEnd()) {
                ++FPos;  // an escaped bracket or quote in a column name
                continue;
            }
            if (c == u'[') ++depth;
            else if (c == u']' && --depth == 0) break;
        }
        if (depth != 0) return false;
        TNode n;
        n.Kind = TNodeKind::StructuredReference;
        n.Text = Text(FText.substr(start, FPos - start));
        return Push(n);
    }

    // A number, reference, call, boolean, defined name or structured reference.
    bool Word()
    {
        const size_t start = FPos;
        while (!AtEnd() && IsWordChar(FText[FPos])) ++FPos;
        const std::u16string_view word = FText.substr(start, FPos - start);
        if (Peek() == u'!') {
            ++FPos;
            const TTextIndex sheet = Text(word);
            return SheetReference(kNoText, sheet, sheet);
        }
        if (Peek() == u':') {
            // Sheet1:Sheet3!A1, a range of sheets; otherwise an area or the range operator.
            size_t end = FPos + 1;
            while (end < FText.size() && IsWordChar(FText[end])) ++end;
            if (end < FText.size() && FText[end] == u'!') {
                const TTextIndex first = Text(word);
                const TTextIndex last = Text(FText.substr(FPos + 1, end - FPos - 1));
                FPos = end + 1;
                return SheetReference(kNoText, first, last);
            }
        }
        if (Peek() == u'[') return StartsName(word[0]) && StructuredReference(start);
        const size_t afterWord = FPos;
        // A call's "(" follows its name directly: "A (B1)" is an intersection.
        if (Peek() == u'(') return OpenCall(word);
        FPos = start;
        if (TryWholeRows(kNoText, kNoText, kNoText) || TryReference(kNoText, kNoText, kNoText)) return true;
        if (FProblem != TFormulaProblem::None) return false;
        FPos = afterWord;
        TNode n;
        if (EqualsAsciiCaseless(word, u"TRUE") || EqualsAsciiCaseless(word, u"FALSE")) {
            n.Kind = TNodeKind::Boolean;
            n.Boolean = EqualsAsciiCaseless(word, u"TRUE");
            return Push(n);
        }
        if (!StartsName(word[0]) || word.find(u'$') != std::u16string_view::npos) return false;
        n.Kind = TNodeKind::Name;
        n.Text = Text(word);
        return Push(n);
    }

    bool OpenCall(std::u16string_view name)
    {
        if (++FFunctions > kMaxFunctionNesting) return Fail(TFormulaProblem::TooDeeplyNested);
        TFrame frame{TFrameKind::Function, TOperator::None, FOperands.size(), kNoFunctionId, kNoText, FPos};
        if (const TFunctionInfo* f = FunctionByName(name)) {
            frame.FunctionId = f->Id;
            std::u16string canonical(f->Name.begin(), f->Name.end());
            frame.Name = Text(f->PrefixedInText() ? std::u16string(kNewFunctionPrefix) + canonical : canonical);
        } else {
            frame.Name = Text(name);
        }
        FFrames.push_back(frame);
        FOpenedCall = true;
        ++FPos;  // the "("
        return true;
    }

    // The reference after a sheet prefix: a cell, area, whole columns or rows, #REF! or a sheet's name.
    bool SheetReference(TTextIndex book, TTextIndex first, TTextIndex last)
    {
        if (Peek() == u'#') {
            auto e = TakeError();
            if (e != TFlxFormulaErrorValue::ErrRef) return false;
            TNode n;
            n.Kind = TNodeKind::ReferenceError;
            n.Book = book;
            n.FirstSheet = first;
            n.LastSheet = last;
            return Push(n);
        }
        if (TryWholeRows(book, first, last) || TryReference(book, first, last)) return true;
        if (FProblem != TFormulaProblem::None) return false;
        const size_t start = FPos;
        while (!AtEnd() && IsWordChar(FText[FPos])) ++FPos;
        const std::u16string_view word = FText.substr(start, FPos - start);
        if (word.empty() || !StartsName(word[0]) || word.find(u'$') != std::u16string_view::npos) return false;
        TNode n;
        n.Kind = TNodeKind::Name;
        n.Text = Text(word);
        n.Book = book;
        n.FirstSheet = first;
        n.LastSheet = last;
        return Push(n);
    }

    // The run of letters, digits and "$" at the position, without taking it.
    std::u16string_view AddressRun(size_t from) const
    {
        size_t end = from;
        while (end < FText.size() && (IsAsciiLetter(FText[end]) || IsDigit(FText[end]) || FText[end] == u'$')) ++end;
        return FText.substr(from, end - from);
    }
    // A reference that goes on into a name or a call is not one: "A1B", "LOG10(".
    bool EndsReference(size_t at) const
    {
        return at >= FText.size() ||
               (!IsWordChar(FText[at]) && FText[at] != u'(' && FText[at] != u'!' && FText[at] != u'[');
    }

    // "1:3", "$2:$5".
    bool TryWholeRows(TTextIndex book, TTextIndex first, TTextIndex last)
    {
        const std::u16string_view a = AddressRun(FPos);
        if (FPos + a.size() >= FText.size() || FText[FPos + a.size()] != u':') return false;
        const std::u16string_view b = AddressRun(FPos + a.size() + 1);
        const auto r1 = RowEnd(a), r2 = RowEnd(b);
        if (!r1 || !r2 || !EndsReference(FPos + a.size() + 1 + b.size())) return false;
        FPos += a.size() + 1 + b.size();
        TNode n = RefNode(TNodeKind::WholeRows, book, first, last);
        n.First.Row = r1->Index;
        n.First.RowAbsolute = r1->Absolute;
        n.Last.Row = r2->Index;
        n.Last.RowAbsolute = r2->Absolute;
        return Push(n);
    }

    static TNode RefNode(TNodeKind kind, TTextIndex book, TTextIndex first, TTextIndex last)
    {
        TNode n;
        n.Kind = kind;
        n.Book = book;
        n.FirstSheet = first;
        n.LastSheet = last;
        return n;
    }

    // "A1", "$A$1:B2", "A:C".
    bool TryReference(TTextIndex book, TTextIndex first, TTextIndex last)
    {
        const std::u16string_view a = AddressRun(FPos);
        const size_t afterA = FPos + a.size();
        const bool colon = afterA < FText.size() && FText[afterA] == u':';
        const std::u16string_view b = colon ? AddressRun(afterA + 1) : std::u16string_view();
        const size_t afterB = afterA + 1 + b.size();
        if (colon) {
            const auto c1 = ColumnEnd(a), c2 = ColumnEnd(b);
            if (c1 && c2 && EndsReference(afterB)) {
                FPos = afterB;
                TNode n = RefNode(TNodeKind::WholeColumns, book, first, last);
                n.First.Col = c1->Index;
                n.First.ColAbsolute = c1->Absolute;
                n.Last.Col = c2->Index;
                n.Last.ColAbsolute = c2->Absolute;
                return Push(n);
            }
        }
        const auto cellA = ParseCellAddress(a);
        if (!cellA || !EndsReference(afterA)) return false;
        if (colon) {
            const auto cellB = ParseCellAddress(b);
            if (cellB && EndsReference(afterB)) {
                FPos = afterB;
                TNode n = RefNode(TNodeKind::Area, book, first, last);
                n.First = *cellA;
                n.Last = *cellB;
                return Push(n);
            }
        }
        FPos = afterA;
        TNode n = RefNode(TNodeKind::Cell, book, first, last);
        n.First = n.Last = *cellA;
        return Push(n);
    }
};

}  // namespace

TFormulaOutcome ParseFormula(std::u16string_view text, TFormulaTree& tree)
{
    tree.Clear();
    if (!text.empty() && text.front() == u'=') text.remove_prefix(1);
    if (text.size() > kMaxFormulaLength) return {TFormulaProblem::TooLong, kMaxFormulaLength};
    TFormulaOutcome outcome = TParser(text, tree).Run();
    if (!outcome.Ok()) tree.Clear();
    return outcome;
}

}  // namespace varnex::formula
