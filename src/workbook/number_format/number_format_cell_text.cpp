#include "workbook/number_format/number_format_cell_text.h"

#include "workbook/formula/formula_address.h"

namespace varnex {

std::u16string_view ErrorCodeText(TFlxFormulaErrorValue error) { return formula::ErrorText(error); }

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
