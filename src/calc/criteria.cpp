#include "calc/criteria.h"

#include "calc/calc_coercion.h"
#include "calc/text_fold.h"

namespace varnex {

TCriterion::TCriterion(const TCalcValue& criterion, bool date1904)
{
    if (criterion.Kind != TCalcKind::Text) {
        FOperand = criterion.IsEmpty() ? TCalcValue::MakeNumber(0) : criterion;
        return;
    }
    std::u16string_view text = criterion.Text;
    struct TPrefix {
        std::u16string_view Text;
        TOp Op;
    };
    static const TPrefix prefixes[] = {{u"<=", TOp::LessEqual}, {u">=", TOp::GreaterEqual}, {u"<>", TOp::NotEqual},
                                       {u"<", TOp::Less},       {u">", TOp::Greater},       {u"=", TOp::Equal}};
    for (const TPrefix& p : prefixes) {
        if (text.starts_with(p.Text)) {
            FOp = p.Op;
            text.remove_prefix(p.Text.size());
            break;
        }
    }
    if (text.empty()) {
        FOperand = TCalcValue::MakeText(u"");
        return;
    }
    if (auto n = ParseNumberText(text, date1904)) {
        FOperand = TCalcValue::MakeNumber(*n);
        return;
    }
    const std::u16string upper = UpperCase(text);
    if (upper == u"TRUE" || upper == u"FALSE") {
        FOperand = TCalcValue::MakeBoolean(upper == u"TRUE");
        return;
    }
    FOperand = TCalcValue::MakeText(std::u16string(text));
    FWildcards = (FOp == TOp::Equal || FOp == TOp::NotEqual) && HasWildcards(text);
}

const TCalcValue* TCriterion::EqualityOperand() const
{
    if (FOp != TOp::Equal || FWildcards) return nullptr;
    if (FOperand.IsText() && FOperand.Text.empty()) return nullptr;
    const bool keyed = FOperand.IsNumber() || FOperand.IsText() || FOperand.Kind == TCalcKind::Boolean;
    return keyed ? &FOperand : nullptr;
}

bool TCriterion::Matches(const TCalcValue& value) const
{
    // An empty operand: "=" and "" match empty cells (and "" empty texts), "<>" anything not empty.
    if (FOperand.Kind == TCalcKind::Text && FOperand.Text.empty()) {
        const bool empty = value.IsEmpty() || (value.IsText() && value.Text.empty());
        if (FOp == TOp::Equal) return empty;
        if (FOp == TOp::NotEqual) return !value.IsEmpty();
        return false;
    }
    if (FOp == TOp::NotEqual && value.IsEmpty()) return true;
    if (value.IsEmpty()) return false;
    if (FWildcards) {
        const bool match = value.IsText() && WildcardMatch(FOperand.Text, value.Text);
        return FOp == TOp::Equal ? match : !match;
    }
    if (value.Kind != FOperand.Kind) return FOp == TOp::NotEqual;
    const TCompareResult c = Compare(value, FOperand);
    if (c.Failed) return FOp == TOp::Equal ? value.Error == FOperand.Error : FOp == TOp::NotEqual;
    switch (FOp) {
    case TOp::Equal: return c.Order == 0;
    case TOp::NotEqual: return c.Order != 0;
    case TOp::Less: return c.Order < 0;
    case TOp::LessEqual: return c.Order <= 0;
    case TOp::Greater: return c.Order > 0;
    case TOp::GreaterEqual: return c.Order >= 0;
    }
    return false;
}

}  // namespace varnex

namespace varnex {

int UsedRows(TCalcContext& context, const TCalcValue& range)
{
    if (range.Kind == TCalcKind::Array) return range.Array->Rows;
    if (range.Kind != TCalcKind::Reference) return 1;
    const TCalcArea used = context.UsedPart(range.Area);
    return used.FirstRow > used.LastRow ? 0 : used.LastRow - range.Area.FirstRow + 1;
}

int UsedCols(TCalcContext& context, const TCalcValue& range)
{
    if (range.Kind == TCalcKind::Array) return range.Array->Cols;
    if (range.Kind != TCalcKind::Reference) return 1;
    const TCalcArea used = context.UsedPart(range.Area);
    return used.FirstCol > used.LastCol ? 0 : used.LastCol - range.Area.FirstCol + 1;
}

}  // namespace varnex
