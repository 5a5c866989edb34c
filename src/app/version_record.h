#pragma once

#include <QString>

namespace tablinor {

// The string fields of the program's version record, in the record's order.
struct TEXEVersionData {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// Major, minor, release and build of the running program, joined by ".".
QString GetVersionText();

// Fills Data from the version record of the executable at ExePath. Linux executables carry no
// version resource, so the record is compiled into the program: only the running program has one,
// and any other file raises a std::system_error.
void GetEXEVersionData(const QString& ExePath, TEXEVersionData& Data);

// The compiled-in record itself.
TEXEVersionData CompiledVersionData();

}  // namespace tablinor
