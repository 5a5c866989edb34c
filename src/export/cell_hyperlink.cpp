#include "export/cell_hyperlink.h"

#include "workbook/html/html_parser.h"

namespace tablinor {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The address of `href = "..."` inside a tag body; empty when the attribute is not well formed.
std::optional<QString> HrefOf(const QString& body)
{
    qsizetype i = body.indexOf(QLatin1String("href"));
    if (i < 0) return std::nullopt;
    i += 4;
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i >= body.size() || body[i] != u'=') return std::nullopt;
    ++i;
    while (i < body.size() && IsBlank(body[i])) ++i;
    if (i >= body.size() || body[i] != u'"') return std::nullopt;
    const qsizetype end = body.indexOf(QLatin1Char('"'), i + 1);
    if (end < 0) return std::nullopt;
    return body.mid(i + 1, end - i - 1);
}

std::optional<THyperLink> LinkFromMarkup(QStringView text)
{
    const varnex::THtmlParsedString parsed = varnex::ParseHtml(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    for (const varnex::THtmlTag& tag : parsed.Tags) {
        const QString body = QString::fromStdU16String(tag.Body);
        if (!body.startsWith(QLatin1String("a "), Qt::CaseInsensitive)) continue;
        const auto address = HrefOf(body);
        if (!address) return std::nullopt;
        return THyperLink{THyperLinkType::URL, *address, QString::fromStdU16String(parsed.Text), {}, {}};
    }
    return std::nullopt;
}

bool StartsWithUrlPrefix(QStringView text)
{
    static const char* const kPrefixes[] = {"HTTP://", "WWW.", "MAILTO:", "HTTPS://", "NNTP://", "FILE://", "FTP://"};
    for (const char* prefix : kPrefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

std::optional<THyperLink> FindHyperlink(QStringView text, bool urlShow)
{
    std::optional<THyperLink> link;
    // Most texts hold no '<': one character search, which is faster than the substring search.
    if (text.contains(u'<') && text.contains(QLatin1String("<a "))) link = LinkFromMarkup(text);
    else if (urlShow && StartsWithUrlPrefix(text))
        link = THyperLink{THyperLinkType::URL, text.toString(), text.toString(), {}, {}};
    if (link && link->Address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive))
        link->LinkType = THyperLinkType::LocalFile;
    return link;
}

varnex::THyperlink WorkbookHyperlink(const THyperLink& link)
{
    varnex::THyperlink out;
    out.Kind =
        link.LinkType == THyperLinkType::LocalFile ? varnex::THyperlinkKind::LocalFile : varnex::THyperlinkKind::Url;
    out.Target = link.Address.toStdU16String();
    out.Location = link.TextMark.toStdU16String();
    out.Description = link.Description.toStdU16String();
    return out;
}

}  // namespace tablinor
