#include "cli/failure_messages.h"

#include "base/errors.h"
#include "report/report_errors.h"

namespace tablinor::cli {
namespace {

namespace adapter = varnex::adapter_error;

struct THint {
    adapter::TId Error;
    const char* WhatToDo;
};

const char* const kResave = "open it in a spreadsheet program and save it as .xlsx, then convert that";

constexpr THint kHints[] = {
    {adapter::FileCreateFailed, "check that the folder exists and that you may write to it"},
    {adapter::FileWriteFailed, "check that the disk has room and that the output may be written"},
    {adapter::FileReadFailed, "check that the file exists and that you may read it"},
    {adapter::InvalidPassword, "the workbook is encrypted: give its password with --password"},
    {adapter::PackageAltered, "get the file again from where it came from"},
    {adapter::FileInvalid, "the workbook is damaged; open it in a spreadsheet program and save it again"},
    {adapter::InvalidZipFile, "the workbook is damaged; open it in a spreadsheet program and save it again"},
    {adapter::InvalidFile, "the workbook is damaged; open it in a spreadsheet program and save it again"},
    {adapter::NoContentType, "the package is not a workbook or is damaged"},
    {adapter::OldExcelVersion, kResave},
    {adapter::XlsReadNotSupported, kResave},
};

QString OneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

}  // namespace

QString FailureMessage(const std::exception& failure)
{
    const QString message = OneLine(QString::fromUtf8(failure.what()));
    if (const auto* engine = dynamic_cast<const varnex::TAdapterError*>(&failure)) {
        for (const THint& hint : kHints)
            if (engine->Number() == hint.Error) return message + QLatin1String(" - ") + QLatin1String(hint.WhatToDo);
    }
    if (dynamic_cast<const TListIndexError*>(&failure))
        return message + QLatin1String(" - the report ends early: is it a complete comparison report?");
    return message;
}

}  // namespace tablinor::cli
