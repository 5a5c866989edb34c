#include "workbook/number_format/number_format_cell_text.h"

namespace varnex {

std::u16string_view ErrorCodeText(TFlxFormulaErrorValue error)
{
    switch (error) {
    case TFlxFormulaErrorValue::ErrNull: return u"#NULL!";
    case TFlxFormulaErrorValue::ErrDiv0: return u"#DIV/0!";
    case TFlxFormulaErrorValue::ErrValue: return u"#VALUE!";
    case TFlxFormulaErrorValue::ErrRef: return u"#REF!";
    case TFlxFormulaErrorValue::ErrName: return u"#NAME?";
    case TFlxFormulaErrorValue::ErrNum: return u"#NUM!";
    case TFlxFormulaErrorValue::ErrNA: return u"#N/A";
    }
    return u"#N/A";
}

std::u16string FormatCellText(const TCellValue& value, std::u16string_view formatCode, TNumberFormatCache& cache,
                              const TFormatLocale& locale, bool date1904)
{
    switch (value.Kind) {
    case TCellType::Empty: return {};
    case TCellType::String:
        return formatCode.empty() ? value.String.Text : FormatString(value.String.Text, cache.Parsed(formatCode));
    case TCellType::Boolean: return value.Boolean ? u"TRUE" : u"FALSE";
    case TCellType::Error: return std::u16string(ErrorCodeText(value.Error));
    case TCellType::Formula:
        if (!value.Formula.empty() && value.Formula[0] == u'=') return value.Formula;
        return u"=" + value.Formula;
    case TCellType::Number: return cache.Format(value.Number, formatCode, locale, date1904);
    case TCellType::DateTime: return cache.Format(value.Number, formatCode, locale, false);
    }
    return {};
}

}  // namespace varnex
