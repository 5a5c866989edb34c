#pragma once
// Element writers of the styles part that other parts share (fonts of rich runs, colours).
#include <string_view>

#include "workbook/excel_color.h"
#include "workbook/flx_borders.h"
#include "workbook/flx_fill_pattern.h"
#include "workbook/flx_font.h"
#include "workbook/stored_fragments.h"
#include "workbook/xf_record.h"
#include "xlsx/xml/xml_writer.h"

namespace varnex::xlsxw {

// Colour attributes (tint first, then rgb/theme/indexed/auto) on the open element.
// The schema's font family (0 to 14) of the model's family value; 0 (left out) when it has no meaning there.
int XlsxFontFamily(std::uint8_t family);

void WriteColorAttributes(TXmlWriter& xml, const TExcelColor& color);
// <name ... /> holding a colour.
void WriteColor(TXmlWriter& xml, std::string_view name, const TExcelColor& color);
// Children of <font> (or of <rPr>, with rFont in place of name, when runProperties).
void WriteFontChildren(TXmlWriter& xml, const TFlxFont& font, bool runProperties);
// <fill> of xl/styles.xml.
void WriteFill(TXmlWriter& xml, const TFlxFillPattern& fill);
// <border> of xl/styles.xml.
void WriteBorder(TXmlWriter& xml, const TFlxBorders& border);
// <xf> of cellStyleXfs (isStyle) or cellXfs; fontId and fillId already mapped to their output positions.
// Stored fragments of the format, when given, close it.
void WriteXf(TXmlWriter& xml, const TXFRecord& xf, int fontId, int fillId, bool isStyle,
             const TStoredFragments* fragments = nullptr);

}  // namespace varnex::xlsxw
