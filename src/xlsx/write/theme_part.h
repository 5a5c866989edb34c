#pragma once
#include <string>

#include "xlsx/write/xlsx_write_context.h"

namespace varnex::xlsxw {

// xl/theme/theme1.xml with the model's theme.
void WriteThemePart(TXlsxWriteContext& ctx);
// A whole theme part; the system colours' last values are the given window and window-text colours.
void WriteTheme(TXmlWriter& xml, const TTheme& theme, const std::u16string& drawingNamespace, std::uint32_t windowColor,
                std::uint32_t windowTextColor);
void WriteDefaultTheme(TXmlWriter& xml, std::uint32_t windowColor, std::uint32_t windowTextColor);
// The effect style list, kept with the line breaks and tabs it has always been written with.
std::string DefaultEffectStyleBlock();

}  // namespace varnex::xlsxw
