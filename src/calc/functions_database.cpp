// Database functions: DSUM and its kin aggregate one field of the records a criteria range selects.
//
// A database is a range whose first row names its fields. A criteria range's first row names fields too;
// each further row is one alternative: a record matches it when it meets every condition in the row (an
// empty cell sets none, so an empty row selects every record), and is selected when it matches any row.
// A text condition without a comparison operator matches the texts that begin with it.
#include <memory>
#include <vector>

#include "calc/calc_coercion.h"
#include "calc/criteria.h"
#include "calc/function_table.h"
#include "calc/text_fold.h"

namespace varnex {

namespace {

constexpr int kNoField = -1;

// The 0-based database column a field argument names: a 1-based column number or a field name.
bool FieldColumn(TFunctionCall& call, const TValueGrid& database, int& column)
{
    const TCalcValue field = call.Scalar(1);
    if (field.IsError()) {
        call.Fail(field.Error);
        return false;
    }
    if (field.IsText()) {
        const std::u16string name = UpperCase(field.Text);
        for (int c = 0; c < database.Cols(); ++c) {
            const TCalcValue header = ToText(database.At(0, c));
            if (header.IsText() && UpperCase(header.Text) == name) {
                column = c;
                return true;
            }
        }
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    double number = 0;
    if (!call.Number(1, number)) return false;
    if (number < 1 || number >= database.Cols() + 1.0) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    column = static_cast<int>(number) - 1;
    return true;
}

// A condition cell as a criterion: plain text stands for the texts beginning with it.
TCriterion ConditionCriterion(const TCalcValue& condition, bool date1904)
{
    if (!condition.IsText() || condition.Text.empty()) return TCriterion(condition, date1904);
    const char16_t first = condition.Text.front();
    const std::u16string upper = UpperCase(condition.Text);
    if (first == u'<' || first == u'>' || first == u'=' || upper == u"TRUE" || upper == u"FALSE" ||
        ParseNumberText(condition.Text, date1904))
        return TCriterion(condition, date1904);
    return TCriterion(TCalcValue::MakeText(condition.Text + u"*"), date1904);
}

struct TCondition {
    int Column = 0;
    TCriterion Criterion;
};

// The alternatives of a criteria range, each a list of conditions on database columns.
bool ReadCriteria(TFunctionCall& call, const TValueGrid& database, std::vector<std::vector<TCondition>>& out)
{
    const TCalcValue& range = call.Args[2];
    if (!range.IsRange()) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    const TValueGrid criteria(call.Context, range);
    // A criteria range needs its row of field names and at least one row of conditions below it.
    if (criteria.Rows() < 2) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    const int rows = std::min(criteria.Rows(), std::max(2, UsedRows(call.Context, range)));
    const int cols = std::min(criteria.Cols(), UsedCols(call.Context, range));
    if (!call.Context.Spend(static_cast<uint64_t>(rows) * cols * (database.Cols() + 1))) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    std::vector<int> columns(static_cast<size_t>(std::max(cols, 0)), kNoField);
    for (int c = 0; c < cols; ++c) {
        const TCalcValue header = ToText(criteria.At(0, c));
        if (!header.IsText() || header.Text.empty()) continue;
        const std::u16string name = UpperCase(header.Text);
        for (int d = 0; d < database.Cols() && columns[c] == kNoField; ++d) {
            const TCalcValue field = ToText(database.At(0, d));
            if (field.IsText() && UpperCase(field.Text) == name) columns[c] = d;
        }
    }
    for (int r = 1; r < rows; ++r) {
        std::vector<TCondition> alternative;
        for (int c = 0; c < cols; ++c) {
            const TCalcValue condition = criteria.At(r, c);
            if (condition.IsEmpty()) continue;
            // A condition on a field the database lacks can never be met.
            if (columns[c] == kNoField) {
                alternative.clear();
                alternative.push_back({kNoField, ConditionCriterion(condition, call.Context.Date1904())});
                break;
            }
            alternative.push_back({columns[c], ConditionCriterion(condition, call.Context.Date1904())});
        }
        out.push_back(std::move(alternative));
    }
    return true;
}

bool Selected(const TValueGrid& database, int row, const std::vector<std::vector<TCondition>>& alternatives)
{
    for (const std::vector<TCondition>& alternative : alternatives) {
        bool all = true;
        for (const TCondition& condition : alternative)
            if (condition.Column == kNoField || !condition.Criterion.Matches(database.At(row, condition.Column))) {
                all = false;
                break;
            }
        if (all) return true;
    }
    return false;
}

// The field values of the selected records in database order (one Empty per record when the field is
// left out and mayOmitField is set).
bool SelectedValues(TFunctionCall& call, bool mayOmitField, std::vector<TCalcValue>& out)
{
    const TCalcValue& range = call.Args[0];
    if (!range.IsRange()) {
        call.Fail(TCalcError::ErrValue);
        return false;
    }
    const TValueGrid database(call.Context, range);
    int column = kNoField;
    if (!(mayOmitField && !call.Has(1)) && !FieldColumn(call, database, column)) return false;
    std::vector<std::vector<TCondition>> alternatives;
    if (!ReadCriteria(call, database, alternatives)) return false;
    const int rows = std::min(database.Rows(), UsedRows(call.Context, range));
    if (!call.Context.Spend(static_cast<uint64_t>(std::max(rows, 0)) * (alternatives.size() + 1))) {
        call.Fail(TCalcError::ErrNum);
        return false;
    }
    for (int r = 1; r < rows; ++r) {
        if (!Selected(database, r, alternatives)) continue;
        out.push_back(column == kNoField ? TCalcValue::MakeBoolean(true) : database.At(r, column));
    }
    return true;
}

// Applies a range function (SUM, COUNT …) to the selected values as one array argument.
TCalcValue Aggregate(TFunctionCall& call, std::u16string_view function, bool mayOmitField)
{
    std::vector<TCalcValue> values;
    if (!SelectedValues(call, mayOmitField, values)) return call.Failure();
    if (mayOmitField && !call.Has(1)) return TCalcValue::MakeNumber(static_cast<double>(values.size()));
    auto array = std::make_shared<TCalcArray>(1, static_cast<int>(values.size()));
    array->Values = std::move(values);
    if (array->Values.empty()) array->Rows = 0;
    const TCalcValue argument = TCalcValue::MakeArray(std::move(array));
    TFunctionCall inner(call.Context, std::span<const TCalcValue>(&argument, 1));
    return FindFunction(function)->Body(inner);
}

template <const char16_t* Function>
TCalcValue Database(TFunctionCall& call)
{
    return Aggregate(call, Function, false);
}

template <const char16_t* Function>
TCalcValue DatabaseCount(TFunctionCall& call)
{
    return Aggregate(call, Function, true);
}

TCalcValue DGet(TFunctionCall& call)
{
    std::vector<TCalcValue> values;
    if (!SelectedValues(call, false, values)) return call.Failure();
    if (values.empty()) return call.Fail(TCalcError::ErrValue);
    if (values.size() > 1) return call.Fail(TCalcError::ErrNum);
    return values.front();
}

constexpr char16_t kSum[] = u"SUM", kAverage[] = u"AVERAGE", kCount[] = u"COUNT", kCountA[] = u"COUNTA",
                   kMax[] = u"MAX", kMin[] = u"MIN", kProduct[] = u"PRODUCT", kStdev[] = u"STDEV",
                   kStdevP[] = u"STDEVP", kVar[] = u"VAR", kVarP[] = u"VARP";

}  // namespace

void AddDatabaseFunctions(TFunctionTable& table)
{
    table.Add({u"DSUM", Database<kSum>, 3, 3, 0b101});
    table.Add({u"DAVERAGE", Database<kAverage>, 3, 3, 0b101});
    table.Add({u"DCOUNT", DatabaseCount<kCount>, 3, 3, 0b101});
    table.Add({u"DCOUNTA", DatabaseCount<kCountA>, 3, 3, 0b101});
    table.Add({u"DGET", DGet, 3, 3, 0b101});
    table.Add({u"DMAX", Database<kMax>, 3, 3, 0b101});
    table.Add({u"DMIN", Database<kMin>, 3, 3, 0b101});
    table.Add({u"DPRODUCT", Database<kProduct>, 3, 3, 0b101});
    table.Add({u"DSTDEV", Database<kStdev>, 3, 3, 0b101});
    table.Add({u"DSTDEVP", Database<kStdevP>, 3, 3, 0b101});
    table.Add({u"DVAR", Database<kVar>, 3, 3, 0b101});
    table.Add({u"DVARP", Database<kVarP>, 3, 3, 0b101});
}

}  // namespace varnex
