#include "base/errors.h"

#include <algorithm>
#include <array>

namespace varnex {

namespace {

struct TErrorRow {
    TErrorFamily Family;
    int Number;
    std::u16string_view Pattern;
};

constexpr TErrorFamily C = TErrorFamily::Core;
constexpr TErrorFamily A = TErrorFamily::Adapter;

// ---- error message table: keep sorted by family (core first), then number ----
constexpr TErrorRow kErrors[] = {
    {C, core_error::InvalidCellValue, u"Invalid cell value: \"{0}\""},
    {C, core_error::NoOpenFile, u"There is no open file."},
    {C, core_error::InvalidRowIndex, u"Invalid row index: \"{0}\""},
    {C, core_error::InvalidColumnIndex, u"Invalid column index: \"{0}\""},
    {C, core_error::ValueOutOfRange, u"Invalid value for parameter \"{0}\": {1} is not on the range {2} - {3}"},
    {C, core_error::EmptyList, u"Invalid value for parameter \"{0}\": {1} There are no elements in the list."},
    {C, core_error::InvalidCell, u"Invalid Cell: \"{0}\""},
    {C, core_error::StyleInAddFormat,
     u"Style formats cannot be added with AddFormat. If you want to create a style, use SetStyle instead. "
     u"If you want to format a cell, set TFlxFormat.IsStyle = false  and TFlxFormat.Parent = \"This Style\" "
     u"before calling AddFormat."},
    {C, core_error::InvalidColorValue,
     u"The value is invalid for TExcelColor.{0}. It must be a member of the enumeration, and not be \"None\"."},
    {C, core_error::StrictWithMacros,
     u"Strict xlsx files don't support macros. You must save the file as xlsx (not xlsm), or set "
     u"ExcelFile.StrictXml = false."},
    {A, adapter_error::InternalError, u"Varnex: Internal Error"},
    {A, adapter_error::TooManyEntries, u"Too many entries for this kind of record ({0} out of a maximum of {1})"},
    {A, adapter_error::FileInvalid, u"Error reading Excel records. File invalid"},
    {A, adapter_error::NotXls, u"The file format is not xls 2 or up."},
    {A, adapter_error::EndOfStream, u"End of stream reached with {0} bytes left to read"},
    {A, adapter_error::RecordReadError, u"Error reading record"},
    {A, adapter_error::OldExcelVersion, u"File is saved on an old and unsupported Excel version."},
    {A, adapter_error::PropertyIndexOutOfRange,
     u"The index \"{0}\" of the property \"{1}\" is not in the range {2}-{3}"},
    {A, adapter_error::SheetNameExists, u"Sheet name already exists: \"{0}\""},
    {A, adapter_error::InvalidRow, u"Invalid Row ({0})"},
    {A, adapter_error::InvalidColumn, u"Invalid Column ({0})"},
    {A, adapter_error::InvalidPassword, u"Invalid password to open or create a file."},
    {A, adapter_error::StringTooLong,
     u"The string \"{0}\" is longer than the maximum allowed by Excel ({1} characters)\" "},
    {A, adapter_error::UnsupportedFormat,
     u"The file is not on any on the formats supported by Varnex (Excel 2 or newer, pxl, text or xlsx).\" "},
    {A, adapter_error::ZeroBytes, u"The file has zero bytes."},
    {A, adapter_error::StreamAtEnd,
     u"The stream you are trying to open is at the end, with no bytes left to read. Try setting "
     u"Stream.Position = 0 before opening the stream."},
    {A, adapter_error::GradientWithoutData,
     u"If you specify a Gradient pattern style, then you need to ensure Pattern.Gradient property is not null."},
    {A, adapter_error::MissingPart, u"The file \"{0}\" doesn't contain the part \"{1}\"."},
    {A, adapter_error::DuplicateCustomPropertyId,
     u"There is more than one custom property with the same id \"{0}\". Every custom property must have an unique id."},
    {A, adapter_error::InvalidCustomPropertyId,
     u"The id \"{0}\" for the custom property \"{1}\" is invalid. It must be bigger than 1."},
    {A, adapter_error::TooManyNumberFormats, u"There are too many custom numeric formats in this file."},
    {A, adapter_error::HeaderFooterTooLong,
     u"The header or footer \"{0}\" is longer than the maximum allowed by Excel ({1} characters)"},
    {A, adapter_error::NoSelectedVisibleSheet, u"To save this file, you must select a visible sheet"},
    {A, adapter_error::NoVisibleSheet, u"There are not visible sheets on the file"},
    {A, adapter_error::InvalidZipFile, u"Invalid zip file."},
    {A, adapter_error::InvalidLocalHeader, u"Invalid local header in the zip file."},
    {A, adapter_error::CompressionNotSupported, u"Compression mode not supported."},
    {A, adapter_error::FileNameTooLong, u"File name is too long."},
    {A, adapter_error::ReadAfterEnd, u"Trying to read after the end of the stream."},
    {A, adapter_error::CantReadCompressStream, u"Can't read from a compression stream."},
    {A, adapter_error::CantSeekCompressStream, u"Can't seek in a compression stream."},
    {A, adapter_error::KeyNotFound, u"Key not found in uDictionary"},
    {A, adapter_error::ZipFieldOutOfRange, u"The zip archive is too large: its {0} ({1}) does not fit in 32 bits."},
    {A, adapter_error::DecompressionError,
     u"The zip entry \"{0}\" is damaged: decompression failed with zlib error {1}."},
    {A, adapter_error::XmlWriterInternal, u"Internal error in xml writer."},
    {A, adapter_error::CantEncodeString, u"The file contains a string that can't be encoded in the encoding."},
    {A, adapter_error::FileWriteFailed, u"Could not write the file \"{0}\": {1}"},
    {A, adapter_error::FileCreateFailed, u"Could not create the file \"{0}\": {1}"},
    {A, adapter_error::FileAlreadyExists, u"The file \"{0}\" already exists."},
    {A, adapter_error::SaveFormatNotSupported, u"Saving as {0} is not supported yet."},
    {A, adapter_error::FileReadFailed, u"Could not read the file \"{0}\": {1}"},
    {A, adapter_error::UnsupportedEncoding, u"The encoding \"{0}\" is not supported."},
    {A, adapter_error::InvalidXml, u"Invalid XML file."},
    {A, adapter_error::NamespaceNotFound, u"Namespace not found."},
    {A, adapter_error::EndOfXml, u"Reached the end of the xml file."},
    {A, adapter_error::InvalidCharacters, u"The file has invalid characters for the encoding used."},
    {A, adapter_error::InvalidFile, u"Invalid file."},
    {A, adapter_error::NoContentType, u"File doesn't have a valid content-type"},
    {A, adapter_error::PartTooLarge,
     u"The part \"{0}\" expands to more than {1} bytes; the file is damaged or not a workbook."},
    {A, adapter_error::InvalidNumber, u"\"{0}\" is not a valid number."},
    {A, adapter_error::XlsReadNotSupported, u"Reading Pocket Excel workbooks (.pxl) is not supported."},
    {A, adapter_error::InvalidStreamOperation, u"Invalid OLE Stream operation on stream: \"{0}\""},
    {A, adapter_error::CantReadProperties, u"Varnex can't read the properties of this file."},
    {A, adapter_error::PackageAltered,
     u"The encrypted workbook does not pass its integrity check: it was altered or damaged after it was saved."},
};
// ---- end of error message table ----

bool RowLess(const TErrorRow& a, TErrorFamily family, int number)
{
    if (a.Family != family) return a.Family < family;
    return a.Number < number;
}

std::string BuildWhat(TErrorFamily family, int number, const std::vector<std::u16string>& args)
{
    return ToUtf8(FormatErrorMessage(ErrorTemplate(family, number), args));
}

}  // namespace

TEngineError::TEngineError(TErrorFamily family, int number, std::vector<std::u16string> args)
    : std::runtime_error(BuildWhat(family, number, args)), FFamily(family), FNumber(number), FArgs(std::move(args))
{}

std::u16string TEngineError::Message() const { return FormatErrorMessage(ErrorTemplate(FFamily, FNumber), FArgs); }

std::u16string_view ErrorTemplate(TErrorFamily family, int number)
{
    static_assert(std::size(kErrors) > 0);
    const auto* it = std::lower_bound(std::begin(kErrors), std::end(kErrors), 0,
                                      [&](const TErrorRow& row, int) { return RowLess(row, family, number); });
    if (it == std::end(kErrors) || it->Family != family || it->Number != number) return {};
    return it->Pattern;
}

std::u16string FormatErrorMessage(std::u16string_view pattern, const std::vector<std::u16string>& args)
{
    std::u16string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'{') {
            size_t close = pattern.find(u'}', i);
            if (close != std::u16string_view::npos && close > i + 1 && close - i <= 3) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (pattern[k] < u'0' || pattern[k] > u'9') digits = false;
                    else index = index * 10 + (pattern[k] - u'0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

void RaiseAdapterError(adapter_error::TId id, const std::string& arg0, const std::string& arg1)
{
    throw TAdapterError(id, {FromUtf8(arg0), FromUtf8(arg1)});
}

std::u16string ToU16(long long value)
{
    std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

}  // namespace varnex
