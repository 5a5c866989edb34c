#pragma once
// Adapter error numbers raised by the package reader for conditions its callers see as plain messages.

namespace varnex::readerr {

inline constexpr int InvalidXml = 340;           // "Invalid XML file."
inline constexpr int NamespaceNotFound = 341;    // "Namespace not found."
inline constexpr int EndOfXml = 342;             // "Reached the end of the xml file."
inline constexpr int InvalidCharacters = 343;    // "The file has invalid characters for the encoding used."
inline constexpr int InvalidFile = 344;          // "Invalid file."
inline constexpr int NoContentType = 345;        // "File doesn't have a valid content-type"
inline constexpr int PartTooLarge = 346;         // a part that inflates beyond what the reader accepts
inline constexpr int InvalidNumber = 347;        // an attribute that is not the number it must be

}  // namespace varnex::readerr

namespace varnex {

[[noreturn]] void ThrowReadError(int number);

}  // namespace varnex
