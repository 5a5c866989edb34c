#include "xls/formula/biff8_formula_decoder.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/byte_cursor.h"
#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_text.h"
#include "xls/formula/biff8_functions.h"
#include "xls/formula/biff8_ptg.h"

namespace varnex::biff8 {

namespace {

// `count` characters, 16-bit when `wide`, else 8-bit codes U+0000 to U+00FF; none when the cursor runs short.
std::u16string Chars(TByteCursor& in, size_t count, bool wide)
{
    const auto bytes = in.Bytes(wide ? count * 2 : count);
    std::u16string s;
    if (in.Failed()) return s;
    s.resize(count);
    for (size_t i = 0; i < count; ++i) s[i] = wide ? char16_t(GetUInt16Le(bytes.data() + 2 * i)) : char16_t(bytes[i]);
    return s;
}

using formula::TCellAddress;
using formula::TNode;
using formula::TNodeIndex;
using formula::TNodeKind;
using formula::TOperator;

// "Sheet1", "'My Sheet'" or "Sheet1:Sheet3" as the names give a 3-D reference's sheets: the first and last
// sheet, unquoted.
std::pair<std::u16string, std::u16string> SplitSheetRange(std::u16string_view text)
{
    std::u16string plain;
    if (!text.empty() && text.front() == u'\'' && text.size() >= 2) {
        for (size_t i = 1; i + 1 < text.size(); ++i) {
            plain += text[i];
            if (text[i] == u'\'' && text[i + 1] == u'\'') ++i;
        }
    } else {
        plain = text;
    }
    const size_t colon = plain.find(u':');
    if (colon == std::u16string::npos) return {plain, plain};
    return {plain.substr(0, colon), plain.substr(colon + 1)};
}

// Tokens to the module's tree: each operand token pushes a node, each operator takes its operands from
// the stack. One function per token kind.
class TDecoder {
public:
    TDecoder(std::span<const uint8_t> rgce, std::span<const uint8_t> rgcb, TFormulaHost host,
             const TBiff8FormulaNames* names, formula::TFormulaTree& tree)
        : FCe(rgce), FCb(rgcb), FHost(host), FNames(names), FTree(tree)
    {}

    bool Run()
    {
        while (!FFailed && !FCe.AtEnd()) Token(FCe.U8());
        if (FFailed || FCe.Failed() || FCb.Failed() || FStack.size() != 1) return false;
        FTree.SetRoot(FStack.back());
        return true;
    }

private:
    TByteCursor FCe;
    TByteCursor FCb;
    TFormulaHost FHost;
    const TBiff8FormulaNames* FNames;
    formula::TFormulaTree& FTree;
    std::vector<TNodeIndex> FStack;
    bool FFailed = false;

    void Fail() { FFailed = true; }

    // Adds a node taking the top `arity` operands as its children.
    void Push(const TNode& node, size_t arity = 0)
    {
        if (FStack.size() < arity) return Fail();
        const TNodeIndex at = FTree.AddNode(node, std::span<const TNodeIndex>(FStack).last(arity));
        if (at == formula::kNoNode) return Fail();
        FStack.resize(FStack.size() - arity);
        FStack.push_back(at);
    }
    static TNode Node(TNodeKind kind, TOperator op = TOperator::None)
    {
        TNode n;
        n.Kind = kind;
        n.Op = op;
        return n;
    }

    void Token(uint8_t id)
    {
        switch (id) {
        case ptg::Add: return Push(Node(TNodeKind::Binary, TOperator::Add), 2);
        case ptg::Sub: return Push(Node(TNodeKind::Binary, TOperator::Subtract), 2);
        case ptg::Mul: return Push(Node(TNodeKind::Binary, TOperator::Multiply), 2);
        case ptg::Div: return Push(Node(TNodeKind::Binary, TOperator::Divide), 2);
        case ptg::Power: return Push(Node(TNodeKind::Binary, TOperator::Power), 2);
        case ptg::Concat: return Push(Node(TNodeKind::Binary, TOperator::Concat), 2);
        case ptg::Lt: return Push(Node(TNodeKind::Binary, TOperator::Less), 2);
        case ptg::Le: return Push(Node(TNodeKind::Binary, TOperator::LessEqual), 2);
        case ptg::Eq: return Push(Node(TNodeKind::Binary, TOperator::Equal), 2);
        case ptg::Ge: return Push(Node(TNodeKind::Binary, TOperator::GreaterEqual), 2);
        case ptg::Gt: return Push(Node(TNodeKind::Binary, TOperator::Greater), 2);
        case ptg::Ne: return Push(Node(TNodeKind::Binary, TOperator::NotEqual), 2);
        case ptg::Isect: return Push(Node(TNodeKind::Binary, TOperator::Intersection), 2);
        case ptg::Union: return Push(Node(TNodeKind::Binary, TOperator::Union), 2);
        case ptg::Range: return Push(Node(TNodeKind::Binary, TOperator::Range), 2);
        case ptg::Uplus: return Push(Node(TNodeKind::Unary, TOperator::Plus), 1);
        case ptg::Uminus: return Push(Node(TNodeKind::Unary, TOperator::Minus), 1);
        case ptg::Percent: return Push(Node(TNodeKind::Percent), 1);
        case ptg::Paren: return Push(Node(TNodeKind::Paren), 1);
        case ptg::MissArg: return Push(Node(TNodeKind::Missing));
        case ptg::Str: return Str();
        case ptg::Attr: return Attr();
        case ptg::Err: return Err();
        case ptg::Bool: return Bool();
        case ptg::Int: return Number(FCe.U16());
        case ptg::Num: return Number(FCe.F64());
        default: break;
        }
        if (id < 0x20 || id >= 0x80) return Fail();  // PtgExp, PtgTbl, extended and unknown tokens
        ClassedToken(id & 0x1F);
    }

    void ClassedToken(uint8_t base)
    {
        switch (base) {
        case ptg::Array: return ArrayConstant();
        case ptg::Func: return Func();
        case ptg::FuncVar: return FuncVar();
        case ptg::Name: return Name();
        case ptg::NameX: return NameX();
        case ptg::Ref:
        case ptg::RefN: return Ref(base == ptg::RefN);
        case ptg::Area:
        case ptg::AreaN: return Area(base == ptg::AreaN);
        case ptg::RefErr: FCe.Skip(4); return RefError();
        case ptg::AreaErr: FCe.Skip(8); return RefError();
        case ptg::Ref3d:
        case ptg::Area3d:
        case ptg::RefErr3d:
        case ptg::AreaErr3d: return Reference3d(base);
        case ptg::MemArea: return MemArea();
        case ptg::MemErr:
        case ptg::MemNoMem: FCe.Skip(6); return;
        case ptg::MemFunc: FCe.Skip(2); return;
        default: return Fail();
        }
    }

    void Str()
    {
        const uint8_t cch = FCe.U8();
        const bool wide = FCe.U8() & 1;
        TNode n = Node(TNodeKind::Text);
        n.Text = FTree.AddText(Chars(FCe, cch, wide));
        Push(n);
    }

    void Err()
    {
        auto e = formula::ErrorFromCode(FCe.U8());
        if (!e) return Fail();
        TNode n = Node(TNodeKind::Error);
        n.Error = *e;
        Push(n);
    }

    void Bool()
    {
        TNode n = Node(TNodeKind::Boolean);
        n.Boolean = FCe.U8() != 0;
        Push(n);
    }

    void Number(double value)
    {
        if (!std::isfinite(value)) return Fail();
        TNode n = Node(TNodeKind::Number);
        n.Number = value;
        Push(n);
    }

    void RefError()
    {
        TNode n = Node(TNodeKind::Error);
        n.Error = TFlxFormulaErrorValue::ErrRef;
        Push(n);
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
        if (flags & ptg::AttrSum) Call(*Biff8FunctionById(4), 1);
        // Spaces and line breaks (AttrSpace) are dropped: the text is rebuilt from the tokens alone.
    }

    // A call of a function of the table with the top `argc` operands.
    void Call(const TBiff8Function& f, size_t argc)
    {
        TNode n = Node(TNodeKind::Function);
        n.FunctionId = f.Id;
        std::u16string name(f.Name.begin(), f.Name.end());
        n.Text = FTree.AddText(f.PrefixedInText() ? std::u16string(formula::kNewFunctionPrefix) + name : name);
        Push(n, argc);
    }

    void Func()
    {
        const TBiff8Function* f = Biff8FunctionById(FCe.U16());
        if (!f || !f->FixedArgs()) return Fail();
        Call(*f, f->MinArgs);
    }

    void FuncVar()
    {
        const size_t argc = FCe.U8() & 0x7F;
        const uint16_t tab = FCe.U16();
        if (tab & 0x8000) return Fail();  // a macro command
        if (tab != kUserDefinedFunction) {
            const TBiff8Function* f = Biff8FunctionById(tab);
            if (!f) return Fail();
            return Call(*f, argc);
        }
        // An add-in or newer function: its name is the first argument, pushed by PtgName or PtgNameX.
        if (argc == 0 || FStack.size() < argc) return Fail();
        const TNode& nameNode = FTree.Node(FStack[FStack.size() - argc]);
        if (nameNode.Kind != TNodeKind::Name || nameNode.HasSheet()) return Fail();
        const std::u16string_view name = FTree.Text(nameNode.Text);
        if (const formula::TFunctionInfo* f = formula::FunctionByName(name); f && !f->InBiff8()) {
            FStack.erase(FStack.end() - std::ptrdiff_t(argc));
            return Call(*f, argc - 1);
        }
        TNode n = Node(TNodeKind::Function);
        n.Text = nameNode.Text;
        FStack.erase(FStack.end() - std::ptrdiff_t(argc));
        Push(n, argc - 1);
    }

    void Name()
    {
        std::u16string name = FNames ? FNames->DefinedNameText(FCe.U32()) : std::u16string();
        if (name.empty()) return Fail();
        TNode n = Node(TNodeKind::Name);
        n.Text = FTree.AddText(std::move(name));
        Push(n);
    }

    void NameX()
    {
        const uint16_t ixti = FCe.U16();
        const uint32_t index = FCe.U32();
        std::u16string name = FNames && !FCe.Failed() ? FNames->ExternNameText(ixti, index) : std::u16string();
        if (name.empty()) return Fail();
        TNode n = Node(TNodeKind::Name);
        n.Text = FTree.AddText(std::move(name));
        Push(n);
    }

    TCellAddress Cell(uint16_t rw, uint16_t col, bool relativeToHost) const
    {
        TCellAddress a;
        a.RowAbsolute = !(col & kRowRelative);
        a.ColAbsolute = !(col & kColumnRelative);
        a.Row = rw;
        a.Col = col & kColumnMask;
        if (relativeToHost) {
            if (!a.RowAbsolute) a.Row = uint16_t(FHost.Row + int16_t(rw));
            if (!a.ColAbsolute) a.Col = uint8_t(FHost.Col + int8_t(col & 0xFF));
        }
        return a;
    }

    TNode CellNode(bool relativeToHost)
    {
        const uint16_t rw = FCe.U16(), col = FCe.U16();
        TNode n = Node(TNodeKind::Cell);
        n.First = n.Last = Cell(rw, col, relativeToHost);
        return n;
    }

    // Every row of the format's 65,536 is a whole column, every one of its 256 columns a whole row.
    TNode AreaNode(bool relativeToHost)
    {
        const uint16_t rw1 = FCe.U16(), rw2 = FCe.U16(), col1 = FCe.U16(), col2 = FCe.U16();
        TNode n = Node(TNodeKind::Area);
        n.First = Cell(rw1, col1, relativeToHost);
        n.Last = Cell(rw2, col2, relativeToHost);
        if (n.First.Row == 0 && n.Last.Row == 0xFFFF) n.Kind = TNodeKind::WholeColumns;
        else if (n.First.Col == 0 && n.Last.Col == 0xFF) n.Kind = TNodeKind::WholeRows;
        return n;
    }

    void Ref(bool relativeToHost) { Push(CellNode(relativeToHost)); }
    void Area(bool relativeToHost) { Push(AreaNode(relativeToHost)); }

    void Reference3d(uint8_t base)
    {
        const uint16_t ixti = FCe.U16();
        TNode n;
        if (base == ptg::Ref3d || base == ptg::RefErr3d) n = CellNode(FHost.Shared);
        else n = AreaNode(FHost.Shared);
        if (base == ptg::RefErr3d || base == ptg::AreaErr3d) n.Kind = TNodeKind::ReferenceError;
        if (FCe.Failed()) return Fail();
        const std::u16string sheets = FNames ? FNames->ExternSheetText(ixti) : std::u16string();
        if (sheets.empty()) return RefError();
        auto [first, last] = SplitSheetRange(sheets);
        n.FirstSheet = FTree.AddText(std::move(first));
        n.LastSheet = FTree.AddText(std::move(last));
        Push(n);
    }

    void MemArea()
    {
        FCe.Skip(6);
        // The areas the value was computed from, kept after the expression; not part of the text.
        const uint16_t count = FCb.U16();
        FCb.Skip(size_t(count) * 8);
    }

    void ArrayConstant()
    {
        FCe.Skip(7);
        const size_t cols = size_t(FCb.U8()) + 1;
        const size_t rows = size_t(FCb.U16()) + 1;
        // Each value takes at least 4 bytes, which bounds the loop by the data really present.
        if (FCb.Failed() || rows * cols > FCb.Left() / 4) return Fail();
        const size_t base = FStack.size();
        for (size_t i = 0; i < rows * cols && !FFailed; ++i) ArrayValue();
        if (FFailed || FCb.Failed()) return Fail();
        TNode n = Node(TNodeKind::Array);
        n.ArrayRows = uint32_t(rows);
        n.ArrayCols = uint32_t(cols);
        Push(n, FStack.size() - base);
    }

    void ArrayValue()
    {
        switch (FCb.U8()) {
        case serar::Num: {
            TNode n = Node(TNodeKind::Number);
            n.Number = FCb.F64();
            if (!std::isfinite(n.Number)) return Fail();
            return Push(n);
        }
        case serar::Str: {
            const uint16_t cch = FCb.U16();
            const bool wide = FCb.U8() & 1;
            TNode n = Node(TNodeKind::Text);
            n.Text = FTree.AddText(Chars(FCb, cch, wide));
            return Push(n);
        }
        case serar::Bool: {
            TNode n = Node(TNodeKind::Boolean);
            n.Boolean = FCb.U8() != 0;
            FCb.Skip(7);
            return Push(n);
        }
        case serar::Err: {
            auto e = formula::ErrorFromCode(FCb.U8());
            if (!e) return Fail();
            TNode n = Node(TNodeKind::Error);
            n.Error = *e;
            FCb.Skip(7);
            return Push(n);
        }
        default: return Fail();  // empty elements cannot be written in a formula's array constant
        }
    }
};

}  // namespace

std::optional<std::u16string> DecodeFormula(std::span<const uint8_t> rgce, std::span<const uint8_t> rgcb,
                                            TFormulaHost host, const TBiff8FormulaNames* names)
{
    formula::TFormulaTree tree;
    if (!TDecoder(rgce, rgcb, host, names, tree).Run()) return std::nullopt;
    std::u16string text = formula::PrintFormula(tree);
    if (text.size() > kMaxFormulaTextLength + 1) return std::nullopt;
    return text;
}

std::optional<TFormulaAnchor> FormulaAnchor(std::span<const uint8_t> rgce)
{
    if (rgce.size() < 5 || (rgce[0] != ptg::Exp && rgce[0] != ptg::Tbl)) return std::nullopt;
    return TFormulaAnchor{GetUInt16Le(rgce.data() + 1), GetUInt16Le(rgce.data() + 3), rgce[0] == ptg::Tbl};
}

std::u16string ColumnText(uint32_t col) { return formula::ColumnText(col); }

std::u16string CellReferenceText(uint32_t row, uint32_t col, bool rowRelative, bool colRelative)
{
    return formula::CellAddressText({row, col, !rowRelative, !colRelative});
}

std::u16string QuoteSheetName(std::u16string_view name) { return formula::QuoteSheetName(name); }

std::u16string SheetRangeText(std::u16string_view first, std::u16string_view last)
{
    return formula::SheetRangeText(first, last);
}

std::u16string_view BiffErrorText(uint8_t code)
{
    const auto e = formula::ErrorFromCode(code);
    return e ? formula::ErrorText(*e) : std::u16string_view();
}

std::u16string NumberText(double value) { return formula::NumberText(value); }

}  // namespace varnex::biff8
