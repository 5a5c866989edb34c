#include "facade/format_io.h"

#include "base/errors.h"
#include "xls/container/xls_container.h"
#include "xls/legacy/legacy_biff_reader.h"
#include "xls/read/xls_workbook_reader.h"
#include "xls/xls_workbook_writer.h"
#include "xlsx/read/xlsx_record_loader.h"
#include "xlsx/write/xlsx_record_writer.h"

namespace varnex {

namespace {

// Builds the missing core and extended property records from the standard properties; they stay in the model.
void PrepareFileProps(TXlsFile& file)
{
    TFileProps& props = file.FileProps();
    auto get = [&](TPropertyId id) { return file.GetStandardProperty(static_cast<int>(id)); };
    if (!props.Core) {
        TCoreFileProps core;
        core.Category = get(TPropertyId::Category);
        core.ContentStatus = get(TPropertyId::ContentStatus);
        core.Author = get(TPropertyId::Author);
        core.LastSavedBy = get(TPropertyId::LastSavedBy);
        core.LastPrinted = get(TPropertyId::LastPrinted);
        core.Comments = get(TPropertyId::Comments);
        core.Keywords = get(TPropertyId::Keywords);
        core.RevisionNumber = get(TPropertyId::RevisionNumber);
        core.Subject = get(TPropertyId::Subject);
        core.Title = get(TPropertyId::Title);
        core.Created = get(TPropertyId::CreateTimeDate);
        core.Modified = get(TPropertyId::LastSavedTimeDate);
        core.Version = get(TPropertyId::Version);
        core.Application = get(TPropertyId::NameOfCreatingApplication);
        props.Core = std::move(core);
    }
    if (!props.Extended) {
        TExtendedFileProps extended;
        extended.Manager = get(TPropertyId::Manager);
        extended.Company = get(TPropertyId::Company);
        extended.Template = get(TPropertyId::Template);
        props.Extended = std::move(extended);
    }
}

}  // namespace

bool ReadPackage(TXlsFile& file, TStream& stream, bool checkSignature, const std::u16string& fileName)
{
    std::optional<TXlsxReadResult> read = ReadXlsxPackage(stream, checkSignature, file.ReadRowLimit(), fileName);
    if (!read) return false;
    file.ReplaceWorkbook(std::move(read->Workbook), read->Format, fileName);
    file.FileProps() = std::move(read->Props);
    file.SetIsTemplate(read->IsTemplate);
    file.SetStrictXml(read->StrictXml);
    return true;
}

bool ReadXlsFile(TXlsFile& file, TStream& stream, bool automatic, const std::u16string& fileName,
                 TTextEncoding encoding)
{
    const std::int64_t start = stream.Position();
    TXlsReadOptions options;
    options.RowLimit = file.ReadRowLimit();
    options.Password = file.OpenPassword();
    options.EncodingName = legacy::LegacyEncodingName(encoding);
    std::unique_ptr<TWorkbook> workbook = ReadXlsWorkbook(stream, automatic, options);
    if (!workbook) return false;
    // A partial read is never saved back, so it needs no container.
    std::vector<std::uint8_t> container;
    if (file.ReadRowLimit() < 0) {
        stream.Seek(start);
        container = KeepXlsContainer(stream);
    }
    file.ReplaceWorkbook(std::move(workbook), TWorkbookFormat::Xls, fileName);
    file.SetXlsContainer(std::move(container));
    return true;
}

void WriteXlsxPackage(TStream& out, TXlsFile& file, const TXlsxSaveOptions& options)
{
    PrepareFileProps(file);
    TXlsxSaveOptions withFile = options;
    withFile.StrictXml = file.StrictXml();
    WriteXlsxPackage(out, file.Workbook(), file.FileProps(), withFile);
}

TXlsSaveResult WriteXlsWorkbook(TStream& out, const TXlsFile& file, std::chrono::system_clock::time_point now)
{
    if (!file.IsOpen()) throw TCoreError(core_error::NoOpenFile);
    auto get = [&](TPropertyId id) { return file.GetStandardProperty(static_cast<int>(id)); };
    TXlsSaveOptions options{file.IsTemplate(), now, {}, &file.XlsContainer()};
    TXlsPropertyTexts& texts = options.Properties;
    texts.Title = get(TPropertyId::Title);
    texts.Subject = get(TPropertyId::Subject);
    texts.Author = get(TPropertyId::Author);
    texts.Keywords = get(TPropertyId::Keywords);
    texts.Comments = get(TPropertyId::Comments);
    texts.Category = get(TPropertyId::Category);
    texts.Manager = get(TPropertyId::Manager);
    texts.Company = get(TPropertyId::Company);
    // As in an .xlsx: the last author is the author unless one was given.
    const std::optional<TCoreFileProps>& core = file.FileProps().Core;
    texts.LastAuthor = get(TPropertyId::LastSavedBy);
    if ((core && !core->LastSavedBySet && texts.LastAuthor.empty()) || (!core && texts.LastAuthor.empty()))
        texts.LastAuthor = texts.Author;
    return WriteXlsWorkbook(out, file.Workbook(), options);
}

}  // namespace varnex
