#pragma once
// 8-bit text in a code page: BIFF2 to BIFF7 workbooks, property sets and reports, through the C library's
// converters.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace varnex {

inline constexpr std::uint16_t kDefaultCodePage = 1252;

// Converter name of a CODEPAGE record value ("CP1251", "MACINTOSH", "UTF-16LE" ...); empty when the
// value names no code page the engine knows.
std::string_view CodePageEncodingName(std::uint16_t codePage);

// Decodes bytes of one encoding to UTF-16. Bytes that are not valid in the encoding become U+FFFD.
// Not for use by two threads at once.
class TCodePageDecoder {
public:
    // The converter of a CODEPAGE record value; an unknown value gives Windows-1252.
    explicit TCodePageDecoder(std::uint16_t codePage);
    // The converter of an encoding name given by the caller ("CP1251", "KOI8-R"); an unknown name raises
    // adapter error 317.
    explicit TCodePageDecoder(std::string_view encodingName);
    ~TCodePageDecoder();
    TCodePageDecoder(const TCodePageDecoder&) = delete;
    TCodePageDecoder& operator=(const TCodePageDecoder&) = delete;

    const std::string& EncodingName() const { return FName; }
    std::u16string Decode(std::span<const std::uint8_t> bytes) const;

private:
    std::string FName;
    void* FConverter;  // iconv_t
};

// One-off decoding with the code page of a CODEPAGE record value (unknown values: Windows-1252).
std::u16string DecodeCodePage(std::span<const std::uint8_t> bytes, std::uint16_t codePage);

}  // namespace varnex
