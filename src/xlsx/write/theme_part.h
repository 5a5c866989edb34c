#pragma once
#include <string>

#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/theme/theme1.xml with the default theme.
void WriteThemePart(TXlsxWriteContext& ctx);
void WriteDefaultTheme(TXmlWriter& xml, std::uint32_t windowColor, std::uint32_t windowTextColor);
// The effect style list, kept with the line breaks and tabs it has always been written with.
std::string DefaultEffectStyleBlock();

}  // namespace varnex::xlsxw
