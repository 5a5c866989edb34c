// A tree back to formula text, walking it with an explicit stack of what is still to be written.
#include <charconv>
#include <vector>

#include "workbook/formula/formula_address.h"
#include "workbook/formula/formula_text.h"

namespace varnex::formula {

namespace {

constexpr uint8_t kPrimary = 11;

uint8_t NodePrecedence(const TNode& n)
{
    switch (n.Kind) {
    case TNodeKind::Unary: return 7;
    case TNodeKind::Percent: return 6;
    case TNodeKind::Binary:
        switch (n.Op) {
        case TOperator::Concat: return 2;
        case TOperator::Add:
        case TOperator::Subtract: return 3;
        case TOperator::Multiply:
        case TOperator::Divide: return 4;
        case TOperator::Power: return 5;
        case TOperator::Union: return 8;
        case TOperator::Intersection: return 9;
        case TOperator::Range: return 10;
        default: return 1;
        }
    default: return kPrimary;
    }
}

std::u16string_view OperatorText(TOperator op)
{
    switch (op) {
    case TOperator::Plus:
    case TOperator::Add: return u"+";
    case TOperator::Minus:
    case TOperator::Subtract: return u"-";
    case TOperator::Multiply: return u"*";
    case TOperator::Divide: return u"/";
    case TOperator::Power: return u"^";
    case TOperator::Concat: return u"&";
    case TOperator::Less: return u"<";
    case TOperator::LessEqual: return u"<=";
    case TOperator::Equal: return u"=";
    case TOperator::GreaterEqual: return u">=";
    case TOperator::Greater: return u">";
    case TOperator::NotEqual: return u"<>";
    case TOperator::Range: return u":";
    case TOperator::Union: return u",";
    case TOperator::Intersection: return u" ";
    case TOperator::None: break;
    }
    return u"";
}

bool IsUnion(const TNode& n) { return n.Kind == TNodeKind::Binary && n.Op == TOperator::Union; }

class TPrinter {
public:
    explicit TPrinter(const TFormulaTree& tree) : FTree(tree) {}

    std::u16string Run()
    {
        std::u16string out = u"=";
        if (FTree.Empty()) return {};
        FOut = &out;
        Schedule({{FTree.Root(), IsUnion(FTree.Node(FTree.Root())), {}}});
        while (!FStack.empty()) {
            const TAction a = FStack.back();
            FStack.pop_back();
            if (a.Node == kNoNode) out += a.Literal;
            else Visit(a.Node, a.Wrap);
        }
        return out;
    }

private:
    struct TAction {
        TNodeIndex Node = kNoNode;
        bool Wrap = false;
        std::u16string_view Literal;
    };

    const TFormulaTree& FTree;
    std::u16string* FOut = nullptr;
    std::vector<TAction> FStack;

    // Queues actions to run in the order given.
    void Schedule(std::initializer_list<TAction> actions)
    {
        for (auto it = std::rbegin(actions); it != std::rend(actions); ++it) FStack.push_back(*it);
    }
    // Whether ":" needs a space before it to keep `left` and `right` apart: before a sheet prefix ("C7 :S!A1",
    // not a range of sheets) or after a name that reads as a column ("AU :B", not a whole-column reference).
    bool NameReadsOn(TNodeIndex left, const TNode& right) const
    {
        const TNode* n = &FTree.Node(left);
        while (n->Kind == TNodeKind::Binary || n->Kind == TNodeKind::Unary)
            n = &FTree.Node(FTree.Child(*n, n->ChildCount - 1));
        // Before a sheet prefix the space goes whatever the left ends with: the tree's shape there (an area
        // or a range of two cells) does not survive the text, so the rule may not depend on it.
        if (right.HasSheet()) return true;
        return n->Kind == TNodeKind::Name && ParseColumn(FTree.Text(n->Text));
    }
    static TAction Lit(std::u16string_view s) { return {kNoNode, false, s}; }
    TAction Operand(TNodeIndex child, uint8_t parent, bool right) const
    {
        const TNode& c = FTree.Node(child);
        const uint8_t p = NodePrecedence(c);
        return {child, p < parent || (right && p == parent) || (IsUnion(c) && parent != 8), {}};
    }

    void Visit(TNodeIndex index, bool wrap)
    {
        const TNode& n = FTree.Node(index);
        std::u16string& out = *FOut;
        if (wrap) {
            out += u'(';
            FStack.push_back(Lit(u")"));
        }
        switch (n.Kind) {
        case TNodeKind::Number: {
            const std::u16string s = NumberText(n.Number);
            out += s.empty() ? u"#NUM!" : s;
            return;
        }
        case TNodeKind::Text: return QuotedText(FTree.Text(n.Text));
        case TNodeKind::Boolean: out += n.Boolean ? u"TRUE" : u"FALSE"; return;
        case TNodeKind::Error: out += ErrorText(n.Error); return;
        case TNodeKind::Missing: return;
        case TNodeKind::Array: return Array(n);
        case TNodeKind::Cell:
            SheetPrefix(n);
            out += CellAddressText(n.First);
            return;
        case TNodeKind::Area:
            SheetPrefix(n);
            out += CellAddressText(n.First) + u":" + CellAddressText(n.Last);
            return;
        case TNodeKind::WholeColumns:
            SheetPrefix(n);
            out += (n.First.ColAbsolute ? u"$" : u"") + ColumnText(n.First.Col) + u":" +
                   (n.Last.ColAbsolute ? u"$" : u"") + ColumnText(n.Last.Col);
            return;
        case TNodeKind::WholeRows:
            SheetPrefix(n);
            RowText(n.First);
            out += u':';
            RowText(n.Last);
            return;
        case TNodeKind::ReferenceError:
            SheetPrefix(n);
            out += u"#REF!";
            return;
        case TNodeKind::Name:
            SheetPrefix(n);
            out += FTree.Text(n.Text);
            return;
        case TNodeKind::StructuredReference: out += FTree.Text(n.Text); return;
        case TNodeKind::Function: return Function(n);
        case TNodeKind::Unary:
            out += OperatorText(n.Op);
            FStack.push_back(Operand(FTree.Child(n, 0), 7, false));
            return;
        case TNodeKind::Percent: Schedule({Operand(FTree.Child(n, 0), 6, false), Lit(u"%")}); return;
        case TNodeKind::Binary: {
            const uint8_t p = NodePrecedence(n);
            TAction left = Operand(FTree.Child(n, 0), p, false);
            // A name before ":" could read back as a whole column ("AU:B") or a range of sheets ("X:Sheet2!A1"):
            // a space keeps it apart without changing the tree.
            const bool spaced =
                n.Op == TOperator::Range && NameReadsOn(FTree.Child(n, 0), FTree.Node(FTree.Child(n, 1)));
            Schedule({left, Lit(spaced ? u" :" : OperatorText(n.Op)), Operand(FTree.Child(n, 1), p, true)});
            return;
        }
        case TNodeKind::Paren:
            out += u'(';
            Schedule({{FTree.Child(n, 0), false, {}}, Lit(u")")});
            return;
        }
    }

    void QuotedText(std::u16string_view s)
    {
        std::u16string& out = *FOut;
        out += u'"';
        for (char16_t c : s) {
            if (c == u'"') out += u'"';
            out += c;
        }
        out += u'"';
    }

    void RowText(const TCellAddress& a)
    {
        if (a.RowAbsolute) *FOut += u'$';
        char buf[16];
        const auto res = std::to_chars(buf, buf + sizeof buf, uint64_t(a.Row) + 1);
        FOut->append(buf, res.ptr);
    }

    void SheetPrefix(const TNode& n)
    {
        if (!n.HasSheet()) return;
        const std::u16string sheets = SheetRangeText(FTree.Text(n.FirstSheet), FTree.Text(n.LastSheet));
        std::u16string& out = *FOut;
        if (n.Book != kNoText) {
            const std::u16string_view book = FTree.Text(n.Book), first = FTree.Text(n.FirstSheet),
                                      last = FTree.Text(n.LastSheet);
            std::u16string inner = u"[" + std::u16string(book) + u"]" + std::u16string(first);
            if (first != last) inner += u":" + std::u16string(last);
            // Unquoted, a book prefix is read back only before one sheet name and with a book name.
            bool quote = book.empty() || first != last || SheetNameNeedsQuotes(first) || SheetNameNeedsQuotes(last);
            for (char16_t c : book)
                quote = quote || !(c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') ||
                                   ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'));
            if (!quote) {
                out += inner;
            } else {
                out += u'\'';
                for (char16_t c : inner) {
                    if (c == u'\'') out += c;
                    out += c;
                }
                out += u'\'';
            }
        } else {
            out += sheets;
        }
        out += u'!';
    }

    void Array(const TNode& n)
    {
        std::u16string& out = *FOut;
        out += u'{';
        const auto elements = FTree.Children(n);
        for (size_t i = 0; i < elements.size(); ++i) {
            if (i) out += n.ArrayCols && i % n.ArrayCols == 0 ? u';' : u',';
            const TNode& e = FTree.Node(elements[i]);
            switch (e.Kind) {
            case TNodeKind::Number: out += NumberText(e.Number); break;
            case TNodeKind::Text: QuotedText(FTree.Text(e.Text)); break;
            case TNodeKind::Boolean: out += e.Boolean ? u"TRUE" : u"FALSE"; break;
            case TNodeKind::Error: out += ErrorText(e.Error); break;
            default: break;
            }
        }
        out += u'}';
    }

    void Function(const TNode& n)
    {
        *FOut += FTree.Text(n.Text);
        *FOut += u'(';
        FStack.push_back(Lit(u")"));
        const auto args = FTree.Children(n);
        for (size_t i = args.size(); i-- > 0;) {
            FStack.push_back(Operand(args[i], 0, false));
            if (i) FStack.push_back(Lit(u","));
        }
    }
};

}  // namespace

std::u16string PrintFormula(const TFormulaTree& tree) { return TPrinter(tree).Run(); }

}  // namespace varnex::formula
