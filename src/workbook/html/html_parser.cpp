#include "workbook/html/html_parser.h"

#include "base/ascii.h"

#include "base/utf.h"

#include <algorithm>

namespace varnex {

namespace {

constexpr size_t kMaxEntityName = 10;

bool IsHtmlSpace(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == 0x200B; }
// Characters copied as they stand: most of a cell's markup.
bool IsPlain(char16_t c) { return c != u'<' && c != u'&' && !IsHtmlSpace(c); }
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Code point of a numeric reference body ("#65", "#x42"), or -1.
long NumericReference(std::u16string_view name)
{
    if (name.size() < 2 || name[0] != u'#') return -1;
    bool hex = name[1] == u'x' || name[1] == u'X';
    std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > (hex ? 6u : 7u)) return -1;
    long value = 0;
    for (char16_t c : digits) {
        int d = hex ? HexValue(c) : ((c >= u'0' && c <= u'9') ? c - u'0' : -1);
        if (d < 0) return -1;
        value = value * (hex ? 16 : 10) + d;
    }
    return value < 0x110000 ? value : -1;
}

// A tag name matches when the body starts with it (any case) and no letter or digit follows.
bool TagIs(std::u16string_view body, std::u16string_view name)
{
    if (body.size() < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (AsciiUpper(body[i]) != name[i]) return false;
    return body.size() == name.size() || !IsAsciiLetterOrDigit(body[name.size()]);
}

// H1 to H6, opening or closing.
bool IsHeadingTag(std::u16string_view body)
{
    if (!body.empty() && body[0] == u'/') body.remove_prefix(1);
    if (body.size() < 2 || AsciiUpper(body[0]) != u'H' || body[1] < u'1' || body[1] > u'6') return false;
    return body.size() == 2 || !IsAsciiLetterOrDigit(body[2]);
}

class TParser {
public:
    TParser(std::u16string& text, THtmlTagSink& sink) : FText(text), FSink(sink) {}
    void Run(std::u16string_view html);

private:
    std::u16string& FText;
    THtmlTagSink& FSink;
    bool FPendingSpace = false;
    int FPreDepth = 0;
    bool FPendingLineBreak = false;
    bool FPendingParagraph = false;

    std::u16string& Text() { return FText; }
    bool EndsWith(char16_t c) { return !Text().empty() && Text().back() == c; }
    bool Pending() const { return FPendingSpace || FPendingLineBreak || FPendingParagraph; }
    void Append(char16_t c);
    void AppendPending();
    void AppendCodePoint(long cp);
    void Whitespace(char16_t c);
    size_t Entity(std::u16string_view html, size_t at);
    size_t Tag(std::u16string_view html, size_t at);
};

void TParser::Append(char16_t c)
{
    if (Pending()) AppendPending();
    Text() += c;
}

void TParser::AppendPending()
{
    std::u16string& t = Text();
    if (FPendingSpace) {
        t += u' ';
        FPendingSpace = false;
    }
    if (FPendingLineBreak) {
        if (!t.empty() && t.back() != u'\n') t += u'\n';
        FPendingLineBreak = false;
    }
    if (FPendingParagraph) {
        if (t.size() > 1 && t[t.size() - 2] != u'\n') t += u'\n';
        FPendingParagraph = false;
    }
}

void TParser::AppendCodePoint(long cp)
{
    char16_t units[2];
    const int count = utf::EncodeUtf16(static_cast<char32_t>(cp), units);
    Append(units[0]);
    if (count == 2) Text() += units[1];
}

void TParser::Whitespace(char16_t c)
{
    if (FPreDepth >= 1) {
        if (c != u'\r') Append(c);
        return;
    }
    if (Text().empty() || EndsWith(u' ')) return;
    if (!EndsWith(u'\n')) FPendingSpace = true;
}

// Returns the index after the consumed characters.
size_t TParser::Entity(std::u16string_view html, size_t at)
{
    size_t limit = std::min(html.size(), at + 1 + kMaxEntityName + 1);
    size_t semicolon = std::u16string_view::npos;
    for (size_t i = at + 1; i < limit; ++i) {
        if (html[i] == u';') {
            semicolon = i;
            break;
        }
    }
    if (semicolon != std::u16string_view::npos && semicolon > at + 1) {
        std::u16string_view name = html.substr(at + 1, semicolon - at - 1);
        if (char16_t named = HtmlEntityChar(name)) {
            Append(named);
            return semicolon + 1;
        }
        if (long cp = NumericReference(name); cp >= 0) {
            AppendCodePoint(cp);
            return semicolon + 1;
        }
    }
    Append(u'&');
    return at + 1;
}

size_t TParser::Tag(std::u16string_view html, size_t at)
{
    size_t close = html.find(u'>', at + 1);
    if (close == std::u16string_view::npos || close == at + 1) {
        Append(u'<');
        return at + 1;
    }
    std::u16string_view body = html.substr(at + 1, close - at - 1);
    if (TagIs(body, u"BR")) {
        Append(u'\n');
        return close + 1;
    }
    if (TagIs(body, u"P") || TagIs(body, u"/P")) {
        FPendingLineBreak = true;
        FPendingParagraph = true;
        if (!EndsWith(u'\n')) {
            FPendingSpace = false;
            Text() += u'\n';
        }
        return close + 1;
    }
    if (TagIs(body, u"PRE")) ++FPreDepth;
    else if (TagIs(body, u"/PRE")) --FPreDepth;
    else if (TagIs(body, u"DIV") || TagIs(body, u"/DIV")) FPendingLineBreak = true;
    else if (IsHeadingTag(body)) FPendingLineBreak = true;
    if (FPendingSpace) {
        Text() += u' ';
        FPendingSpace = false;
    }
    FSink.Tag(Text().size(), body);
    return close + 1;
}

void TParser::Run(std::u16string_view html)
{
    Text().clear();
    Text().reserve(html.size());
    size_t i = 0;
    while (i < html.size()) {
        char16_t c = html[i];
        if (IsPlain(c)) {
            size_t end = i + 1;
            while (end < html.size() && IsPlain(html[end])) ++end;
            if (Pending()) AppendPending();
            Text().append(html.data() + i, end - i);
            i = end;
        } else if (IsHtmlSpace(c)) {
            Whitespace(c);
            ++i;
        } else if (c == u'&') {
            i = Entity(html, i);
        } else if (c == u'<') {
            i = Tag(html, i);
        } else {
            Append(c);
            ++i;
        }
    }
    for (char16_t& ch : Text())
        if (ch == 0x00A0) ch = u' ';
}

class TTagCollector final : public THtmlTagSink {
public:
    explicit TTagCollector(std::vector<THtmlTag>& tags) : FTags(tags) {}
    void Tag(size_t position, std::u16string_view body) override
    {
        FTags.push_back(THtmlTag{position, std::u16string(body)});
    }

private:
    std::vector<THtmlTag>& FTags;
};

}  // namespace

THtmlParsedString ParseHtml(std::u16string_view html)
{
    THtmlParsedString out;
    out.Tags.reserve(static_cast<size_t>(std::count(html.begin(), html.end(), u'<')));
    TTagCollector collector(out.Tags);
    ParseHtml(html, out.Text, collector);
    return out;
}

void ParseHtml(std::u16string_view html, std::u16string& text, THtmlTagSink& sink) { TParser(text, sink).Run(html); }

std::u16string DecodeHtmlReferences(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t amp = text.find(u'&', i);
        out.append(text.substr(i, amp == std::u16string_view::npos ? std::u16string_view::npos : amp - i));
        if (amp == std::u16string_view::npos) break;
        size_t semicolon = text.find(u';', amp + 1);
        i = amp + 1;
        if (semicolon == std::u16string_view::npos || semicolon == amp + 1 || semicolon - amp - 1 > kMaxEntityName) {
            out += u'&';
            continue;
        }
        std::u16string_view name = text.substr(amp + 1, semicolon - amp - 1);
        if (char16_t named = HtmlEntityChar(name)) {
            out += named;
        } else if (long cp = NumericReference(name); cp > 0) {
            utf::AppendUtf16(out, static_cast<char32_t>(cp));
        } else {
            out += u'&';
            continue;
        }
        i = semicolon + 1;
    }
    return out;
}

}  // namespace varnex
