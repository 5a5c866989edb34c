#pragma once
// Adapter error numbers raised by the compound file and property set layers.
namespace varnex::ole2err {

inline constexpr int FileInvalid = 4;               // "Error reading Excel records. File invalid"
inline constexpr int NotXls = 7;                    // "The file format is not xls 2 or up."
inline constexpr int EndOfStream = 13;              // "End of stream reached with {0} bytes left to read"
inline constexpr int InvalidStreamOperation = 360;  // "Invalid OLE Stream operation on stream: "{0}""
inline constexpr int CantReadProperties = 361;      // "Varnex can't read the properties of this file."

}  // namespace varnex::ole2err
