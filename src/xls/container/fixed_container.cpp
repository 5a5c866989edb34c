#include "xls/container/fixed_container.h"

#include <array>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "xls/ole2/ole2_bytes.h"

namespace varnex {

namespace {

constexpr std::uint16_t VT_I2 = 2;
constexpr std::uint16_t VT_I4 = 3;
constexpr std::uint16_t VT_BOOL = 11;
constexpr std::uint16_t VT_VARIANT = 12;
constexpr std::uint16_t VT_LPSTR = 30;
constexpr std::uint16_t VT_FILETIME = 64;
constexpr std::uint16_t VT_VECTOR = 0x1000;

// 00020820-0000-0000-C000-000000000046, the workbook class, in its stored byte order.
constexpr std::array<std::uint8_t, 16> kWorkbookClsid = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// F29F85E0-4FF9-1068-AB91-08002B27B3D9
constexpr std::array<std::uint8_t, 16> kSummaryFmtid = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                        0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
// D5CDD502-2E9C-101B-9397-08002B2CF9AE
constexpr std::array<std::uint8_t, 16> kDocSummaryFmtid = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                           0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr std::uint64_t kRootModified = 0x01D1BCCD02895FD0ull;

class TByteWriter {
public:
    std::vector<std::uint8_t> Data;

    void U16(std::uint16_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void U64(std::uint64_t v) { Put(v, 8); }
    void Bytes(const std::uint8_t* p, std::size_t n) { Data.insert(Data.end(), p, p + n); }
    void Zeros(std::size_t n) { Data.insert(Data.end(), n, 0); }
    void PadTo4() { Zeros((4 - Data.size() % 4) % 4); }
    // A code page string with its terminating zero, its length first.
    void AnsiString(std::string_view text)
    {
        U32(static_cast<std::uint32_t>(text.size() + 1));
        Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        Zeros(1);
    }

private:
    void Put(std::uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) Data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

struct TPropertyValue {
    std::uint32_t Id;
    std::vector<std::uint8_t> Bytes;  // type and value
};

std::vector<std::uint8_t> Typed(std::uint16_t type, const std::vector<std::uint8_t>& value)
{
    TByteWriter w;
    w.U32(type);
    w.Bytes(value.data(), value.size());
    w.PadTo4();
    return w.Data;
}

std::vector<std::uint8_t> I2(std::uint16_t v)
{
    TByteWriter w;
    w.U16(v);
    return Typed(VT_I2, w.Data);
}
std::vector<std::uint8_t> I4(std::uint32_t v)
{
    TByteWriter w;
    w.U32(v);
    return Typed(VT_I4, w.Data);
}
std::vector<std::uint8_t> Bool(bool v)
{
    TByteWriter w;
    w.U16(v ? 0xFFFF : 0);
    return Typed(VT_BOOL, w.Data);
}
std::vector<std::uint8_t> FileTime(std::uint64_t v)
{
    TByteWriter w;
    w.U64(v);
    return Typed(VT_FILETIME, w.Data);
}

// Windows-1252 bytes of text, or false when a character has none (only the Latin-1 part is used).
bool ToCodePage1252(std::u16string_view text, std::string& bytes)
{
    bytes.clear();
    for (char16_t c : text) {
        if (c >= 0x100 || (c >= 0x80 && c < 0xA0)) return false;
        bytes += static_cast<char>(c);
    }
    return true;
}

std::vector<std::uint8_t> LpStr(std::string_view text)
{
    TByteWriter w;
    w.AnsiString(text);
    return Typed(VT_LPSTR, w.Data);
}

// An empty string stored as four zero bytes after its length of 4.
std::vector<std::uint8_t> EmptyLpStr()
{
    TByteWriter w;
    w.U32(4);
    w.U32(0);
    return Typed(VT_LPSTR, w.Data);
}

// One-section property set with the properties' values in the given order.
std::vector<std::uint8_t> PropertySet(const std::array<std::uint8_t, 16>& fmtid,
                                      const std::vector<TPropertyValue>& properties)
{
    TByteWriter w;
    w.U16(0xFFFE);
    w.U16(0);
    w.U32(0x00020106);
    w.Zeros(16);
    w.U32(1);
    w.Bytes(fmtid.data(), fmtid.size());
    w.U32(48);
    std::uint32_t offset = 8 + 8 * static_cast<std::uint32_t>(properties.size());
    std::uint32_t size = offset;
    for (const auto& p : properties) size += static_cast<std::uint32_t>(p.Bytes.size());
    w.U32(size);
    w.U32(static_cast<std::uint32_t>(properties.size()));
    for (const auto& p : properties) {
        w.U32(p.Id);
        w.U32(offset);
        offset += static_cast<std::uint32_t>(p.Bytes.size());
    }
    for (const auto& p : properties) w.Bytes(p.Bytes.data(), p.Bytes.size());
    return w.Data;
}

// The document summary properties every workbook carries after its code page and texts: the one
// "Sheet1" document part under a single "Worksheets" heading.
void AppendFixedDocumentProperties(std::vector<TPropertyValue>& properties)
{
    TByteWriter parts;
    parts.U32(1);
    parts.AnsiString("Sheet1");
    TByteWriter headings;
    headings.U32(2);
    const auto worksheets = LpStr("Worksheets");
    headings.Bytes(worksheets.data(), worksheets.size());
    const auto one = I4(1);
    headings.Bytes(one.data(), one.size());
    const TPropertyValue fixed[] = {{23, I4(0x000C0000)},
                                    {11, Bool(false)},
                                    {16, Bool(false)},
                                    {19, Bool(false)},
                                    {22, Bool(false)},
                                    {13, Typed(VT_VECTOR | VT_LPSTR, parts.Data)},
                                    {12, Typed(VT_VECTOR | VT_VARIANT, headings.Data)}};
    properties.insert(properties.end(), std::begin(fixed), std::end(fixed));
}

struct TEntryRow {
    std::u16string Name;
    std::uint8_t Type;
    std::uint8_t Colour;  // 0 red, 1 black
    std::uint32_t Left, Right, Child;
    bool WorkbookClass;
    std::uint64_t Modified;
    std::uint32_t Start;
    std::uint32_t Size;
};

void DirectoryEntry(TByteWriter& w, const TEntryRow& e)
{
    std::array<std::uint8_t, kOle2DirEntrySize> b{};
    for (std::size_t i = 0; i < e.Name.size(); ++i) PutUInt16Le(&b[i * 2], e.Name[i]);
    PutUInt16Le(&b[64], e.Name.empty() ? 0 : static_cast<std::uint16_t>((e.Name.size() + 1) * 2));
    b[66] = e.Type;
    b[67] = e.Colour;
    PutUInt32Le(&b[68], e.Left);
    PutUInt32Le(&b[72], e.Right);
    PutUInt32Le(&b[76], e.Child);
    if (e.WorkbookClass) std::copy(kWorkbookClsid.begin(), kWorkbookClsid.end(), b.begin() + 80);
    PutUInt64Le(&b[108], e.Modified);
    PutUInt32Le(&b[116], e.Start);
    PutUInt32Le(&b[120], e.Size);
    w.Bytes(b.data(), b.size());
}

void Header(TByteWriter& w)
{
    w.Bytes(kOle2Signature, sizeof(kOle2Signature));
    w.Zeros(16);
    w.U16(0x003E);
    w.U16(3);
    w.U16(0xFFFE);
    w.U16(9);
    w.U16(6);
    w.Zeros(6);
    w.U32(0);            // directory sectors: not used with 512-byte sectors
    w.U32(1);            // FAT sectors
    w.U32(2);            // first directory sector
    w.U32(0);            // transaction signature
    w.U32(4096);         // mini stream cutoff
    w.U32(4);            // first mini FAT sector
    w.U32(1);            // mini FAT sectors
    w.U32(kEndOfChain);  // first DIFAT sector
    w.U32(0);            // DIFAT sectors
    w.U32(13);           // the FAT
    for (std::size_t i = 1; i < kOle2HeaderDifatSlots; ++i) w.U32(kFreeSect);
}

void Chain(TByteWriter& w, std::uint32_t first, std::uint32_t count)
{
    for (std::uint32_t i = 0; i + 1 < count; ++i) w.U32(first + i + 1);
    w.U32(kEndOfChain);
}

}  // namespace

std::vector<std::uint8_t> FixedSummaryInformation()
{
    return PropertySet(kSummaryFmtid, {{1, I2(1252)},
                                       {4, EmptyLpStr()},
                                       {8, EmptyLpStr()},
                                       {18, LpStr("Microsoft Excel")},
                                       {12, FileTime(0)},
                                       {13, FileTime(0)},
                                       {19, I4(0)}});
}

std::vector<std::uint8_t> FixedDocumentSummaryInformation()
{
    std::vector<TPropertyValue> properties = {{1, I2(1252)}};
    AppendFixedDocumentProperties(properties);
    return PropertySet(kDocSummaryFmtid, properties);
}

std::vector<std::uint8_t> FixedCompObj()
{
    TByteWriter w;
    w.U32(0xFFFE0001);
    w.U32(0x00000A03);
    w.U32(0xFFFFFFFF);
    w.Bytes(kWorkbookClsid.data(), kWorkbookClsid.size());
    w.AnsiString("Microsoft Office Excel 2003 Worksheet");
    w.AnsiString("Biff8");
    w.AnsiString("Excel.Sheet.8");
    w.U32(0x71B239F4);
    w.Zeros(12);
    return w.Data;
}

bool TXlsPropertyTexts::Any() const
{
    for (const std::u16string* t :
         {&Title, &Subject, &Author, &Keywords, &Comments, &LastAuthor, &Category, &Manager, &Company})
        if (!t->empty()) return true;
    return false;
}

namespace {

// Code page 1252 when every text fits it, else UTF-8.
std::uint16_t CodePageFor(std::initializer_list<const std::u16string*> texts)
{
    std::string bytes;
    for (const std::u16string* t : texts)
        if (!ToCodePage1252(*t, bytes)) return 65001;
    return 1252;
}

std::vector<std::uint8_t> TextProperty(const std::u16string& text, std::uint16_t codePage)
{
    if (text.empty()) return EmptyLpStr();
    std::string bytes;
    if (codePage == 1252) ToCodePage1252(text, bytes);
    else bytes = ToUtf8(text);
    return LpStr(bytes);
}

}  // namespace

std::vector<std::uint8_t> SummaryInformationWith(const TXlsPropertyTexts& texts, std::uint64_t fileTime)
{
    const std::uint16_t codePage =
        CodePageFor({&texts.Title, &texts.Subject, &texts.Author, &texts.Keywords, &texts.Comments, &texts.LastAuthor});
    std::vector<TPropertyValue> properties = {{1, I2(codePage)}};
    const std::pair<std::uint32_t, const std::u16string*> optional[] = {
        {2, &texts.Title}, {3, &texts.Subject}, {4, &texts.Author}, {5, &texts.Keywords}, {6, &texts.Comments}};
    for (const auto& [id, text] : optional)
        if (!text->empty() || id == 4) properties.push_back({id, TextProperty(*text, codePage)});
    properties.push_back({8, TextProperty(texts.LastAuthor, codePage)});
    properties.push_back({18, LpStr("Microsoft Excel")});
    properties.push_back({12, FileTime(fileTime)});
    properties.push_back({13, FileTime(fileTime)});
    properties.push_back({19, I4(0)});
    return PropertySet(kSummaryFmtid, properties);
}

std::vector<std::uint8_t> DocumentSummaryInformationWith(const TXlsPropertyTexts& texts)
{
    const std::uint16_t codePage = CodePageFor({&texts.Category, &texts.Manager, &texts.Company});
    std::vector<TPropertyValue> properties = {{1, I2(codePage)}};
    if (!texts.Category.empty()) properties.push_back({2, TextProperty(texts.Category, codePage)});
    if (!texts.Manager.empty()) properties.push_back({14, TextProperty(texts.Manager, codePage)});
    if (!texts.Company.empty()) properties.push_back({15, TextProperty(texts.Company, codePage)});
    AppendFixedDocumentProperties(properties);
    return PropertySet(kDocSummaryFmtid, properties);
}

std::vector<std::uint8_t> FixedXlsContainer()
{
    TByteWriter w;
    Header(w);
    // Sectors 0-1: the mini stream, each small stream starting on a 64-byte mini sector.
    for (const auto& stream : {FixedSummaryInformation(), FixedDocumentSummaryInformation(), FixedCompObj()}) {
        w.Bytes(stream.data(), stream.size());
        w.Zeros((64 - stream.size() % 64) % 64);
    }
    w.Zeros(kOle2HeaderSize + 2 * kOle2SectorSize - w.Data.size());
    // Sectors 2-3: the directory.
    const std::uint32_t none = kNoStream;
    const std::vector<TEntryRow> entries = {
        {u"Root Entry", 5, 0, none, none, 2, true, kRootModified, 0, 640},
        {u"Workbook", 2, 1, 4, none, none, false, 0, 5, 4096},
        {u"\x0005SummaryInformation", 2, 1, 1, 3, none, false, 0, 0, 200},
        {u"\x0005"
         u"DocumentSummaryInformation",
         2, 1, none, none, none, false, 0, 4, 224},
        {u"\x0001"
         u"CompObj",
         2, 0, none, none, none, false, 0, 8, 114},
        {u"", 0, 0, none, none, none, false, 0, 0, 0},
        {u"", 0, 0, none, none, none, false, 0, 0, 0},
        {u"", 0, 0, none, none, none, false, 0, 0, 0},
    };
    for (const auto& e : entries) DirectoryEntry(w, e);
    // Sector 4: the mini FAT.
    Chain(w, 0, 4);
    Chain(w, 4, 4);
    Chain(w, 8, 2);
    for (std::size_t i = 10; i < kOle2LinksPerSector; ++i) w.U32(kFreeSect);
    // Sectors 5-12: the "Workbook" placeholder.
    w.Zeros(4096);
    // Sector 13: the FAT.
    Chain(w, 0, 2);
    Chain(w, 2, 2);
    Chain(w, 4, 1);
    Chain(w, 5, 8);
    w.U32(kFatSect);
    for (std::size_t i = 14; i < kOle2LinksPerSector; ++i) w.U32(kFreeSect);
    return w.Data;
}

}  // namespace varnex
