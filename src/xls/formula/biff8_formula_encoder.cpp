// The module's syntax tree emitted as BIFF8 tokens. The tree is walked with an explicit stack, each operand
// taking its class from where it stands; what the format cannot hold is refused on the way.
#include "xls/formula/biff8_formula_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/sheet_limits.h"
#include "workbook/formula/formula_functions.h"
#include "workbook/formula/formula_text.h"
#include "xls/formula/biff8_functions.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::biff8 {

namespace {

using formula::TNode;
using formula::TNodeIndex;
using formula::TNodeKind;
using formula::TOperator;

constexpr size_t kMaxArguments = 30;
// The larger grid's last row and column: a span from the first to these is a whole column or row.
constexpr uint32_t kBigLastRow = 1048575;
constexpr uint32_t kBigLastCol = 16383;

bool IsConstant(const TNode& n)
{
    return n.Kind == TNodeKind::Number || n.Kind == TNodeKind::Text || n.Kind == TNodeKind::Boolean ||
           n.Kind == TNodeKind::Error || n.Kind == TNodeKind::Array || n.Kind == TNodeKind::Missing;
}

bool IsReferenceOperator(TOperator op)
{
    return op == TOperator::Range || op == TOperator::Intersection || op == TOperator::Union;
}

uint8_t OperatorToken(TOperator op)
{
    switch (op) {
    case TOperator::Plus: return ptg::Uplus;
    case TOperator::Minus: return ptg::Uminus;
    case TOperator::Add: return ptg::Add;
    case TOperator::Subtract: return ptg::Sub;
    case TOperator::Multiply: return ptg::Mul;
    case TOperator::Divide: return ptg::Div;
    case TOperator::Power: return ptg::Power;
    case TOperator::Concat: return ptg::Concat;
    case TOperator::Less: return ptg::Lt;
    case TOperator::LessEqual: return ptg::Le;
    case TOperator::Equal: return ptg::Eq;
    case TOperator::GreaterEqual: return ptg::Ge;
    case TOperator::Greater: return ptg::Gt;
    case TOperator::NotEqual: return ptg::Ne;
    case TOperator::Range: return ptg::Range;
    case TOperator::Union: return ptg::Union;
    case TOperator::Intersection: return ptg::Isect;
    case TOperator::None: break;
    }
    return 0;
}

TPtgClass ValueContext(TPtgClass want) { return want == TPtgClass::Reference ? TPtgClass::Value : want; }
// A reference or name where `want` is expected; values forced into arrays become arrays.
TPtgClass OperandClass(TPtgClass want, bool forceArray)
{
    return want == TPtgClass::Value && forceArray ? TPtgClass::Array : want;
}
TPtgClass ParamClass(char c)
{
    return c == 'R' ? TPtgClass::Reference : c == 'A' ? TPtgClass::Array : TPtgClass::Value;
}

// The class a function's token takes where `want` is expected, and whether its value arguments are then
// evaluated as arrays.
TPtgClass FunctionClass(const TBiff8Function& f, TPtgClass want, bool forceArray, bool& argsForced)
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

uint16_t ColumnField(uint32_t col, bool colAbsolute, bool rowAbsolute)
{
    return uint16_t(col | (colAbsolute ? 0 : kColumnRelative) | (rowAbsolute ? 0 : kRowRelative));
}

class TEmitter {
public:
    TEmitter(const formula::TFormulaTree& tree, int hostSheet, const TBiff8FormulaBook& book, TEncodedFormula& out)
        : FTree(tree), FHostSheet(hostSheet), FBook(book), FOut(out)
    {}

    // An array formula's top is wanted as an array: its references and value functions become array operands.
    bool Run(TFormulaKind kind)
    {
        Push(FTree.Root(), kind == TFormulaKind::Array ? TPtgClass::Array : TPtgClass::Value, false);
        while (!FStack.empty() && FOk) Step();
        return FOk;
    }

private:
    struct TFrame {
        TNodeIndex Node = formula::kNoNode;
        TPtgClass Want = TPtgClass::Value;
        bool Force = false;
        uint32_t Next = 0;  // children emitted so far
        // Calls: the function, its token class, the jumps of IF and CHOOSE.
        const TBiff8Function* Function = nullptr;
        TPtgClass Class = TPtgClass::Value;
        bool ArgsForced = false;
        size_t JumpAt = 0, BranchStart = 0;
        std::vector<size_t> Gotos;
    };

    const formula::TFormulaTree& FTree;
    int FHostSheet;
    const TBiff8FormulaBook& FBook;
    TEncodedFormula& FOut;
    std::vector<TFrame> FStack;
    bool FOk = true;

    void Fail() { FOk = false; }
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
    // A PtgAttr with the given option; returns where its 16-bit data is.
    size_t Attr(uint8_t option)
    {
        U8(ptg::Attr);
        U8(option);
        U16(0);
        return FOut.Rgce.size() - 2;
    }

    void Push(TNodeIndex node, TPtgClass want, bool force)
    {
        TFrame f;
        f.Node = node;
        f.Want = want;
        f.Force = force;
        FStack.push_back(std::move(f));
    }

    void Step()
    {
        const size_t at = FStack.size() - 1;
        const TNode& n = FTree.Node(FStack[at].Node);
        switch (n.Kind) {
        case TNodeKind::Unary:
        case TNodeKind::Percent:
        case TNodeKind::Paren: return Wrapper(at, n);
        case TNodeKind::Binary: return Binary(at, n);
        case TNodeKind::Function: return Function(at, n);
        default: break;
        }
        const TFrame frame = FStack.back();
        FStack.pop_back();
        Leaf(n, frame.Want, frame.Force);
    }

    void Leaf(const TNode& n, TPtgClass want, bool force)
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
        case TNodeKind::Text: {
            const std::u16string_view s = FTree.Text(n.Text);
            U8(ptg::Str);
            U8(uint8_t(s.size()));
            return Chars(FOut.Rgce, s);
        }
        case TNodeKind::Boolean: U8(ptg::Bool); return U8(n.Boolean ? 1 : 0);
        case TNodeKind::Error: U8(ptg::Err); return U8(uint8_t(n.Error));
        case TNodeKind::Missing: return U8(ptg::MissArg);
        case TNodeKind::Array: return Array(n, want, force);
        case TNodeKind::Cell:
        case TNodeKind::Area:
        case TNodeKind::WholeColumns:
        case TNodeKind::WholeRows:
        case TNodeKind::ReferenceError: return Reference(n, OperandClass(want, force));
        case TNodeKind::Name: {
            const uint32_t index = n.HasSheet() ? 0 : FBook.DefinedNameIndex(FTree.Text(n.Text), FHostSheet);
            if (index == 0) return Fail();
            U8(ptg::Classed(ptg::Name, OperandClass(want, force)));
            U16(uint16_t(index));
            return U16(uint16_t(index >> 16));
        }
        default: return Fail();  // structured references
        }
    }

    // Unary operators, percent and parentheses: the operand, then the token.
    void Wrapper(size_t at, const TNode& n)
    {
        TFrame& f = FStack[at];
        if (f.Next == 0) {
            f.Next = 1;
            const TPtgClass want = n.Kind == TNodeKind::Paren ? f.Want : ValueContext(f.Want);
            return Push(FTree.Child(n, 0), want, f.Force);
        }
        FStack.pop_back();
        U8(n.Kind == TNodeKind::Unary ? OperatorToken(n.Op) : n.Kind == TNodeKind::Percent ? ptg::Percent : ptg::Paren);
    }

    void Binary(size_t at, const TNode& n)
    {
        TFrame& f = FStack[at];
        const bool reference = IsReferenceOperator(n.Op);
        if (f.Next < 2) {
            const TNodeIndex child = FTree.Child(n, f.Next++);
            // Constants cannot be the ends of a range, an intersection or a union.
            if (reference && IsConstant(FTree.Node(child))) return Fail();
            if (reference) return Push(child, TPtgClass::Reference, false);
            return Push(child, ValueContext(f.Want), f.Force);
        }
        FStack.pop_back();
        U8(OperatorToken(n.Op));
    }

    void Function(size_t at, const TNode& n)
    {
        TFrame& f = FStack[at];
        const uint32_t argc = n.ChildCount;
        if (f.Next == 0 && !f.Function) {
            f.Function = formula::FunctionById(n.FunctionId);
            if (!f.Function || argc < f.Function->MinArgs || argc > f.Function->MaxArgs || argc > kMaxArguments)
                return Fail();
            // A newer function is called through a hidden NAME of its "_xlfn." name, its first argument.
            if (!f.Function->InBiff8()) {
                const std::u16string name(f.Function->Name.begin(), f.Function->Name.end());
                const uint32_t index = FBook.FunctionNameIndex(std::u16string(formula::kNewFunctionPrefix) + name);
                if (index == 0 || argc + 1 > kMaxArguments) return Fail();
                U8(ptg::Classed(ptg::Name, TPtgClass::Reference));
                U16(uint16_t(index));
                U16(uint16_t(index >> 16));
            }
            if (f.Function->Volatile) FOut.Volatile = true;
            f.Class = FunctionClass(*f.Function, f.Want, f.Force, f.ArgsForced);
        }
        const bool isIf = f.Function->Name == "IF", isChoose = f.Function->Name == "CHOOSE";
        // IF and CHOOSE carry jumps so that only the branch taken is evaluated.
        if ((isIf || isChoose) && f.Next >= 2) f.Gotos.push_back(Attr(ptg::AttrGoto));
        if (f.Next < argc) {
            const uint32_t i = f.Next++;
            if (isIf && i == 1) {
                f.JumpAt = Attr(ptg::AttrIf);
                f.BranchStart = FOut.Rgce.size();
            } else if (isIf && i == 2) {
                PatchU16(f.JumpAt, FOut.Rgce.size() - f.BranchStart);
            } else if (isChoose && i == 1) {
                const size_t choices = argc - 1;
                U8(ptg::Attr);
                U8(ptg::AttrChoose);
                U16(uint16_t(choices));
                f.JumpAt = FOut.Rgce.size();
                FOut.Rgce.insert(FOut.Rgce.end(), (choices + 1) * 2, 0);
            }
            if (isChoose && i >= 1) PatchU16(f.JumpAt + (i - 1) * 2, FOut.Rgce.size() - f.JumpAt);
            const TPtgClass want = ParamClass(f.Function->ParamClass(i));
            const bool force = f.ArgsForced;
            return Push(FTree.Child(n, i), want, force);
        }
        if (isIf && argc == 2) PatchU16(f.JumpAt, FOut.Rgce.size() - f.BranchStart);
        if (isChoose && argc > 1) PatchU16(f.JumpAt + (argc - 1) * 2, FOut.Rgce.size() - f.JumpAt);
        if (!f.Function->InBiff8()) {
            U8(ptg::Classed(ptg::FuncVar, f.Class));
            U8(uint8_t(argc + 1));
        } else if (f.Function->FixedArgs()) {
            U8(ptg::Classed(ptg::Func, f.Class));
        } else {
            U8(ptg::Classed(ptg::FuncVar, f.Class));
            U8(uint8_t(argc));
        }
        U16(f.Function->InBiff8() ? f.Function->Id : kUserDefinedFunction);
        // A jump's offset counts from its own end to past the function token, less one.
        for (size_t g : f.Gotos) PatchU16(g, FOut.Rgce.size() - (g + 2) - 1);
        FStack.pop_back();
    }

    std::optional<TSheetSpan> Sheets(const TNode& n) const
    {
        if (n.Book != formula::kNoText) return std::nullopt;  // another workbook
        const int a = FBook.SheetIndex(FTree.Text(n.FirstSheet)), b = FBook.SheetIndex(FTree.Text(n.LastSheet));
        if (a < 0 || b < 0) return std::nullopt;
        return TSheetSpan{std::min(a, b), std::max(a, b)};
    }

    void Reference(const TNode& n, TPtgClass cls)
    {
        uint32_t r1 = n.First.Row, r2 = n.Last.Row, c1 = n.First.Col, c2 = n.Last.Col;
        bool wholeColumns = n.Kind == TNodeKind::WholeColumns, wholeRows = n.Kind == TNodeKind::WholeRows;
        if (n.Kind == TNodeKind::Area) {
            // The larger grid's whole columns and rows are the format's.
            wholeColumns = std::min(r1, r2) == 0 && std::max(r1, r2) == kBigLastRow;
            wholeRows = std::min(c1, c2) == 0 && std::max(c1, c2) == kBigLastCol;
        }
        if (wholeColumns) r1 = 0, r2 = kXlsMaxRows - 1;
        if (wholeRows) c1 = 0, c2 = kXlsMaxColumns - 1;
        if (std::max(r1, r2) >= kXlsMaxRows || std::max(c1, c2) >= kXlsMaxColumns) return Fail();
        const bool area = n.Kind != TNodeKind::Cell && n.Kind != TNodeKind::ReferenceError;
        std::optional<TSheetSpan> sheets;
        if (n.HasSheet() && !(sheets = Sheets(n))) return Fail();
        if (n.Kind == TNodeKind::ReferenceError) {
            if (!sheets) return Fail();
            U8(ptg::Classed(ptg::RefErr3d, cls));
            FOut.SheetRefs.push_back({FOut.Rgce.size(), *sheets});
            U16(0);
            U16(0);
            return U16(0);
        }
        if (sheets) {
            U8(ptg::Classed(area ? ptg::Area3d : ptg::Ref3d, cls));
            FOut.SheetRefs.push_back({FOut.Rgce.size(), *sheets});
            U16(0);
        } else {
            U8(ptg::Classed(area ? ptg::Area : ptg::Ref, cls));
        }
        // Whole columns keep their rows absolute and whole rows their columns, which readers look for.
        U16(uint16_t(r1));
        if (area) U16(uint16_t(r2));
        U16(ColumnField(c1, n.First.ColAbsolute || wholeRows, n.First.RowAbsolute || wholeColumns));
        if (area) U16(ColumnField(c2, n.Last.ColAbsolute || wholeRows, n.Last.RowAbsolute || wholeColumns));
    }

    void Array(const TNode& n, TPtgClass want, bool force)
    {
        if (n.ArrayCols > 256 || n.ArrayRows > 65536) return Fail();
        U8(ptg::Classed(ptg::Array, want == TPtgClass::Value && !force ? TPtgClass::Value : TPtgClass::Array));
        for (int i = 0; i < 7; ++i) U8(0);
        std::vector<uint8_t>& cb = FOut.Rgcb;
        cb.push_back(uint8_t(n.ArrayCols - 1));
        cb.push_back(uint8_t(n.ArrayRows - 1));
        cb.push_back(uint8_t((n.ArrayRows - 1) >> 8));
        for (TNodeIndex e : FTree.Children(n)) {
            const TNode& v = FTree.Node(e);
            switch (v.Kind) {
            case TNodeKind::Number:
                cb.push_back(serar::Num);
                F64(cb, v.Number);
                break;
            case TNodeKind::Text: {
                const std::u16string_view s = FTree.Text(v.Text);
                cb.push_back(serar::Str);
                cb.push_back(uint8_t(s.size()));
                cb.push_back(uint8_t(s.size() >> 8));
                Chars(cb, s);
                break;
            }
            default:
                cb.push_back(v.Kind == TNodeKind::Boolean ? serar::Bool : serar::Err);
                cb.push_back(v.Kind == TNodeKind::Boolean ? uint8_t(v.Boolean) : uint8_t(v.Error));
                cb.insert(cb.end(), 7, 0);
                break;
            }
        }
    }
};

}  // namespace

std::optional<TEncodedFormula> EncodeFormula(std::u16string_view text, int hostSheet, const TBiff8FormulaBook& book,
                                             TFormulaKind kind)
{
    formula::TFormulaTree tree;
    if (!formula::ParseFormula(text, tree).Ok()) return std::nullopt;
    TEncodedFormula out;
    if (!TEmitter(tree, hostSheet, book, out).Run(kind)) return std::nullopt;
    if (out.Volatile) {
        const uint8_t semi[] = {ptg::Attr, ptg::AttrSemi, 0, 0};
        out.Rgce.insert(out.Rgce.begin(), std::begin(semi), std::end(semi));
        for (auto& ref : out.SheetRefs) ref.Offset += sizeof semi;
    }
    if (out.Rgce.size() + out.Rgcb.size() > kMaxEncodedFormulaSize) return std::nullopt;
    return out;
}

}  // namespace varnex::biff8
