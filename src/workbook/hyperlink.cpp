#include "workbook/hyperlink.h"

#include "base/ascii.h"

namespace varnex {

namespace {

// Length of the scheme that starts an address ("https" of "https://..."); 0 for none. A single letter
// before the colon is a drive ("C:\dir"), not a scheme.
std::size_t SchemeLength(std::u16string_view target)
{
    if (target.empty() || !IsAsciiLetter(target[0])) return 0;
    for (std::size_t i = 1; i < target.size(); ++i) {
        const char16_t c = target[i];
        if (c == u':') return i >= 2 ? i : 0;
        const bool digit = c >= u'0' && c <= u'9';
        if (!IsAsciiLetter(c) && !digit && c != u'+' && c != u'-' && c != u'.') return 0;
    }
    return 0;
}

}  // namespace

THyperlinkKind HyperlinkKindOf(std::u16string_view target)
{
    const std::size_t scheme = SchemeLength(target);
    return scheme == 0 || EqualsAsciiCaseless(target.substr(0, scheme), u"file") ? THyperlinkKind::LocalFile
                                                                                 : THyperlinkKind::Url;
}

}  // namespace varnex
