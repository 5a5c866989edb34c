#pragma once
// Elements a loaded file carried that the model keeps as XML text, without understanding them, so that
// a save puts them back where they stood.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varnex {

// One stored fragment: self-contained XML (its namespace declarations included).
struct TFutureStorageRecord {
    std::u16string Xml;
    // Position among the siblings the model writes itself: the fragment goes after the elements of a
    // lower rank, so that a container whose children have a fixed order stays valid.
    int Rank = 0;
    bool operator==(const TFutureStorageRecord& o) const = default;
};

using TStoredFragments = std::vector<TFutureStorageRecord>;

// Fragments of one worksheet part.
struct TSheetFragments {
    TStoredFragments Sheet;       // unknown children of worksheet, ranked by the worksheet child order
    TStoredFragments Extensions;  // the ext entries of the sheet's extLst
    TStoredFragments View;        // unknown children of the first sheetView
    // Unknown children of row elements, by 0-based row; kept apart so that rows stay small.
    std::map<std::uint32_t, TStoredFragments> Rows;

    bool Empty() const { return Sheet.empty() && Extensions.empty() && View.empty() && Rows.empty(); }
    bool operator==(const TSheetFragments& o) const = default;
};

// Fragments of the workbook, styles and shared strings parts.
struct TWorkbookFragments {
    TStoredFragments Extensions;    // the ext entries of the workbook's extLst
    TStoredFragments WorkbookView;  // unknown children of the first workbookView
    TStoredFragments StyleSheet;    // unknown children of styleSheet, ranked by the styleSheet child order
    TStoredFragments Colors;        // children of colors other than indexedColors (mruColors)
    // Differential formats, each a whole dxf element: the model does not interpret them.
    TStoredFragments Dxfs;
    TStoredFragments SharedStrings;  // children of sst other than si
    // Unknown children of xf elements, by the format's index in its list.
    std::map<int, TStoredFragments> CellXfs;
    std::map<int, TStoredFragments> StyleXfs;
    // Unknown children of cellStyle elements, by the style's index in the style list.
    std::map<int, TStoredFragments> CellStyles;

    bool operator==(const TWorkbookFragments& o) const = default;
};

}  // namespace varnex
