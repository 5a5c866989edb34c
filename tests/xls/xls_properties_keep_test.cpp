// Document properties in the property sets of a saved .xls and read back, and the compound file of a
// read .xls kept for its next save.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "ole2_test_support.h"
#include "workbook/document_properties.h"
#include "xls/container/fixed_container.h"
#include "xls/container/ole2_properties.h"
#include "xls/container/xls_container.h"
#include "xls_save_support.h"

namespace varnex {
namespace {

using namespace ole2test;
using xlstest::ReadAll;

class XlsPropertiesKeep : public xlstest::TSaveFolderTest {};

void WriteAll(const std::string& path, const TBytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Section 0 of a property-set stream of a compound file.
TOle2Properties PropertySet(const TBytes& file, const std::u16string& stream)
{
    TMemoryStream input(file);
    TOle2File ole(input, false);
    EXPECT_TRUE(ole.SelectStream(stream, false));
    TOle2Properties props;
    props.Read(ole, 0);
    return props;
}

std::u16string Text(const TOle2Properties& props, std::uint32_t id)
{
    const TOle2PropertyValue* value = props.Find(id);
    return value ? value->Text : u"<none>";
}

const std::u16string kSummary = u"\x0005SummaryInformation";
const std::u16string kDocSummary = u"\x0005"
                                   u"DocumentSummaryInformation";

bool Contains(const TBytes& haystack, const TBytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TBytes Utf16Name(std::u16string_view name)
{
    TBytes bytes;
    for (char16_t c : name) {
        bytes.push_back(static_cast<std::uint8_t>(c));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

struct TPropertyCase {
    TPropertyId Id;
    std::uint32_t SetId;  // identifier in its property set
    bool Summary;         // summary information, else document summary information
    std::u16string Value;
};

const std::vector<TPropertyCase> kCases = {
    {TPropertyId::Title, 2, true, u"Quarterly figures"},
    {TPropertyId::Subject, 3, true, u"Sales"},
    {TPropertyId::Author, 4, true, u"Tablinor Html to Excel "},
    {TPropertyId::Keywords, 5, true, u"north; south"},
    {TPropertyId::Comments, 6, true, u"Mode: Differences\nLeft File: a.csv\nRight File: b.csv"},
    {TPropertyId::LastSavedBy, 8, true, u"Reviewer"},
    {TPropertyId::Category, 2, false, u"Reports"},
    {TPropertyId::Manager, 14, false, u"Head of sales"},
    {TPropertyId::Company, 15, false, u"Orvane"},
};

TEST_F(XlsPropertiesKeep, PropertiesGoIntoThePropertySetsAndComeBack)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    for (const TPropertyCase& c : kCases) file.SetStandardProperty(static_cast<int>(c.Id), c.Value);
    file.Save(Path("props.xls"));

    const TBytes saved = ReadAll(Utf8("props.xls"));
    const TOle2Properties summary = PropertySet(saved, kSummary);
    const TOle2Properties docSummary = PropertySet(saved, kDocSummary);
    EXPECT_EQ(summary.CodePage(), 1252u);
    for (const TPropertyCase& c : kCases)
        EXPECT_EQ(Text(c.Summary ? summary : docSummary, c.SetId), c.Value) << c.SetId;
    EXPECT_EQ(Text(summary, 18), u"Microsoft Excel");
    ASSERT_NE(summary.Find(12), nullptr);
    EXPECT_EQ(summary.Find(12)->Type, kVtFileTime);
    EXPECT_NE(summary.Find(12)->Integer, 0);

    TXlsFile back;
    back.Open(Path("props.xls"));
    for (const TPropertyCase& c : kCases)
        EXPECT_EQ(back.GetStandardProperty(static_cast<int>(c.Id)), c.Value) << static_cast<int>(c.Id);
}

TEST_F(XlsPropertiesKeep, LastAuthorFollowsTheAuthorAndTextsBeyondCodePage1252UseUtf8)
{
    TXlsFile file(1, true);
    file.SetStandardProperty(static_cast<int>(TPropertyId::Author), u"Zoë Łukasiewicz");
    file.SetStandardProperty(static_cast<int>(TPropertyId::Title), u"Résumé € 日本");
    file.Save(Path("utf8.xls"));
    const TOle2Properties summary = PropertySet(ReadAll(Utf8("utf8.xls")), kSummary);
    EXPECT_EQ(summary.CodePage(), 65001u);
    EXPECT_EQ(Text(summary, 2), u"Résumé € 日本");
    EXPECT_EQ(Text(summary, 4), u"Zoë Łukasiewicz");
    EXPECT_EQ(Text(summary, 8), u"Zoë Łukasiewicz");
}

TEST_F(XlsPropertiesKeep, WithoutPropertiesTheFixedPropertySetsStay)
{
    TXlsFile file(1, true);
    file.SetCellValue(1, 1, TCellValue::FromNumber(1));
    file.Save(Path("plain.xls"));
    const TBytes saved = ReadAll(Utf8("plain.xls"));
    TBytes summary = ReadStream(saved, kSummary);
    TBytes fixed = FixedSummaryInformation();
    // Only the two times differ.
    ASSERT_EQ(summary.size(), fixed.size());
    std::fill(summary.begin() + 48 + 124, summary.begin() + 48 + 132, 0);
    std::fill(summary.begin() + 48 + 136, summary.begin() + 48 + 144, 0);
    EXPECT_EQ(summary, fixed);
    EXPECT_EQ(ReadStream(saved, kDocSummary), FixedDocumentSummaryInformation());
}

// A compound file as another program writes it: the workbook, summary information, and a macro
// storage holding one stream.
TBytes FileWithMacroStorage(const TBytes& workbookStream, const TBytes& macroData)
{
    TCompoundBuilder b;
    const std::uint32_t workbook = b.AddChain(workbookStream);
    // Property sets of at least 4096 bytes live outside the mini stream, which this builder does not make.
    TBytes summary = FixedSummaryInformation();
    summary.resize(4096, 0);
    const std::uint32_t summaryStart = b.AddChain(summary);
    const std::uint32_t macros = b.AddChain(macroData);
    auto entry = [](const std::u16string& name, std::uint8_t type, std::uint32_t start, std::uint32_t size,
                    std::uint32_t left, std::uint32_t right, std::uint32_t child) {
        return TCompoundBuilder::Entry(name, type, start, size, left, right, child);
    };
    const std::uint32_t no = kNoStream;
    // Names order by length first: "Macros" < "Workbook" < "\005SummaryInformation".
    b.AddDirectory({entry(u"Root Entry", 5, kEndOfChain, 0, no, no, 1),
                    entry(u"Workbook", 2, workbook, static_cast<std::uint32_t>(workbookStream.size()), 3, 2, no),
                    entry(kSummary, 2, summaryStart, static_cast<std::uint32_t>(summary.size()), no, no, no),
                    entry(u"Macros", 1, kEndOfChain, 0, no, no, 4),
                    entry(u"VBA", 2, macros, static_cast<std::uint32_t>(macroData.size()), no, no, no)});
    return b.Build();
}

TEST_F(XlsPropertiesKeep, ARereadXlsKeepsItsOtherStreamsAndANewOneOnlyTheFixedEntries)
{
    TXlsFile source(1, true);
    source.SetCellValue(1, 1, TCellValue::FromString(TRichString{u"kept", {}}));
    source.Save(Path("source.xls"));
    const TBytes macroData = Pattern(5000);
    WriteAll(Utf8("macro.xls"), FileWithMacroStorage(ReadStream(ReadAll(Utf8("source.xls")), u"Workbook"), macroData));

    TXlsFile file;
    file.SetAllowOverwritingFiles(true);
    file.Open(Path("macro.xls"));
    ASSERT_FALSE(file.XlsContainer().empty());
    file.SetCellValue(2, 1, TCellValue::FromNumber(7));
    file.Save(Path("resaved.xls"));
    const TBytes resaved = ReadAll(Utf8("resaved.xls"));
    EXPECT_TRUE(Contains(resaved, macroData));
    EXPECT_TRUE(Contains(resaved, Utf16Name(u"Macros")));
    EXPECT_TRUE(Contains(resaved, Utf16Name(u"VBA")));

    // Properties written over the kept container replace its summary information and keep the macros.
    file.SetStandardProperty(static_cast<int>(TPropertyId::Title), u"With macros");
    file.Save(Path("titled.xls"));
    const TBytes titled = ReadAll(Utf8("titled.xls"));
    EXPECT_EQ(Text(PropertySet(titled, kSummary), 2), u"With macros");
    EXPECT_TRUE(Contains(titled, macroData));

    TXlsFile again;
    again.Open(Path("titled.xls"));
    EXPECT_EQ(again.GetCellValue(2, 1).Number, 7);
    EXPECT_EQ(again.GetStandardProperty(static_cast<int>(TPropertyId::Title)), u"With macros");

    // A new workbook, and one read from another format, save into the fixed container alone.
    TXlsFile fresh(1, true);
    fresh.Save(Path("fresh.xls"));
    EXPECT_FALSE(Contains(ReadAll(Utf8("fresh.xls")), Utf16Name(u"Macros")));
    fresh.Open(Path("titled.xls"));
    fresh.NewFile(1);
    EXPECT_TRUE(fresh.XlsContainer().empty());
}

// Entries that all name the same sectors would make the copy many times the file: the workbook still
// opens, and its save uses the fixed container instead.
TEST_F(XlsPropertiesKeep, AContainerWhoseStreamsShareSectorsIsNotKept)
{
    TXlsFile source(1, true);
    source.SetCellValue(1, 1, TCellValue::FromNumber(3));
    source.Save(Path("source.xls"));
    const TBytes workbookStream = ReadStream(ReadAll(Utf8("source.xls")), u"Workbook");
    TCompoundBuilder b;
    const std::uint32_t workbook = b.AddChain(workbookStream);
    const TBytes shared = Pattern(20000);
    const std::uint32_t sharedStart = b.AddChain(shared);
    std::vector<TBytes> entries = {
        TCompoundBuilder::Entry(u"Root Entry", 5, kEndOfChain, 0, kNoStream, kNoStream, 1),
        TCompoundBuilder::Entry(u"Workbook", 2, workbook, static_cast<std::uint32_t>(workbookStream.size()))};
    for (int i = 0; i < 60; ++i)
        entries.push_back(
            TCompoundBuilder::Entry(u"S" + ToU16(i), 2, sharedStart, static_cast<std::uint32_t>(shared.size())));
    b.AddDirectory(entries);
    const TBytes hostile = b.Build();
    WriteAll(Utf8("shared.xls"), hostile);

    TMemoryStream input(hostile);
    EXPECT_TRUE(KeepXlsContainer(input).empty());
    EXPECT_EQ(input.Position(), 0);
    TXlsFile file;
    file.SetAllowOverwritingFiles(true);
    file.Open(Path("shared.xls"));
    EXPECT_EQ(file.GetCellValue(1, 1).Number, 3);
    EXPECT_TRUE(file.XlsContainer().empty());
    file.Save(Path("resaved.xls"));
    EXPECT_LT(ReadAll(Utf8("resaved.xls")).size(), hostile.size());
}

}  // namespace
}  // namespace varnex
