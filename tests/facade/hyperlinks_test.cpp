#include <gtest/gtest.h>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"
#include "support/temp_folder.h"

using namespace varnex;

namespace {

struct TLinkCase {
    const char* Name;
    THyperlink Link;
    std::u16string XlsTarget;  // the target as the .xls file gives it back, when it differs
};

THyperlink Link(THyperlinkKind kind, std::u16string target, std::u16string location = {},
                std::u16string description = {}, std::u16string tooltip = {})
{
    return THyperlink{{}, kind, std::move(target), std::move(location), std::move(description), std::move(tooltip)};
}

const TLinkCase kLinks[] = {
    {"address with description", Link(THyperlinkKind::Url, u"https://example.invalid/a?b=1&c=<2>", {}, u"Report"), {}},
    {"mail with tooltip", Link(THyperlinkKind::Url, u"mailto:someone@example.invalid", {}, {}, u"Write to us"), {}},
    {"file address", Link(THyperlinkKind::LocalFile, u"file:///C:/docs/a.txt"), u"C:/docs/a.txt"},
    {"relative path with accents", Link(THyperlinkKind::LocalFile, u"../donn\u00e9es/\u00e9t\u00e9.txt"), {}},
    {"place in the workbook", Link(THyperlinkKind::Url, u"", u"Sheet1!A1", u"Go"), {}},
    {"address and place", Link(THyperlinkKind::Url, u"https://example.invalid/b", u"part2"), {}},
    {"quotes and markup",
     Link(THyperlinkKind::Url, u"https://example.invalid/\"><x y='1'>", {}, u"<b>&amp;\"</b>"),
     {}},
};

class HyperlinkFiles : public varnex::testing::TTempFolderTest {
protected:
    // Saves one link per row, from row 1, and gives back the links the saved file holds.
    std::vector<THyperlink> RoundTrip(const std::string& name, const std::vector<THyperlink>& links)
    {
        TXlsFile file(1, true);
        for (std::size_t i = 0; i < links.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            file.SetCellValue(row, 2, TCellValue::FromString(std::u16string(u"cell")));
            file.AddHyperlink(row, 2, links[i]);
        }
        file.Save(Path(name));
        TXlsFile read;
        read.Open(Path(name));
        return read.Hyperlinks();
    }
};

TEST_F(HyperlinkFiles, EveryKindOfLinkComesBackFromBothFormats)
{
    std::vector<THyperlink> links;
    for (const TLinkCase& c : kLinks) links.push_back(c.Link);
    for (const char* format : {"links.xlsx", "links.xls"}) {
        const bool xls = std::string(format).ends_with(".xls");
        const std::vector<THyperlink> read = RoundTrip(format, links);
        ASSERT_EQ(read.size(), links.size()) << format;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const TLinkCase& c = kLinks[i];
            THyperlink expected = c.Link;
            expected.Range = TCellRange{static_cast<int>(i), 1, static_cast<int>(i), 1};
            if (xls && !c.XlsTarget.empty()) expected.Target = c.XlsTarget;
            if (expected.Target.empty()) expected.Kind = read[i].Kind;  // a place only has no kind of target
            EXPECT_EQ(read[i], expected) << format << ": " << c.Name << " read as " << ToUtf8(read[i].Target);
        }
    }
}

TEST_F(HyperlinkFiles, XlsBoundsTheTextsOfALink)
{
    const std::u16string longest(2079, u'a');
    THyperlink fits = Link(THyperlinkKind::Url, u"https://example.invalid/" + longest.substr(24), u"p",
                           std::u16string(255, u'd'), std::u16string(255, u't'));
    EXPECT_EQ(RoundTrip("fits.xls", {fits}).at(0).Target, fits.Target);

    // A description the record cannot hold is left out: the cell shows its text.
    THyperlink described = Link(THyperlinkKind::Url, u"https://example.invalid/", {}, std::u16string(256, u'd'));
    EXPECT_EQ(RoundTrip("described.xls", {described}).at(0).Description, u"");

    const THyperlink tooLong[] = {
        Link(THyperlinkKind::Url, u"https://example.invalid/" + longest),
        Link(THyperlinkKind::Url, u"https://example.invalid/", std::u16string(256, u'p')),
        Link(THyperlinkKind::Url, u"https://example.invalid/", {}, {}, std::u16string(256, u't')),
    };
    for (const THyperlink& link : tooLong) {
        TXlsFile file(1, true);
        file.AddHyperlink(1, 1, link);
        EXPECT_ENGINE_ERROR(file.Save(Path("long.xls")), adapter_error::StringTooLong);
        EXPECT_FALSE(std::filesystem::exists(FDir / "long.xls"));
    }
}

TEST(Hyperlinks, KindOfATarget)
{
    const std::pair<std::u16string_view, THyperlinkKind> cases[] = {
        {u"https://example.invalid", THyperlinkKind::Url}, {u"mailto:a@example.invalid", THyperlinkKind::Url},
        {u"FILE:///C:/x", THyperlinkKind::LocalFile},      {u"C:\\dir\\x.txt", THyperlinkKind::LocalFile},
        {u"../x.txt", THyperlinkKind::LocalFile},          {u"x.txt", THyperlinkKind::LocalFile},
        {u"\\\\server\\share", THyperlinkKind::LocalFile}, {u"", THyperlinkKind::LocalFile},
    };
    for (const auto& [target, kind] : cases) EXPECT_EQ(HyperlinkKindOf(target), kind) << ToUtf8(target);
}

TEST(Hyperlinks, AddingOutsideTheSheetFails)
{
    TXlsFile file(1, true);
    EXPECT_ENGINE_ERROR(file.AddHyperlink(0, 1, THyperlink{}), core_error::InvalidRowIndex);
    EXPECT_ENGINE_ERROR(file.AddHyperlink(1, TXlsFile::MaxCol() + 1, THyperlink{}), core_error::InvalidColumnIndex);
    EXPECT_TRUE(file.Hyperlinks().empty());
}

}  // namespace
