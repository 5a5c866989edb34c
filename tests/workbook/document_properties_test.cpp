#include <gtest/gtest.h>

#include "base/errors.h"
#include "facade/xls_file.h"
#include "support/engine_error.h"

using namespace varnex;

TEST(DocumentProperties, EveryStandardIdReachesItsField)
{
    TXlsFile xls(1, false);
    struct TCase {
        TPropertyId Id;
        std::u16string TCoreFileProps::*Core;
        std::u16string TExtendedFileProps::*Extended;
    };
    const TCase cases[] = {
        {TPropertyId::Title, &TCoreFileProps::Title, nullptr},
        {TPropertyId::Subject, &TCoreFileProps::Subject, nullptr},
        {TPropertyId::Author, &TCoreFileProps::Author, nullptr},
        {TPropertyId::Keywords, &TCoreFileProps::Keywords, nullptr},
        {TPropertyId::Comments, &TCoreFileProps::Comments, nullptr},
        {TPropertyId::Template, nullptr, &TExtendedFileProps::Template},
        {TPropertyId::LastSavedBy, &TCoreFileProps::LastSavedBy, nullptr},
        {TPropertyId::RevisionNumber, &TCoreFileProps::RevisionNumber, nullptr},
        {TPropertyId::LastPrinted, &TCoreFileProps::LastPrinted, nullptr},
        {TPropertyId::CreateTimeDate, &TCoreFileProps::Created, nullptr},
        {TPropertyId::LastSavedTimeDate, &TCoreFileProps::Modified, nullptr},
        {TPropertyId::NameOfCreatingApplication, &TCoreFileProps::Application, nullptr},
        {TPropertyId::Category, &TCoreFileProps::Category, nullptr},
        {TPropertyId::Manager, nullptr, &TExtendedFileProps::Manager},
        {TPropertyId::Company, nullptr, &TExtendedFileProps::Company},
        {TPropertyId::ContentStatus, &TCoreFileProps::ContentStatus, nullptr},
        {TPropertyId::Version, &TCoreFileProps::Version, nullptr},
    };
    for (const auto& c : cases) {
        std::u16string value = u"value " + ToU16(static_cast<int>(c.Id));
        xls.DocumentProperties().SetStandardProperty(c.Id, value);
        EXPECT_EQ(xls.DocumentProperties().GetStandardProperty(c.Id), value);
        const TFileProps& props = xls.FileProps();
        ASSERT_TRUE(props.Core && props.Extended);
        EXPECT_EQ(c.Core ? (*props.Core).*c.Core : (*props.Extended).*c.Extended, value);
    }
    const TCoreFileProps& core = *xls.FileProps().Core;
    EXPECT_TRUE(core.LastSavedBySet && core.CreatedSet && core.ModifiedSet && core.ApplicationSet);
}

TEST(DocumentProperties, FirstSetFillsFromTheWorkbookWithoutExplicitFlags)
{
    TXlsFile xls(1, false);
    xls.Workbook().Globals.ContainerProperties = {{2, u"old title"}, {4, u"someone"}, {12, u""}, {65550, u"Firm"}};
    std::u16string comments = u"Mode: x\nLeft File: a.csv\nRight File: b.csv";
    xls.SetStandardProperty(6, comments);
    const TFileProps& props = xls.FileProps();
    EXPECT_EQ(props.Core->Title, u"old title");
    EXPECT_EQ(props.Core->Author, u"someone");
    EXPECT_EQ(props.Core->Comments, comments);
    EXPECT_EQ(props.Extended->Company, u"Firm");
    EXPECT_FALSE(props.Core->LastSavedBySet || props.Core->CreatedSet);
    EXPECT_FALSE(props.Custom.has_value());
}

TEST(DocumentProperties, UnknownIdsAreIgnoredAndAClosedFacadeFails)
{
    TXlsFile xls(1, false);
    xls.SetStandardProperty(10, u"ignored");
    EXPECT_TRUE(xls.GetStandardProperty(10).empty());
    EXPECT_EQ(xls.FileProps().Core->Title, u"");

    TXlsFile closed;
    EXPECT_ENGINE_ERROR(closed.DocumentProperties().SetStandardProperty(TPropertyId::Title, u"t"),
                        core_error::NoOpenFile);
    EXPECT_FALSE(closed.FileProps().Core.has_value());
}
