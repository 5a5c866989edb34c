#pragma once

#include <QString>

#include <functional>

namespace tablinor {

// The four lines of the about box's user group.
struct tyUserInfos {
    QString Line1;
    QString Line2;
    QString Line3;
    QString Line4;
};

// Where GetUserInfos takes its facts from; tests replace them.
struct TUserInfoSources {
    std::function<QString()> UserName;
    std::function<QString()> ComputerName;
    // First IPv4 address of a host in dotted decimal, empty when there is none.
    std::function<QString(const QString& Host)> FirstIPv4Address;
};

// The running system: getpwuid, gethostname and getaddrinfo. The first two raise a
// std::system_error when the system cannot tell.
TUserInfoSources SystemUserInfoSources();

// Text shown in place of the address when the computer has none.
inline constexpr const char16_t* NoIPAddressText = u"No. IP Address";

// Fills Line1 ("Username: ...") and Line4 ("Computername: name  (address)"); Line2 and Line3
// stay as they are.
void GetUserInfos(tyUserInfos& Infos, const TUserInfoSources& Sources = SystemUserInfoSources());

}  // namespace tablinor
