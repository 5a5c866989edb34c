#pragma once
// The sizes a sheet and a workbook may have in each file format.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace varnex {

inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxColumns = 256;
inline constexpr int kMaxSheetCount = 65531;
// Row heights in twips (409.6 points).
inline constexpr int kMaxRowHeight = 8192;
// Characters (UTF-16 units) of one cell text in both formats; the model may hold more.
inline constexpr std::size_t kMaxCellTextLength = 32767;

// What a writer keeps of a longer cell text: its first kMaxCellTextLength units, never half a surrogate pair.
inline std::u16string_view CellTextWithinLimit(std::u16string_view text)
{
    if (text.size() <= kMaxCellTextLength) return text;
    std::size_t keep = kMaxCellTextLength;
    if (text[keep - 1] >= 0xD800 && text[keep - 1] < 0xDC00) --keep;
    return text.substr(0, keep);
}

}  // namespace varnex
