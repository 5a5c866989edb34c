#include "xlsx/xml/xml_writer.h"

#include "base/utf.h"
#include "workbook/formula/formula_address.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/errors.h"

namespace varnex {

TXmlWriter::TXmlWriter(TStream& out) : FOut(out) { FBuffer.reserve(FlushThreshold + 4096); }

void TXmlWriter::WriteDeclaration()
{
    Put("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>");
}

void TXmlWriter::Flush()
{
    if (FBuffer.empty()) return;
    FOut.Write(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
}

void TXmlWriter::CloseStartTag()
{
    if (FTagOpen) {
        FBuffer += '>';
        FTagOpen = false;
    }
}

void TXmlWriter::Materialize()
{
    for (; FFirstPending < FStack.size(); ++FFirstPending) {
        CloseStartTag();
        FBuffer += '<';
        Put(FStack[FFirstPending].Name);
        FStack[FFirstPending].Written = true;
        FTagOpen = true;
    }
}

void TXmlWriter::StartElement(std::string_view name, bool deferred)
{
    FStack.push_back({name, false});
    if (!deferred) Materialize();
}

void TXmlWriter::EndElement()
{
    if (FStack.empty()) RaiseAdapterError(adapter_error::XmlWriterInternal);
    TOpenElement top = FStack.back();
    FStack.pop_back();
    if (FFirstPending > FStack.size()) FFirstPending = FStack.size();
    if (!top.Written) return;
    if (FTagOpen) {
        Put(" />");
        FTagOpen = false;
        return;
    }
    FBuffer += "</";
    FBuffer.append(top.Name);
    Put(">");
}

void TXmlWriter::EndDocument()
{
    if (FStack.size() != 1) RaiseAdapterError(adapter_error::XmlWriterInternal);
    EndElement();
    Flush();
}

void TXmlWriter::Attribute(std::string_view name, std::u16string_view value)
{
    Materialize();
    if (!FTagOpen) RaiseAdapterError(adapter_error::XmlWriterInternal);
    FBuffer += ' ';
    FBuffer.append(name);
    FBuffer += "=\"";
    PutEscaped(value, true);
    Put("\"");
}

void TXmlWriter::OptionalAttribute(std::string_view name, std::u16string_view value)
{
    if (!value.empty()) Attribute(name, value);
}

void TXmlWriter::AsciiAttribute(std::string_view name, std::string_view value)
{
    Materialize();
    if (!FTagOpen) RaiseAdapterError(adapter_error::XmlWriterInternal);
    FBuffer += ' ';
    FBuffer.append(name);
    FBuffer += "=\"";
    FBuffer.append(value);
    Put("\"");
}

void TXmlWriter::IntAttribute(std::string_view name, std::int64_t value)
{
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    AsciiAttribute(name, std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

void TXmlWriter::IntAttribute(std::string_view name, std::int64_t value, std::int64_t defaultValue)
{
    if (value != defaultValue) IntAttribute(name, value);
}

void TXmlWriter::BoolAttribute(std::string_view name, bool value, bool defaultValue)
{
    if (value != defaultValue) AsciiAttribute(name, value ? "1" : "0");
}

void TXmlWriter::DoubleAttribute(std::string_view name, double value) { AsciiAttribute(name, xmlfmt::Double(value)); }

void TXmlWriter::Text(std::u16string_view text)
{
    Materialize();
    if (text.empty()) return;
    CloseStartTag();
    PutEscaped(text, false);
    if (FBuffer.size() >= FlushThreshold) Flush();
}

bool TXmlWriter::NeedsPreserve(std::u16string_view text)
{
    auto ws = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; };
    if (text.empty()) return false;
    if (ws(text.front()) || ws(text.back())) return true;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (ws(text[i]) && ws(text[i - 1])) return true;
    return false;
}

void TXmlWriter::PreservedText(std::u16string_view text)
{
    if (NeedsPreserve(text)) AsciiAttribute("xml:space", "preserve");
    Text(text);
}

void TXmlWriter::TextElement(std::string_view name, std::u16string_view text, bool preserveSpace)
{
    StartElement(name);
    if (preserveSpace) PreservedText(text);
    else Text(text);
    EndElement();
}

void TXmlWriter::AsciiText(std::string_view text)
{
    Materialize();
    if (text.empty()) return;
    CloseStartTag();
    Put(text);
}

void TXmlWriter::Raw(std::string_view utf8)
{
    Materialize();
    CloseStartTag();
    Put(utf8);
}

namespace {

bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// An underscore that starts "_xHHHH_" would be decoded by readers, so it is escaped itself.
bool StartsEscapeSequence(std::u16string_view text, std::size_t i)
{
    return i + 6 < text.size() && (text[i + 1] == u'x') && IsHex(text[i + 2]) && IsHex(text[i + 3]) &&
           IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == u'_';
}

void PutCodeEscape(std::string& out, unsigned code)
{
    static const char hex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
    out += '_';
}

}  // namespace

namespace {

bool IsPlainAscii(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'"' && c != u'&' && c != u'<' && c != u'>' && c != u'_';
}

}  // namespace

void TXmlWriter::PutEscaped(std::u16string_view text, bool inAttribute)
{
    std::string& out = FBuffer;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A run of characters that stand for themselves goes in at once.
        std::size_t plain = i;
        while (plain < n && IsPlainAscii(text[plain])) ++plain;
        if (plain != i) {
            const std::size_t at = out.size();
            out.resize(at + (plain - i));
            char* to = out.data() + at;
            for (std::size_t k = i; k < plain; ++k) *to++ = static_cast<char>(text[k]);
            if (plain == n) break;
            i = plain;
        }
        char16_t c = text[i];
        if (c < 0x80) {
            switch (c) {
            case u'"': out += "&quot;"; continue;
            case u'&': out += "&amp;"; continue;
            case u'<': out += "&lt;"; continue;
            case u'>': out += "&gt;"; continue;
            case u'\n':
                if (inAttribute) out += "&#xA;";
                else out += '\n';
                continue;
            case u'\t': out += '\t'; continue;
            case u'_':
                if (StartsEscapeSequence(text, i)) out += "_x005F_";
                else out += '_';
                continue;
            default:
                if (c < 0x20) PutCodeEscape(out, c);
                else out += static_cast<char>(c);
                continue;
            }
        }
        if (utf::IsSurrogate(c)) {
            if (!utf::IsHighSurrogate(c) || i + 1 >= n || !utf::IsLowSurrogate(text[i + 1]))
                RaiseAdapterError(adapter_error::CantEncodeString);
            utf::AppendUtf8(out, utf::CombineSurrogates(c, text[i + 1]));
            ++i;
        } else if (c >= 0xFFFE) {
            PutCodeEscape(out, c);
        } else {
            utf::AppendUtf8(out, c);
        }
    }
}

namespace xmlfmt {

namespace {

std::string Shortest(double value, int digits)
{
    double magnitude = std::fabs(value);
    if (magnitude == 0) return "0";
    char buf[64];
    if (magnitude > 0.001 && magnitude < 1e14) {
        auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits).ptr;
        return std::string(buf, end);
    }
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1).ptr;
    std::string s(buf, end);
    std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + "E" + exponent;
}

}  // namespace

std::string Double(double value) { return Shortest(value, 15); }

std::string CellNumber(double value)
{
    if (value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0) {
        char buf[16];
        auto end = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value)).ptr;
        return std::string(buf, end);
    }
    std::string s = Shortest(value, 15);
    double back = 0;
    std::from_chars(s.data(), s.data() + s.size(), back);
    return back == value ? s : Shortest(value, 17);
}

std::string ColumnLetters(int column0)
{
    char letters[formula::kMaxColumnLetters];
    return std::string(letters, formula::ColumnLetters(static_cast<std::uint32_t>(column0), letters));
}

std::string CellRef(int row0, int column0) { return ColumnLetters(column0) + std::to_string(row0 + 1); }

std::string RangeRef(int firstRow0, int firstColumn0, int lastRow0, int lastColumn0)
{
    std::string first = CellRef(firstRow0, firstColumn0);
    if (firstRow0 == lastRow0 && firstColumn0 == lastColumn0) return first;
    return first + ":" + CellRef(lastRow0, lastColumn0);
}

}  // namespace xmlfmt

}  // namespace varnex
