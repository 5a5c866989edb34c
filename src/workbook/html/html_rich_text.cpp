#include "workbook/html/html_rich_text.h"

#include "base/ascii.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/html/html_parser.h"
#include "workbook/palette.h"

namespace varnex {

namespace {

constexpr int kHtmlFontSizes[7] = {8, 9, 12, 14, 18, 24, 34};     // points, sizes 1..7
constexpr int kHeadingSizes[6] = {480, 360, 270, 240, 200, 150};  // twips, h1..h6

enum class TTagKind {
    Bold,
    EndBold,
    Italic,
    EndItalic,
    Underline,
    EndUnderline,
    Strike,
    EndStrike,
    Sub,
    EndSub,
    Sup,
    EndSup,
    Font,
    Big,
    Small,
    Tt,
    Heading,
    Pop,
};

struct TTagInfo {
    TTagKind Kind;
    int Level = 0;  // heading 1..6
};

struct TTagName {
    std::u16string_view Name;
    TTagInfo Info;
};

// The grid's own tags come first: a linear search over this short table finds them at once.
constexpr TTagName kTags[] = {
    {u"b", {TTagKind::Bold}},        {u"/b", {TTagKind::EndBold}},
    {u"font", {TTagKind::Font}},     {u"/font", {TTagKind::Pop}},
    {u"strong", {TTagKind::Bold}},   {u"/strong", {TTagKind::EndBold}},
    {u"i", {TTagKind::Italic}},      {u"em", {TTagKind::Italic}},
    {u"/i", {TTagKind::EndItalic}},  {u"/em", {TTagKind::EndItalic}},
    {u"u", {TTagKind::Underline}},   {u"/u", {TTagKind::EndUnderline}},
    {u"s", {TTagKind::Strike}},      {u"strike", {TTagKind::Strike}},
    {u"/s", {TTagKind::EndStrike}},  {u"/strike", {TTagKind::EndStrike}},
    {u"sub", {TTagKind::Sub}},       {u"/sub", {TTagKind::EndSub}},
    {u"sup", {TTagKind::Sup}},       {u"/sup", {TTagKind::EndSup}},
    {u"big", {TTagKind::Big}},       {u"small", {TTagKind::Small}},
    {u"tt", {TTagKind::Tt}},         {u"h1", {TTagKind::Heading, 1}},
    {u"h2", {TTagKind::Heading, 2}}, {u"h3", {TTagKind::Heading, 3}},
    {u"h4", {TTagKind::Heading, 4}}, {u"h5", {TTagKind::Heading, 5}},
    {u"h6", {TTagKind::Heading, 6}}, {u"/big", {TTagKind::Pop}},
    {u"/small", {TTagKind::Pop}},    {u"/tt", {TTagKind::Pop}},
    {u"/h1", {TTagKind::Pop}},       {u"/h2", {TTagKind::Pop}},
    {u"/h3", {TTagKind::Pop}},       {u"/h4", {TTagKind::Pop}},
    {u"/h5", {TTagKind::Pop}},       {u"/h6", {TTagKind::Pop}},
};

const TTagInfo* FindTag(std::u16string_view lowerName)
{
    for (const TTagName& tag : kTags)
        if (tag.Name == lowerName) return &tag.Info;
    return nullptr;
}

const std::unordered_map<std::u16string_view, uint32_t>& ColorNames()
{
    static const std::unordered_map<std::u16string_view, uint32_t> names = {
        {u"aqua", 0x00FFFF},   {u"black", 0x000000}, {u"blue", 0x0000FF},   {u"fuchsia", 0xFF00FF},
        {u"gray", 0x808080},   {u"green", 0x008000}, {u"lime", 0x00FF00},   {u"maroon", 0x800000},
        {u"navy", 0x000080},   {u"olive", 0x808000}, {u"purple", 0x800080}, {u"red", 0xFF0000},
        {u"silver", 0xC0C0C0}, {u"teal", 0x008080},  {u"white", 0xFFFFFF},  {u"yellow", 0xFFFF00},
    };
    return names;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x200B; }

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Decimal integer with an optional sign; nullopt when the text is not one.
std::optional<long> ParseInt(std::u16string_view s)
{
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    if (i == s.size() || s.size() - i > 9) return std::nullopt;
    long value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        value = value * 10 + (s[i] - u'0');
    }
    return negative ? -value : value;
}

std::optional<double> ParseNumber(std::u16string_view s)
{
    std::string ascii;
    for (char16_t c : s) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    if (ascii.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Colour of a system colour number (BIFF numbering): window text is black, backgrounds white.
uint32_t SystemColor(long biffNumber) { return biffNumber == 65 ? 0xFFFFFF : 0x000000; }

std::optional<uint32_t> ParseColor(std::u16string_view value, const TPaletteRecord* palette)
{
    if (value.empty()) return std::nullopt;
    if (auto n = ParseInt(value); n && value[0] != u'+' && value[0] != u'-') {
        long r = *n > 7 ? *n - 7 : *n;
        if (r >= 1 && r <= 55)
            return palette ? palette->Color(static_cast<int>(r)) : StandardPaletteColor(static_cast<int>(r));
        return SystemColor(r + 7);
    }
    if (value[0] == u'#') {
        std::u16string_view digits = value.substr(1);
        for (char16_t c : digits)
            if (HexDigit(c) < 0) return std::nullopt;
        if (digits.size() == 3) {
            uint32_t rgb = 0;
            for (char16_t c : digits) rgb = (rgb << 8) | (HexDigit(c) * 17);
            return rgb;
        }
        if (digits.size() < 6) return std::nullopt;
        uint32_t rgb = 0;
        for (size_t i = 0; i < 6; ++i) rgb = (rgb << 4) | HexDigit(digits[i]);
        return rgb;
    }
    std::u16string lower;
    for (char16_t c : value) lower += AsciiLower(c);
    auto it = ColorNames().find(lower);
    if (it == ColorNames().end()) return std::nullopt;
    return it->second;
}

// The size attribute: relative (+n/-n from the current size) or absolute (1..7).
bool ApplySize(std::u16string_view value, TFlxFont& font)
{
    while (!value.empty() && IsSpace(value.front())) value.remove_prefix(1);
    while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
    if (value.empty()) return false;
    auto n = ParseInt(value);
    if (!n) return false;
    long index;
    if (value[0] == u'+' || value[0] == u'-') {
        double points = font.Size20 / 20.0;
        long start = 6;
        for (int i = 0; i <= 5; ++i) {
            if ((kHtmlFontSizes[i] + kHtmlFontSizes[i + 1]) / 2.0 >= points) {
                start = i;
                break;
            }
        }
        index = start + *n;
    } else {
        index = *n - 1;
    }
    index = std::clamp(index, 0L, 6L);
    font.Size20 = kHtmlFontSizes[index] * 20;
    return true;
}

// Attributes of a font tag, from the lower-cased body after the tag name.
void ApplyFontAttributes(std::u16string_view s, TFlxFont& font, const TPaletteRecord* palette)
{
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < s.size() && IsSpace(s[i])) ++i;
    };
    while (true) {
        skipSpace();
        size_t nameStart = i;
        while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'0' && s[i] <= u'9') || s[i] == u'-' ||
                                s[i] == u'_' || (s[i] >= u'A' && s[i] <= u'Z')))
            ++i;
        std::u16string_view name = s.substr(nameStart, i - nameStart);
        if (name.empty()) return;
        skipSpace();
        if (i >= s.size() || s[i] != u'=') return;
        ++i;
        skipSpace();
        std::u16string_view value;
        if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
            size_t close = s.find(s[i], i + 1);
            if (close == std::u16string_view::npos) return;
            value = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t start = i;
            while (i < s.size() && !IsSpace(s[i])) ++i;
            value = s.substr(start, i - start);
        }
        if (name == u"color") {
            auto rgb = ParseColor(value, palette);
            if (!rgb) return;
            font.Color = TExcelColor::FromRGB(*rgb);
        } else if (name == u"face") {
            font.Scheme = TFontScheme::None;
            font.Name = std::u16string(value.substr(0, value.find(u',')));
        } else if (name == u"point-size") {
            if (auto points = ParseNumber(value)) font.Size20 = static_cast<int>(std::lround(*points * 20));
        } else if (name == u"size") {
            if (!ApplySize(value, font)) return;
        }
    }
}

// Applies the tags of a parse to the current font and emits a run wherever the font changes.
class TRunBuilder final : public THtmlTagSink {
public:
    TRunBuilder(const TFlxFont& base, const TPaletteRecord* palette, std::vector<TRTFRun>& runs)
        : FCurrent(base), FLastEmitted(base), FPalette(palette), FRuns(runs)
    {}
    void Tag(size_t position, std::u16string_view body) override;
    // Emits the run of the last tags; drops runs that start at or after the end of the text.
    void Finish(size_t textLength);

private:
    static constexpr size_t kInlineDepth = 4;
    static constexpr size_t kNoPosition = static_cast<size_t>(-1);
    TFlxFont FCurrent;
    TFlxFont FLastEmitted;
    TFlxFont FInlineStack[kInlineDepth];
    std::vector<TFlxFont> FDeepStack;  // fonts beyond the inline depth
    size_t FDepth = 0;
    size_t FPosition = kNoPosition;  // position of the tags applied since the last emission
    const TPaletteRecord* FPalette;
    std::vector<TRTFRun>& FRuns;

    void Apply(std::u16string_view body);
    void Emit();
    void Push();
    void Pop();
    void ApplyFont(std::u16string_view attributes);
    void SetStyle(uint16_t bit, bool on) { FCurrent.Style = on ? (FCurrent.Style | bit) : (FCurrent.Style & ~bit); }
};

void TRunBuilder::Push()
{
    if (FDepth < kInlineDepth) FInlineStack[FDepth] = FCurrent;
    else FDeepStack.push_back(FCurrent);
    ++FDepth;
}

void TRunBuilder::Pop()
{
    if (FDepth == 0) return;
    --FDepth;
    if (FDepth < kInlineDepth) {
        FCurrent = FInlineStack[FDepth];
    } else {
        FCurrent = std::move(FDeepStack.back());
        FDeepStack.pop_back();
    }
}

void TRunBuilder::ApplyFont(std::u16string_view attributes)
{
    char16_t small[64];
    std::u16string large;
    char16_t* lower = small;
    if (attributes.size() > std::size(small)) {
        large.resize(attributes.size());
        lower = large.data();
    }
    for (size_t i = 0; i < attributes.size(); ++i) lower[i] = AsciiLower(attributes[i]);
    ApplyFontAttributes(std::u16string_view(lower, attributes.size()), FCurrent, FPalette);
}

void TRunBuilder::Tag(size_t position, std::u16string_view body)
{
    if (position != FPosition) {
        Emit();
        FPosition = position;
    }
    Apply(body);
}

void TRunBuilder::Emit()
{
    if (FPosition == kNoPosition || FCurrent == FLastEmitted) return;
    FRuns.push_back(TRTFRun{static_cast<int>(FPosition), FCurrent});
    FLastEmitted = FCurrent;
}

void TRunBuilder::Finish(size_t textLength)
{
    Emit();
    // Positions only grow, so the runs past the text are the last ones.
    while (!FRuns.empty() && static_cast<size_t>(FRuns.back().FirstChar) >= textLength) FRuns.pop_back();
}

void TRunBuilder::Apply(std::u16string_view body)
{
    size_t nameEnd = 0;
    while (nameEnd < body.size() && !IsSpace(body[nameEnd])) ++nameEnd;
    char16_t name[8];
    if (nameEnd > std::size(name)) return;  // longer than every known tag
    for (size_t i = 0; i < nameEnd; ++i) name[i] = AsciiLower(body[i]);
    const TTagInfo* tag = FindTag(std::u16string_view(name, nameEnd));
    if (!tag) return;
    using namespace TFlxFontStyles;
    switch (tag->Kind) {
    case TTagKind::Bold: SetStyle(Bold, true); break;
    case TTagKind::EndBold: SetStyle(Bold, false); break;
    case TTagKind::Italic: SetStyle(Italic, true); break;
    case TTagKind::EndItalic: SetStyle(Italic, false); break;
    case TTagKind::Underline: FCurrent.Underline = TFlxUnderline::Single; break;
    case TTagKind::EndUnderline: FCurrent.Underline = TFlxUnderline::None; break;
    case TTagKind::Strike: SetStyle(StrikeOut, true); break;
    case TTagKind::EndStrike: SetStyle(StrikeOut, false); break;
    case TTagKind::Sub: SetStyle(Subscript, true); break;
    case TTagKind::EndSub: SetStyle(Subscript, false); break;
    case TTagKind::Sup: SetStyle(Superscript, true); break;
    case TTagKind::EndSup: SetStyle(Superscript, false); break;
    case TTagKind::Font:
        Push();
        ApplyFont(body.substr(nameEnd));
        break;
    case TTagKind::Big:
        Push();
        ApplySize(u"+1", FCurrent);
        break;
    case TTagKind::Small:
        Push();
        ApplySize(u"-1", FCurrent);
        break;
    case TTagKind::Tt:
        Push();
        FCurrent.Name = u"Courier New";
        break;
    case TTagKind::Heading:
        Push();
        FCurrent.Size20 = kHeadingSizes[tag->Level - 1];
        SetStyle(Bold, true);
        break;
    case TTagKind::Pop: Pop(); break;
    }
}

}  // namespace

void HtmlToRichString(std::u16string_view html, const TFlxFormat& baseFormat, const TPaletteRecord* palette,
                      TRichString& out)
{
    out.Runs.clear();
    TRunBuilder builder(baseFormat.Font, palette, out.Runs);
    ParseHtml(html, out.Text, builder);
    builder.Finish(out.Text.size());
}

TRichString HtmlToRichString(std::u16string_view html, const TFlxFormat& baseFormat, const TPaletteRecord* palette)
{
    TRichString result;
    result.Runs.reserve(static_cast<size_t>(std::count(html.begin(), html.end(), u'<')));
    HtmlToRichString(html, baseFormat, palette, result);
    return result;
}

}  // namespace varnex
