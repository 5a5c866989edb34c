#include "xlsx/package/open_xml_reader.h"

#include <charconv>
#include <cmath>

#include "base/errors.h"

namespace varnex {

namespace {

constexpr std::u16string_view AcceptedNamespaces[] = {
    u"http://schemas.microsoft.com/office/drawing/2010/main",
    u"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main",
    u"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main",
    u"http://schemas.microsoft.com/office/drawing/2012/timeslicer",
    u"http://schemas.microsoft.com/office/webextensions/webextension/2010/11",
    u"http://schemas.microsoft.com/office/drawing/2012/slicer",
};

[[noreturn]] void InvalidNumber(std::u16string_view text)
{
    throw TAdapterError(adapter_error::InvalidNumber, {std::u16string(text)});
}

// ASCII copy of a numeric attribute; anything else cannot be a number.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0x7F) InvalidNumber(text);
        out += static_cast<char>(c);
    }
    return out;
}

template <typename T>
T ParseInteger(std::u16string_view text)
{
    const std::string s = Narrow(text);
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    T value{};
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || first == s.data() + s.size()) InvalidNumber(text);
    return value;
}

}  // namespace

TOpenXmlReader::TOpenXmlReader(TStream& stream, std::u16string fileName)
    : FFileName(std::move(fileName)), FPackage(stream)
{}

TOpenXmlReader::~TOpenXmlReader() = default;

void TOpenXmlReader::FindMainPart()
{
    FMainPart = FPackage.TargetOfType(TOpenXmlNamespaces::Transitional().OfficeDocumentRel);
    if (FMainPart.empty()) {
        FMainPart = FPackage.TargetOfType(TOpenXmlNamespaces::Strict().OfficeDocumentRel);
        if (FMainPart.empty()) throw TAdapterError(adapter_error::FileInvalid);
        FNs = &TOpenXmlNamespaces::Strict();
        FStrict = true;
    }
}

void TOpenXmlReader::ClosePart()
{
    FXml.reset();
    FPart.reset();
    FPartName.clear();
    FFrames.clear();
}

void TOpenXmlReader::OpenPart(const std::u16string& partName, std::u16string_view mainNamespace)
{
    ClosePart();
    FPart = FPackage.OpenPart(partName);
    FXml = std::make_unique<TXmlReader>(FPart->Source());
    FPartName = FPart->Name();
    FMainNamespace = mainNamespace;
}

bool TOpenXmlReader::OpenRelatedPart(const std::u16string& source, std::u16string_view type,
                                     std::u16string_view mainNamespace)
{
    for (const TRelationship& rel : FPackage.RelationshipsOf(source)) {
        if (rel.Type != type || rel.External) continue;
        OpenPart(TPackageReader::ResolveTarget(source.empty() ? u"/" : source, rel.Target), mainNamespace);
        return true;
    }
    ClosePart();
    return false;
}

bool TOpenXmlReader::IsAlternateContent() const
{
    return FXml->LocalName() == u"AlternateContent" && !FXml->Prefix().empty() &&
           FXml->NamespaceUri() == ooxml::MarkupCompatibility;
}

bool TOpenXmlReader::Accepts(const std::u16string& required) const
{
    const std::size_t accepted = FLevel >= 3 ? std::size(AcceptedNamespaces) : FLevel == 2 ? 2 : 0;
    std::size_t start = 0;
    bool any = false;
    while (start < required.size()) {
        std::size_t end = required.find(u' ', start);
        if (end == std::u16string::npos) end = required.size();
        if (end > start) {
            any = true;
            const std::u16string* uri = FXml->FindNamespace(std::u16string_view(required).substr(start, end - start));
            if (uri == nullptr) return false;
            bool known = false;
            for (std::size_t i = 0; i < accepted; ++i) known = known || *uri == AcceptedNamespaces[i];
            if (!known) return false;
        }
        start = end + 1;
    }
    return any;
}

bool TOpenXmlReader::TakeBranch(int parentDepth)
{
    const int container = FXml->Depth();
    while (FXml->NextChild(container)) {
        if (FXml->Prefix().empty() || FXml->NamespaceUri() != ooxml::MarkupCompatibility) continue;
        const bool fallback = FXml->LocalName() == u"Fallback";
        const bool choice = FXml->LocalName() == u"Choice";
        if (fallback || (choice && Accepts(GetString(u"Requires")))) {
            if (static_cast<int>(FFrames.size()) >= MaxAlternateContentDepth)
                throw TAdapterError(adapter_error::FileInvalid);
            FFrames.push_back({parentDepth, container, FXml->Depth()});
            return true;
        }
    }
    return false;
}

bool TOpenXmlReader::NextChild(int parentDepth)
{
    for (;;) {
        if (!FFrames.empty() && FFrames.back().Parent == parentDepth) {
            const TAlternateFrame frame = FFrames.back();
            if (!FXml->NextChild(frame.Branch)) {
                // End of the taken branch: the other branches are skipped.
                while (FXml->NextChild(frame.Container)) {}
                FFrames.pop_back();
                continue;
            }
        } else if (!FXml->NextChild(parentDepth)) {
            return false;
        }
        if (!IsAlternateContent()) return true;
        TakeBranch(parentDepth);
    }
}

std::u16string TOpenXmlReader::GetString(std::u16string_view name, std::u16string_view fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    return value == nullptr ? std::u16string(fallback) : *value;
}

bool TOpenXmlReader::GetBool(std::u16string_view name, bool fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    if (*value == u"1" || *value == u"true" || *value == u"on") return true;
    if (*value == u"0" || *value == u"false" || *value == u"off") return false;
    throw TCoreError(core_error::InvalidCellValue, {*value});
}

int TOpenXmlReader::GetInt(std::u16string_view name, int fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    return ParseInteger<int>(*value);
}

std::int64_t TOpenXmlReader::GetInt64(std::u16string_view name, std::int64_t fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    return ParseInteger<std::int64_t>(*value);
}

double TOpenXmlReader::GetDouble(std::u16string_view name, double fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    return ParseDouble(*value);
}

std::uint32_t TOpenXmlReader::GetHex(std::u16string_view name, std::uint32_t fallback) const
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    const std::string s = Narrow(*value);
    std::uint32_t result = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result, 16);
    if (ec != std::errc() || end != s.data() + s.size()) InvalidNumber(*value);
    return result;
}

namespace {

// The integer of an attribute as the schema's integer types write it, or nothing.
std::optional<std::int64_t> TryInteger(std::u16string_view text)
{
    std::string s;
    for (char16_t c : text) {
        if (c > 0x7F) return std::nullopt;
        s += static_cast<char>(c);
    }
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || first == s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> TOpenXmlReader::GetLenientInteger(std::u16string_view name, std::int64_t min,
                                                              std::int64_t max, std::int64_t fallback)
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr) return std::nullopt;
    const std::optional<std::int64_t> number = TryInteger(*value);
    if (number && *number >= min && *number <= max) return number;
    ++FLenientValues;
    return fallback;
}

std::optional<double> TOpenXmlReader::GetLenientDouble(std::u16string_view name, double fallback)
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr) return std::nullopt;
    try {
        const double number = ParseDouble(*value);
        if (std::isfinite(number)) return number;
    } catch (const TAdapterError&) {}
    ++FLenientValues;
    return fallback;
}

bool TOpenXmlReader::GetLenientBool(std::u16string_view name, bool fallback)
{
    const std::u16string* value = FXml->GetAttribute(name);
    if (value == nullptr || value->empty()) return fallback;
    if (*value == u"1" || *value == u"true" || *value == u"on") return true;
    if (*value == u"0" || *value == u"false" || *value == u"off") return false;
    ++FLenientValues;
    return fallback;
}

std::u16string TOpenXmlReader::GetRelationshipId() const
{
    const std::u16string* value = FXml->GetAttribute(u"id", FNs->Relationships);
    if (value == nullptr && FStrict)  // strict files written by transitional tools
        value = FXml->GetAttribute(u"id", TOpenXmlNamespaces::Transitional().Relationships);
    return value == nullptr ? std::u16string() : *value;
}

TExcelColor TOpenXmlReader::ReadColor(TAutomaticColor automatic) const
{
    const double tint = ClampTint(GetDouble(u"tint", 0.0));
    if (GetBool(u"auto", false)) return TExcelColor::Automatic(automatic);
    const int theme = GetInt(u"theme", -1);
    if (theme >= 0 && theme < kThemeColorCount) return TExcelColor::FromTheme(theme, tint);
    if (const std::u16string* rgb = Attribute(u"rgb"); rgb != nullptr && !rgb->empty())
        return TExcelColor::FromRGB(GetHex(u"rgb", 0), tint);
    if (Attribute(u"indexed") != nullptr) {
        const TExcelColor indexed = TExcelColor::FromIndex(GetInt(u"indexed", 0) - 7);
        return indexed.IsAutomatic() ? TExcelColor::Automatic(automatic) : indexed;
    }
    return TExcelColor::Automatic(automatic);
}

bool TOpenXmlReader::KeepFragment(TStoredFragments& into, int rank)
{
    std::u16string xml = FXml->ReadOuterXml();
    if (xml.empty()) return false;  // too large to keep
    if (xml.find(TOpenXmlNamespaces::Transitional().Relationships) != std::u16string::npos ||
        xml.find(TOpenXmlNamespaces::Strict().Relationships) != std::u16string::npos)
        return false;
    into.push_back({std::move(xml), rank});
    return true;
}

std::int64_t ParseInteger64(std::u16string_view text) { return ParseInteger<std::int64_t>(text); }

double ParseDouble(std::u16string_view text)
{
    const std::string s = Narrow(text);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) InvalidNumber(text);
    return value;
}

}  // namespace varnex
