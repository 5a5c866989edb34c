#pragma once
// State shared by the parts of one .xls read: the workbook being filled, the XF map and the
// shared-string index list. Lives only for the duration of the read.
#include "workbook/workbook.h"
#include "xls/read/biff8_names_reader.h"

#include <cstdint>
#include <vector>

namespace varnex::biff8 {

// BIFF XF number -> style or cell format of the model.
class TBiff8XFMap {
public:
    void Add(bool isStyle, int index) { FEntries.push_back({isStyle, index}); }
    int Count() const { return static_cast<int>(FEntries.size()); }
    // XF 0, numbers out of range and style XFs give cell format 0.
    int CellFormat(int xf) const
    {
        if (xf <= 0 || xf >= Count() || FEntries[static_cast<std::size_t>(xf)].IsStyle) return 0;
        return FEntries[static_cast<std::size_t>(xf)].Index;
    }
    // Style-XF index of a parent or STYLE number; 0 when it names a cell XF or lies beyond the table.
    int StyleFormat(int xf) const
    {
        if (xf < 0 || xf >= Count() || !FEntries[static_cast<std::size_t>(xf)].IsStyle) return 0;
        return FEntries[static_cast<std::size_t>(xf)].Index;
    }
    bool IsStyle(int xf) const { return xf >= 0 && xf < Count() && FEntries[static_cast<std::size_t>(xf)].IsStyle; }
    int IndexOf(int xf) const { return FEntries[static_cast<std::size_t>(xf)].Index; }

private:
    struct TEntry {
        bool IsStyle;
        int Index;
    };
    std::vector<TEntry> FEntries;
};

struct TBiff8ReadContext {
    TWorkbook& Wb;
    TBiff8XFMap XFMap;
    // SST index -> slot of the model's table (duplicates share a slot).
    std::vector<std::uint32_t> SstIndex;
    // Slots the SST added, each holding one reference of its own until the end of the read.
    std::vector<std::uint32_t> SstOwned;
    int RowLimit = -1;  // rows of each worksheet read at most, -1 for all
    // Cell records met in the worksheets so far, to tell a sheet that lost its cells from an empty one.
    std::uint64_t CellRecords = 0;
    // External references and defined names, for formulas.
    TBiff8NameTable Names;

    explicit TBiff8ReadContext(TWorkbook& wb) : Wb(wb) {}
    // Model font index of a BIFF font number: 4 and numbers beyond the table give font 0.
    int FontIndex(int biffFont) const
    {
        if (biffFont == 4 || biffFont < 0) return 0;
        const int position = biffFont < 4 ? biffFont : biffFont - 1;
        return position < Wb.Globals.Fonts.Count() ? biffFont : 0;
    }
};

}  // namespace varnex::biff8
