#include "app/user_infos.h"

#include <gtest/gtest.h>

using namespace tablinor;

namespace {

TUserInfoSources FakeSources(const QString& Address)
{
    return {[] { return QStringLiteral("alice"); }, [] { return QStringLiteral("desk-07"); },
            [Address](const QString& Host) { return Host == "desk-07" ? Address : QStringLiteral("wrong host"); }};
}

}  // namespace

TEST(UserInfos, FillsTheFirstAndLastLinesOnly)
{
    struct TCase {
        QString Address;
        QString Line4;
    };
    const TCase Cases[] = {
        {"192.168.4.20", "Computername: desk-07  (192.168.4.20)"},
        {"", "Computername: desk-07  (No. IP Address)"},
    };
    for (const TCase& Case : Cases) {
        tyUserInfos Infos{"old 1", "kept 2", "kept 3", "old 4"};
        GetUserInfos(Infos, FakeSources(Case.Address));
        EXPECT_EQ(Infos.Line1, "Username: alice");
        EXPECT_EQ(Infos.Line2, "kept 2");
        EXPECT_EQ(Infos.Line3, "kept 3");
        EXPECT_EQ(Infos.Line4, Case.Line4);
    }
}

TEST(UserInfos, SystemSourcesAnswerForThisMachine)
{
    const TUserInfoSources System = SystemUserInfoSources();
    EXPECT_FALSE(System.UserName().isEmpty());
    EXPECT_FALSE(System.ComputerName().isEmpty());
    EXPECT_EQ(System.FirstIPv4Address("127.0.0.1"), "127.0.0.1");
    // An IPv6 literal has no IPv4 address, and the lookup needs no network to say so.
    EXPECT_EQ(System.FirstIPv4Address("::1"), "");

    tyUserInfos Infos;
    GetUserInfos(Infos);
    EXPECT_TRUE(Infos.Line1.startsWith("Username: "));
    EXPECT_TRUE(Infos.Line4.startsWith("Computername: " + System.ComputerName() + "  ("));
    EXPECT_TRUE(Infos.Line4.endsWith(")"));
}
