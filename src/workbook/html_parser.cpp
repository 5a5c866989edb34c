#include "workbook/html_parser.h"

namespace varnex {

THtmlParsedString ParseHtml(std::u16string_view html) {
    THtmlParsedString out;
    out.Text = std::u16string(html);
    return out;
}

char16_t HtmlEntityChar(std::u16string_view) { return 0; }
size_t HtmlEntityCount() { return 0; }

}  // namespace varnex
