#pragma once
// The links of a sheet as its HLINK and SCREENTIP records hold them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "workbook/hyperlink.h"

namespace varnex::biff8 {

// The link an HLINK record's data holds; none when the data is damaged or holds a kind of link the model
// does not keep (a composite or item moniker, a target frame): the caller keeps such a record as it is.
std::optional<THyperlink> ReadHyperlinkRecord(std::span<const std::uint8_t> data);
// The tooltip a SCREENTIP record's data holds; none when damaged.
std::optional<std::u16string> ReadScreenTipRecord(std::span<const std::uint8_t> data);

}  // namespace varnex::biff8
