#pragma once
// Numbered engine errors. Raise one with its number and the texts for its "{0}", "{1}"... placeholders:
//   throw TCoreError(core_error::NoOpenFile);                    // "There is no open file."
//   throw TAdapterError(adapter_error::SheetNameExists, {u"Sheet1"});  // "Sheet name already exists: "Sheet1""
//   throw TCoreError(core_error::ValueOutOfRange, {u"SheetCount", u"0", u"1", u"65531"});
// Messages live in one table in errors.cpp (sorted by family, then number); a new error gets its name
// below and its row there.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"

namespace varnex {

enum class TErrorFamily { Core, Adapter };

// Error numbers, one enum per family. The numbers are part of the engine's interface: callers and
// tests compare them, so a number never changes meaning. Messages are in the table of errors.cpp.
namespace core_error {
enum TId : int {
    InvalidCellValue = 1,     // "Invalid cell value: "{0}""
    NoOpenFile = 2,           // "There is no open file."
    InvalidRowIndex = 3,      // "Invalid row index: "{0}""
    InvalidColumnIndex = 4,   // "Invalid column index: "{0}""
    ValueOutOfRange = 5,      // "Invalid value for parameter "{0}": {1} is not on the range {2} - {3}"
    EmptyList = 6,            // "... There are no elements in the list."
    InvalidCell = 26,         // "Invalid Cell: "{0}""
    StyleInAddFormat = 161,   // "Style formats cannot be added with AddFormat. ..."
    InvalidColorValue = 165,  // "The value is invalid for TExcelColor.{0}. ..."
    StrictWithMacros = 203,   // "Strict xlsx files don't support macros. ..."
};
}  // namespace core_error

namespace adapter_error {
enum TId : int {
    InternalError = 0,               // "Varnex: Internal Error"
    TooManyEntries = 1,              // "Too many entries for this kind of record ({0} out of a maximum of {1})"
    FileInvalid = 4,                 // "Error reading Excel records. File invalid"
    NotXls = 7,                      // "The file format is not xls 2 or up."
    EndOfStream = 13,                // "End of stream reached with {0} bytes left to read"
    RecordReadError = 14,            // "Error reading record"
    OldExcelVersion = 16,            // "File is saved on an old and unsupported Excel version."
    PropertyIndexOutOfRange = 31,    // "The index "{0}" of the property "{1}" is not in the range {2}-{3}"
    SheetNameExists = 35,            // "Sheet name already exists: "{0}""
    InvalidRow = 37,                 // "Invalid Row ({0})"
    InvalidColumn = 38,              // "Invalid Column ({0})"
    InvalidPassword = 52,            // "Invalid password to open or create a file."
    StringTooLong = 62,              // "The string "{0}" is longer than the maximum allowed by Excel ({1} characters)"
    UnsupportedFormat = 65,          // "The file is not on any on the formats supported by Varnex ..."
    ZeroBytes = 84,                  // "The file has zero bytes."
    StreamAtEnd = 85,                // "The stream you are trying to open is at the end, ..."
    GradientWithoutData = 86,        // "If you specify a Gradient pattern style, ..."
    MissingPart = 88,                // "The file "{0}" doesn't contain the part "{1}"."
    DuplicateCustomPropertyId = 94,  // "There is more than one custom property with the same id "{0}". ..."
    InvalidCustomPropertyId = 95,    // "The id "{0}" for the custom property "{1}" is invalid. ..."
    TooManyNumberFormats = 150,      // "There are too many custom numeric formats in this file."
    HeaderFooterTooLong =
        151,  // "The header or footer "{0}" is longer than the maximum allowed by Excel ({1} characters)"
    NoSelectedVisibleSheet = 152,   // "To save this file, you must select a visible sheet"
    NoVisibleSheet = 153,           // "There are not visible sheets on the file"
    InvalidZipFile = 300,           // "Invalid zip file."
    InvalidLocalHeader = 301,       // "Invalid local header in the zip file."
    CompressionNotSupported = 302,  // "Compression mode not supported."
    FileNameTooLong = 303,          // "File name is too long."
    ReadAfterEnd = 304,             // "Trying to read after the end of the stream."
    CantReadCompressStream = 305,   // "Can't read from a compression stream."
    CantSeekCompressStream = 306,   // "Can't seek in a compression stream."
    KeyNotFound = 307,              // "Key not found in uDictionary"
    ZipFieldOutOfRange = 308,       // "The zip archive is too large: its {0} ({1}) does not fit in 32 bits."
    DecompressionError = 309,       // "The zip entry "{0}" is damaged: decompression failed with zlib error {1}."
    XmlWriterInternal = 310,        // "Internal error in xml writer."
    CantEncodeString = 311,         // "The file contains a string that can't be encoded in the encoding."
    FileWriteFailed = 312,          // "Could not write the file "{0}": {1}"
    FileCreateFailed = 313,         // "Could not create the file "{0}": {1}"
    FileAlreadyExists = 314,        // "The file "{0}" already exists."
    SaveFormatNotSupported = 315,   // "Saving as {0} is not supported yet."
    FileReadFailed = 316,           // "Could not read the file "{0}": {1}"
    UnsupportedEncoding = 317,      // "The encoding "{0}" is not supported."
    InvalidXml = 340,               // "Invalid XML file."
    NamespaceNotFound = 341,        // "Namespace not found."
    EndOfXml = 342,                 // "Reached the end of the xml file."
    InvalidCharacters = 343,        // "The file has invalid characters for the encoding used."
    InvalidFile = 344,              // "Invalid file."
    NoContentType = 345,            // "File doesn't have a valid content-type"
    PartTooLarge = 346,             // "The part "{0}" expands to more than {1} bytes; ..."
    InvalidNumber = 347,            // ""{0}" is not a valid number."
    XlsReadNotSupported = 348,      // "Reading Pocket Excel workbooks (.pxl) is not supported."
    InvalidStreamOperation = 360,   // "Invalid OLE Stream operation on stream: "{0}""
    CantReadProperties = 361,       // "Varnex can't read the properties of this file."
    PackageAltered = 362,           // "The encrypted workbook does not pass its integrity check: ..."
};
}  // namespace adapter_error

class TEngineError : public std::runtime_error {
public:
    TEngineError(TErrorFamily family, int number, std::vector<std::u16string> args);
    int Number() const { return FNumber; }
    TErrorFamily Family() const { return FFamily; }
    const std::vector<std::u16string>& Args() const { return FArgs; }
    // The message as UTF-16 (what() holds the same text in UTF-8).
    std::u16string Message() const;

private:
    TErrorFamily FFamily;
    int FNumber;
    std::vector<std::u16string> FArgs;
};

class TCoreError : public TEngineError {
public:
    explicit TCoreError(core_error::TId id, std::initializer_list<std::u16string> args = {})
        : TEngineError(TErrorFamily::Core, id, std::vector<std::u16string>(args))
    {}
    TCoreError(core_error::TId id, std::vector<std::u16string> args)
        : TEngineError(TErrorFamily::Core, id, std::move(args))
    {}
};

class TAdapterError : public TEngineError {
public:
    explicit TAdapterError(adapter_error::TId id, std::initializer_list<std::u16string> args = {})
        : TEngineError(TErrorFamily::Adapter, id, std::vector<std::u16string>(args))
    {}
    TAdapterError(adapter_error::TId id, std::vector<std::u16string> args)
        : TEngineError(TErrorFamily::Adapter, id, std::move(args))
    {}
};

// Throws the adapter error with UTF-8 texts for its "{0}" and "{1}" placeholders.
[[noreturn]] void RaiseAdapterError(adapter_error::TId id, const std::string& arg0 = {}, const std::string& arg1 = {});

// The message template of an error ("{0}" placeholders unfilled); empty when the number is unknown.
std::u16string_view ErrorTemplate(TErrorFamily family, int number);
// Replaces "{n}" by args[n]; placeholders without an argument stay as they are.
std::u16string FormatErrorMessage(std::u16string_view pattern, const std::vector<std::u16string>& args);

// Decimal text of an integer as UTF-16, for error arguments.
std::u16string ToU16(long long value);

}  // namespace varnex
