#include "report/markup_runs.h"

#include <array>

namespace tablinor {

namespace {

bool IsMarkupSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Lower-cased tag name at the start of a tag body ("/font", "b", ...).
QString TagName(QStringView body)
{
    qsizetype end = body.startsWith(u'/') ? 1 : 0;
    while (end < body.size() && IsAsciiAlnum(body[end]))
        ++end;
    return body.left(end).toString().toLower();
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The colour of a FONT tag's color="#RRGGBB" (or #RGB) attribute as 0x00BBGGRR.
TCellColor FontTagColor(QStringView body)
{
    const qsizetype at = body.indexOf(u"color", 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    qsizetype i = body.indexOf(u'#', at);
    if (i < 0)
        return std::nullopt;
    ++i;
    std::array<int, 6> digits{};
    int count = 0;
    while (i < body.size() && count < 6 && HexDigit(body[i]) >= 0)
        digits[static_cast<std::size_t>(count++)] = HexDigit(body[i++]);
    if (count == 3)
        digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    else if (count != 6)
        return std::nullopt;
    const TGridColor r = static_cast<TGridColor>(digits[0] * 16 + digits[1]);
    const TGridColor g = static_cast<TGridColor>(digits[2] * 16 + digits[3]);
    const TGridColor b = static_cast<TGridColor>(digits[4] * 16 + digits[5]);
    return r | (g << 8) | (b << 16);
}

// Decodes the reference after "&" at `at`; returns the characters and sets `length`
// to the characters consumed, or returns a null string when it is not a known reference.
QString DecodeReference(QStringView text, qsizetype at, qsizetype& length)
{
    const qsizetype semicolon = text.mid(at + 1, 11).indexOf(u';');
    if (semicolon <= 0)
        return {};
    const QStringView name = text.mid(at + 1, semicolon);
    length = semicolon + 2;
    static const std::array<std::pair<const char16_t*, char16_t>, 6> named{{
        {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''},
        {u"nbsp", u' '}}};
    for (const auto& [entity, ch] : named)
        if (name == QStringView(entity))
            return QString(QChar(ch));
    if (name.size() < 2 || name[0] != u'#')
        return {};
    bool ok = false;
    const bool hex = name[1] == u'x' || name[1] == u'X';
    const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code >= 0x110000)
        return {};
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

class TRunBuilder {
public:
    void Text(QStringView text)
    {
        if (FPendingSpace && !FLine.isEmpty())
            FCurrent.Text.append(u' ');
        FPendingSpace = false;
        FCurrent.Text.append(text);
        FLine.append(text);
    }
    void Space()
    {
        FPendingSpace = true;
    }
    void LineBreak()
    {
        Flush();
        FCurrent.LineBreak = true;
        FPendingSpace = false;
        FLine.clear();
    }
    void Style(bool bold, TCellColor color)
    {
        if (bold == FCurrent.Bold && color == FCurrent.Color)
            return;
        if (FPendingSpace && !FLine.isEmpty()) {
            FCurrent.Text.append(u' ');
            FLine.append(u' ');
            FPendingSpace = false;
        }
        Flush();
        FCurrent.Bold = bold;
        FCurrent.Color = color;
    }
    std::vector<TMarkupRun> Finish()
    {
        Flush();
        return std::move(FRuns);
    }

private:
    void Flush()
    {
        const bool sameStyle = !FRuns.empty() && !FCurrent.LineBreak && FRuns.back().Bold == FCurrent.Bold &&
                               FRuns.back().Color == FCurrent.Color;
        if (sameStyle)
            FRuns.back().Text += FCurrent.Text;
        else if (!FCurrent.Text.isEmpty() || FCurrent.LineBreak)
            FRuns.push_back(FCurrent);
        FCurrent.Text.clear();
        FCurrent.LineBreak = false;
    }
    std::vector<TMarkupRun> FRuns;
    TMarkupRun FCurrent;
    QString FLine;
    bool FPendingSpace = false;
};

} // namespace

bool HasMarkup(QStringView text)
{
    return text.contains(u'<') || text.contains(u'&');
}

std::vector<TMarkupRun> SplitMarkupRuns(QStringView markup)
{
    TRunBuilder runs;
    int boldDepth = 0;
    std::vector<TCellColor> colors{TCellColor{}};
    qsizetype i = 0;
    while (i < markup.size()) {
        const QChar c = markup[i];
        if (IsMarkupSpace(c)) {
            runs.Space();
            ++i;
            continue;
        }
        if (c == u'&') {
            qsizetype length = 0;
            const QString decoded = DecodeReference(markup, i, length);
            if (!decoded.isNull()) {
                runs.Text(decoded);
                i += length;
                continue;
            }
        } else if (c == u'<') {
            const qsizetype close = markup.indexOf(u'>', i + 1);
            if (close > i + 1) {
                const QStringView body = markup.mid(i + 1, close - i - 1);
                const QString name = TagName(body);
                if (name == u"b" || name == u"strong")
                    ++boldDepth;
                else if ((name == u"/b" || name == u"/strong") && boldDepth > 0)
                    --boldDepth;
                else if (name == u"font")
                    colors.push_back(FontTagColor(body) ? FontTagColor(body) : colors.back());
                else if (name == u"/font" && colors.size() > 1)
                    colors.pop_back();
                else if (name == u"br" || name == u"p" || name == u"/p")
                    runs.LineBreak();
                runs.Style(boldDepth > 0, colors.back());
                i = close + 1;
                continue;
            }
        }
        runs.Text(markup.mid(i, 1));
        ++i;
    }
    return runs.Finish();
}

} // namespace tablinor
