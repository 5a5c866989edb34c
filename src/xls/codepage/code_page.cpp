#include "xls/codepage/code_page.h"

#include "base/errors.h"
#include "base/little_endian.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace varnex {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

struct TCodePageName {
    std::uint16_t CodePage;
    std::string_view Name;
};

// CODEPAGE record values and the converters that decode them; sorted by value.
constexpr TCodePageName kCodePages[] = {
    {367, "US-ASCII"},
    {437, "CP437"},
    {737, "CP737"},
    {775, "CP775"},
    {850, "CP850"},
    {852, "CP852"},
    {855, "CP855"},
    {857, "CP857"},
    {858, "CP858"},
    {860, "CP860"},
    {861, "CP861"},
    {862, "CP862"},
    {863, "CP863"},
    {864, "CP864"},
    {865, "CP865"},
    {866, "CP866"},
    {869, "CP869"},
    {874, "CP874"},
    {932, "CP932"},
    {936, "CP936"},
    {949, "CP949"},
    {950, "CP950"},
    {1200, "UTF-16LE"},
    {1250, "CP1250"},
    {1251, "CP1251"},
    {1252, "CP1252"},
    {1253, "CP1253"},
    {1254, "CP1254"},
    {1255, "CP1255"},
    {1256, "CP1256"},
    {1257, "CP1257"},
    {1258, "CP1258"},
    {1361, "JOHAB"},
    {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"},
    {10017, "MACUKRAINIAN"},
    {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},
    {32768, "MACINTOSH"},  // the format's own number for Mac Roman
    {32769, "CP1252"},     // the format's own number for Windows Latin 1
    {65001, "UTF-8"},      // property sets only
};

iconv_t OpenConverter(const std::string& name) { return iconv_open("UTF-16LE", name.c_str()); }

bool IsOpen(iconv_t converter) { return converter != reinterpret_cast<iconv_t>(-1); }

}  // namespace

std::string_view CodePageEncodingName(std::uint16_t codePage)
{
    for (const TCodePageName& entry : kCodePages) {
        if (entry.CodePage == codePage) return entry.Name;
    }
    return {};
}

TCodePageDecoder::TCodePageDecoder(std::uint16_t codePage)
{
    std::string_view name = CodePageEncodingName(codePage);
    FName = name.empty() ? std::string("CP1252") : std::string(name);
    iconv_t converter = OpenConverter(FName);
    if (!IsOpen(converter)) {
        // A C library built without that converter: fall back like an unknown code page.
        FName = "CP1252";
        converter = OpenConverter(FName);
        if (!IsOpen(converter)) throw TAdapterError(adapter_error::UnsupportedEncoding, {u"CP1252"});
    }
    FConverter = converter;
}

TCodePageDecoder::TCodePageDecoder(std::string_view encodingName) : FName(encodingName)
{
    auto converter = reinterpret_cast<iconv_t>(-1);
    // "//" suffixes would change how invalid bytes are handled; only bare names are accepted.
    if (!FName.empty() && FName.find('/') == std::string::npos) converter = OpenConverter(FName);
    if (!IsOpen(converter)) throw TAdapterError(adapter_error::UnsupportedEncoding, {FromUtf8(FName)});
    FConverter = converter;
}

TCodePageDecoder::~TCodePageDecoder() { iconv_close(static_cast<iconv_t>(FConverter)); }

std::u16string TCodePageDecoder::Decode(std::span<const std::uint8_t> bytes) const
{
    auto converter = static_cast<iconv_t>(FConverter);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::u16string text;
    text.reserve(bytes.size());
    char buffer[512];
    auto append = [&text, &buffer](const char* end) {
        for (const char* p = buffer; p + 1 < end; p += 2)
            text.push_back(static_cast<char16_t>(GetUInt16Le(reinterpret_cast<const std::uint8_t*>(p))));
    };
    // Converters that hold a character back for a combining mark give it out only when flushed.
    auto flush = [&] {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1)) append(out);
    };
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        append(out);
        if (error == 0 || error == E2BIG) continue;
        flush();
        text.push_back(kReplacementCharacter);
        if (error != EILSEQ) return text;  // a character cut off by the end of the text
        // One byte that starts no valid character: replaced, and decoding goes on after it.
        ++in;
        --inLeft;
    }
    flush();
    return text;
}

std::u16string DecodeCodePage(std::span<const std::uint8_t> bytes, std::uint16_t codePage)
{
    return TCodePageDecoder(codePage).Decode(bytes);
}

}  // namespace varnex
