#include "workbook/number_format/builtin_formats.h"

#include <array>

namespace varnex {

namespace {

constexpr std::u16string_view kShortDate = u"m/d/yyyy";

const std::array<std::u16string_view, kBuiltinFormatCount>& Table()
{
    static const std::array<std::u16string_view, kBuiltinFormatCount> table = [] {
        std::array<std::u16string_view, kBuiltinFormatCount> t{};
        t[1] = u"0";
        t[2] = u"0.00";
        t[3] = u"#,##0";
        t[4] = u"#,##0.00";
        t[9] = u"0%";
        t[10] = u"0.00%";
        t[11] = u"0.00E+00";
        t[12] = u"# ?/?";
        t[13] = u"# ?\?/??";
        t[14] = kShortDate;
        t[15] = u"d-mmm-yy";
        t[16] = u"d-mmm";
        t[17] = u"mmm-yy";
        t[18] = u"h:mm AM/PM";
        t[19] = u"h:mm:ss AM/PM";
        t[20] = u"h:mm";
        t[21] = u"h:mm:ss";
        t[22] = u"m/d/yyyy h:mm";
        t[37] = u"#,##0_);(#,##0)";
        t[38] = u"#,##0_);[Red](#,##0)";
        t[39] = u"#,##0.00_);(#,##0.00)";
        t[40] = u"#,##0.00_);[Red](#,##0.00)";
        t[45] = u"mm:ss";
        t[46] = u"[h]:mm:ss";
        t[47] = u"mm:ss.0";
        t[48] = u"##0.0E+0";
        t[49] = u"@";
        return t;
    }();
    return table;
}

}  // namespace

std::u16string_view BuiltinFormatCode(int id)
{
    if (id < 0 || id >= kBuiltinFormatCount) return {};
    return Table()[id];
}

int BuiltinFormatId(std::u16string_view code)
{
    if (code.empty()) return 0;
    const auto& t = Table();
    for (int id = 1; id < kBuiltinFormatCount; ++id)
        if (!t[id].empty() && t[id] == code) return id;
    return -1;
}

std::u16string_view ShortDatePattern() { return kShortDate; }

}  // namespace varnex
