#pragma once
// A property set read from a stream of a compound file: the summary information and the document
// summary information of an .xls workbook and their user-defined section.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varnex {

class TOle2File;

inline constexpr std::uint32_t kVtI2 = 2;
inline constexpr std::uint32_t kVtI4 = 3;
inline constexpr std::uint32_t kVtR4 = 4;
inline constexpr std::uint32_t kVtR8 = 5;
inline constexpr std::uint32_t kVtBool = 11;
inline constexpr std::uint32_t kVtVariant = 12;
inline constexpr std::uint32_t kVtUI2 = 18;
inline constexpr std::uint32_t kVtUI4 = 19;
inline constexpr std::uint32_t kVtI8 = 20;
inline constexpr std::uint32_t kVtUI8 = 21;
inline constexpr std::uint32_t kVtInt = 22;
inline constexpr std::uint32_t kVtUInt = 23;
inline constexpr std::uint32_t kVtLpStr = 30;
inline constexpr std::uint32_t kVtLpWStr = 31;
inline constexpr std::uint32_t kVtFileTime = 64;
inline constexpr std::uint32_t kVtVector = 0x1000;

struct TOle2PropertyValue {
    std::uint32_t Type = 0;
    std::int64_t Integer = 0;               // integers, VT_BOOL (0 or 1) and VT_FILETIME
    double Number = 0;                      // VT_R4, VT_R8
    std::u16string Text;                    // VT_LPSTR, VT_LPWSTR
    std::string Ansi;                       // VT_LPSTR bytes until the code page is known
    std::vector<TOle2PropertyValue> Items;  // vectors
};

// Reads the 28-byte header of a property set from the selected stream and returns its section count;
// fails when the byte order, version or section count is wrong.
std::uint32_t ReadPropertySetHeader(TOle2File& file);

class TOle2Properties {
public:
    // Reads section 0, or section 1 (the user-defined properties with their names), of the property
    // set in file's selected stream.
    void Read(TOle2File& file, std::uint32_t section);

    std::uint32_t SectionCount() const { return static_cast<std::uint32_t>(FSections.size()); }
    const std::array<std::uint8_t, 16>& Fmtid(std::uint32_t section) const { return FSections.at(section).Fmtid; }
    const TOle2PropertyValue* Find(std::uint32_t id) const;
    const std::map<std::uint32_t, TOle2PropertyValue>& Properties() const { return FProperties; }
    // Names of the user-defined properties (the dictionary).
    const std::map<std::uint32_t, std::u16string>& Names() const { return FNames; }
    std::uint32_t CodePage() const;

private:
    struct TSection {
        std::array<std::uint8_t, 16> Fmtid{};
        std::uint32_t Offset = 0;
    };

    TOle2PropertyValue ReadValue(TOle2File& file, std::uint32_t type, int depth);
    void ReadDictionary(TOle2File& file);
    void DecodeTexts(TOle2PropertyValue& value, std::uint32_t codePage);

    std::array<std::uint8_t, 28> FHeader{};
    std::vector<TSection> FSections;
    std::map<std::uint32_t, TOle2PropertyValue> FProperties;
    std::map<std::uint32_t, std::u16string> FNames;
    std::vector<std::pair<std::uint32_t, std::string>> FRawNames;
};

// Text of a property's bytes in codePage, up to its first zero character.
std::u16string DecodePropertyText(const std::string& bytes, std::uint32_t codePage);

}  // namespace varnex
