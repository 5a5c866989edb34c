// Open dispatch of TXlsFile: the format by the caller's choice or by the file's content.
#include "base/errors.h"
#include "facade/encrypted_package.h"
#include "facade/format_io.h"
#include "facade/open_format_probe.h"
#include "facade/open_text_reader.h"
#include "facade/xls_file.h"
#include "io/file_stream.h"
#include "xls/legacy/legacy_biff_reader.h"

namespace varnex {

namespace {

void CheckStream(TStream& stream)
{
    if (stream.Size() == 0) throw TAdapterError(adapter_error::ZeroBytes);
    if (stream.Position() >= stream.Size()) throw TAdapterError(adapter_error::StreamAtEnd);
}

// Pocket Excel files have no reader yet.
[[noreturn]] void ReadBiff() { throw TAdapterError(adapter_error::XlsReadNotSupported); }

// A bare BIFF2 to BIFF4 worksheet: its one sheet is named after the file.
void ReadBareBiff(TXlsFile& file, TStream& stream, const std::u16string& fileName, TTextEncoding encoding)
{
    const std::size_t slash = fileName.find_last_of(u"/\\");
    std::u16string stem = slash == std::u16string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = stem.find_last_of(u'.');
    if (dot != std::u16string::npos) stem.resize(dot);
    legacy::TLegacyReadOptions options;
    options.SheetName = TXlsFile::CleanSheetName(stem.empty() ? std::u16string(u"Sheet") : stem);
    options.RowLimit = file.ReadRowLimit();
    options.Password = file.OpenPassword();
    options.EncodingName = legacy::LegacyEncodingName(encoding);
    file.ReplaceWorkbook(legacy::ReadBareBiffWorkbook(stream, options), TWorkbookFormat::Xls, fileName);
}

void OpenAutomatic(TXlsFile& file, TStream& stream, const std::u16string& fileName, TTextEncoding encoding)
{
    switch (ProbeInput(stream, fileName).Kind) {
    case TInputKind::Compound: {
        const TCompoundContent content = ProbeCompoundFile(stream);
        if (content == TCompoundContent::EncryptedPackage) {
            ReadEncryptedPackage(file, stream, fileName);
            return;
        }
        if (content == TCompoundContent::Workbook && ReadXlsFile(file, stream, true, fileName, encoding)) return;
        break;
    }
    case TInputKind::BareBiff: ReadBareBiff(file, stream, fileName, encoding); return;
    default: break;
    }
    if (ReadPackage(file, stream, true, fileName)) return;
    throw TAdapterError(adapter_error::UnsupportedFormat);
}

}  // namespace

void TXlsFile::Open(const std::u16string& fileName)
{
    Open(fileName, TWorkbookFormat::Automatic, u'\t', 1, 1, {}, TTextEncoding::Default, false);
}

void TXlsFile::Open(const std::u16string& fileName, TWorkbookFormat fileFormat, char16_t delimiter, int firstRow,
                    int firstCol, std::span<const TColumnImportType> columnFormats, TTextEncoding encoding,
                    bool detectEncoding)
{
    FFileName.clear();
    FEarlierPackage.reset();
    if (static_cast<int>(fileFormat) > static_cast<int>(TWorkbookFormat::Xlsm))
        throw TAdapterError(adapter_error::UnsupportedFormat);
    const std::optional<TEarlierPackage> identity = NoteEarlierPackage(ToUtf8(fileName));
    TFileStream stream(ToUtf8(fileName), TFileStream::TMode::Read);
    if (fileFormat != TWorkbookFormat::Text) CheckStream(stream);
    switch (fileFormat) {
    case TWorkbookFormat::Automatic: OpenAutomatic(*this, stream, fileName, encoding); break;
    case TWorkbookFormat::Xls:
        if (ProbeCompoundFile(stream) == TCompoundContent::NotCompound) throw TAdapterError(adapter_error::NotXls);
        ReadXlsFile(*this, stream, false, fileName, encoding);
        break;
    case TWorkbookFormat::Text: {
        // A failed read leaves the workbook that was open before.
        TXlsFile text(1, AllowOverwritingFiles());
        ReadDelimitedText(text, stream, delimiter, firstRow, firstCol, columnFormats, encoding, detectEncoding);
        FWorkbook = std::move(text.FWorkbook);
        FXlsContainer.clear();
        ClearFormatCaches();
        FActiveSheet = 1;
        FFileProps.Clear();
        FLastFileFormat = TWorkbookFormat::Xls;
        break;
    }
    case TWorkbookFormat::Pxl: ReadBiff();
    case TWorkbookFormat::Xlsx:
    case TWorkbookFormat::Xlsm:
        if (ProbeCompoundFile(stream) == TCompoundContent::EncryptedPackage)
            ReadEncryptedPackage(*this, stream, fileName);
        else ReadPackage(*this, stream, false, fileName);
        break;
    }
    FFileName = fileName;
    const bool package = FLastFileFormat == TWorkbookFormat::Xlsx || FLastFileFormat == TWorkbookFormat::Xlsm;
    // Only a complete read matches the file: a row limit leaves parts of it out of the model.
    if (package && FReadRowLimit < 0 && identity && IsUnchanged(*identity)) FEarlierPackage = identity;
}

}  // namespace varnex
