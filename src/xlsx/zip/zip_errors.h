#pragma once
// Adapter error numbers raised by the ZIP container, the package layer and the .xlsx writer.
#include <string>

namespace varnex::xlsxerr {

inline constexpr int InternalError = 0;
inline constexpr int StringTooLong = 62;
inline constexpr int DuplicateCustomPropertyId = 94;
inline constexpr int InvalidCustomPropertyId = 95;
inline constexpr int InvalidZipFile = 300;
inline constexpr int InvalidLocalHeader = 301;
inline constexpr int CompressionNotSupported = 302;
inline constexpr int FileNameTooLong = 303;
inline constexpr int ReadAfterEnd = 304;
inline constexpr int CantReadCompressStream = 305;
inline constexpr int CantSeekCompressStream = 306;
inline constexpr int KeyNotFound = 307;
inline constexpr int ZipFieldOutOfRange = 308;
inline constexpr int DecompressionError = 309;
inline constexpr int XmlWriterInternal = 310;
inline constexpr int CantEncodeString = 311;
inline constexpr int FileWriteFailed = 312;
inline constexpr int FileCreateFailed = 313;
inline constexpr int FileAlreadyExists = 314;
inline constexpr int SaveFormatNotSupported = 315;
inline constexpr int FileReadFailed = 316;

// Throws the adapter error with the given number and "{0}", "{1}" arguments (UTF-8).
[[noreturn]] void Raise(int number, const std::string& arg0 = {}, const std::string& arg1 = {});

}  // namespace varnex::xlsxerr
