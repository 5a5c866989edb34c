#include "calc/precision_as_displayed.h"

#include <cmath>

#include "calc/calc_coercion.h"
#include "workbook/number_format/number_format_parser.h"
#include "workbook/workbook.h"

namespace varnex {

namespace {

// The section that shows the value: with conditions the first whose condition holds (the last when
// none does), otherwise the first for positive numbers and the second, when there is one, for negative.
const TFormatSection* SectionFor(const TParsedFormat& format, double value)
{
    if (format.Sections.empty()) return nullptr;
    if (format.HasConditions) {
        for (const TFormatSection& s : format.Sections)
            if (s.Condition.Op != TConditionOp::None && s.Condition.Holds(value)) return &s;
        return &format.Sections.back();
    }
    return value < 0 && format.Sections.size() > 1 ? &format.Sections[1] : &format.Sections[0];
}

// Rounds half away from zero at `decimals` places, on the number's 15 significant digits.
double RoundDecimals(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double r = std::floor(RoundSignificant15(std::fabs(value) * scale) + 0.5) / scale;
    return value < 0 ? -r : r;
}

}  // namespace

double RoundAsDisplayed(double value, std::u16string_view formatCode)
{
    if (!std::isfinite(value) || value == 0) return value;
    const TParsedFormat format = ParseNumberFormat(formatCode);
    const TFormatSection* section = SectionFor(format, value);
    if (!section || (section->Kind != TSectionKind::Number && section->Kind != TSectionKind::Scientific)) return value;
    const std::vector<TFormatToken>& tokens = section->Tokens;
    int decimals = 0, integerDigits = 0, percents = 0, scalingCommas = 0;
    bool afterPoint = false, exponent = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        switch (tokens[i].Kind) {
        case TFormatTokenKind::Digit:
            if (exponent) break;
            ++(afterPoint ? decimals : integerDigits);
            break;
        case TFormatTokenKind::DecimalPoint: afterPoint = true; break;
        case TFormatTokenKind::Percent: ++percents; break;
        case TFormatTokenKind::Exponent: exponent = true; break;
        case TFormatTokenKind::Comma: {
            // A comma no digit follows before the decimal point or the end divides by a thousand.
            bool digitFollows = false;
            for (size_t j = i + 1; j < tokens.size() && tokens[j].Kind != TFormatTokenKind::DecimalPoint; ++j)
                digitFollows = digitFollows || tokens[j].Kind == TFormatTokenKind::Digit;
            if (!digitFollows && !exponent) ++scalingCommas;
            break;
        }
        default: break;
        }
    }
    if (section->Kind == TSectionKind::Scientific) {
        // One digit before the point: the mantissa keeps 1 + decimals significant digits.
        if (integerDigits != 1) return value;
        const double power = std::floor(std::log10(std::fabs(RoundSignificant15(value))));
        const double mantissa = RoundDecimals(value / std::pow(10.0, power), decimals);
        return RoundSignificant15(mantissa * std::pow(10.0, power));
    }
    const double scale = std::pow(100.0, percents) / std::pow(1000.0, scalingCommas);
    return RoundSignificant15(RoundDecimals(value * scale, decimals) / scale);
}

TCalcValue ValueAsStored(const TWorkbook& workbook, const TCellPosition& cell, const TCalcValue& value)
{
    const TWorkbookGlobals& globals = workbook.Globals;
    if (globals.CalcOptions.FullPrecision || !value.IsNumber() || cell.Sheet >= workbook.SheetCount()) return value;
    const TCell* c = workbook.Sheet(cell.Sheet).Cells.Find(cell.Row, static_cast<uint16_t>(cell.Col));
    const int xf = c ? static_cast<int>(c->FormatIndex) : 0;
    if (xf < 0 || xf >= globals.CellXFs.Count()) return value;
    return TCalcValue::MakeNumber(
        RoundAsDisplayed(value.Number, globals.NumberFormats.Code(globals.CellXFs[xf].FormatId)));
}

}  // namespace varnex
