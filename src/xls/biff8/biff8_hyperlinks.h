#pragma once
// Hyperlinks of a sheet: an HLINK record per link, holding the hyperlink object (a URL moniker for an
// address, a file moniker for a path), and a SCREENTIP record after it for a link with a tooltip.
#include <cstdint>

#include "workbook/hyperlink.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

// Longest texts of a link the record holds: together they keep the record within the record limit.
inline constexpr std::size_t kMaxLinkTarget = 2079;
inline constexpr std::size_t kMaxLinkText = 255;  // location, description and tooltip

// Flags of the hyperlink object.
namespace hlink {
inline constexpr std::uint32_t HasMoniker = 0x01;
inline constexpr std::uint32_t IsAbsolute = 0x02;
inline constexpr std::uint32_t SiteGaveDisplayName = 0x04;
inline constexpr std::uint32_t HasLocation = 0x08;
inline constexpr std::uint32_t HasDisplayName = 0x10;
inline constexpr std::uint32_t HasGuid = 0x20;
inline constexpr std::uint32_t HasCreationTime = 0x40;
inline constexpr std::uint32_t HasFrameName = 0x80;
inline constexpr std::uint32_t MonikerSavedAsString = 0x100;
}  // namespace hlink

// HLINK and, for a tooltip, SCREENTIP. A target longer than kMaxLinkTarget, or a location or tooltip
// longer than kMaxLinkText, fails with adapter error StringTooLong; a longer description is left out
// (the cell shows its text). A link starting beyond the sheet's 65,536 rows or 256 columns is not written.
void WriteHyperlink(IDataStream& out, const THyperlink& link);

// Class ids of the hyperlink object and of the two monikers, as stored.
inline constexpr std::uint8_t kStdLinkClassId[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
inline constexpr std::uint8_t kUrlMonikerClassId[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                                        0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
inline constexpr std::uint8_t kFileMonikerClassId[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Fixed fields of a file moniker after its 8-bit path.
inline constexpr std::uint16_t kFileMonikerEndServer = 0xFFFF;
inline constexpr std::uint16_t kFileMonikerVersion = 0xDEAD;
inline constexpr std::uint16_t kFileMonikerKeyValue = 3;

}  // namespace varnex::biff8
