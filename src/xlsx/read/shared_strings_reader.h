#pragma once

#include <cstdint>
#include <vector>

#include "workbook/cell_list.h"
#include "workbook/rich_string.h"
#include "workbook/sst.h"
#include "workbook/workbook_globals.h"
#include "xlsx/package/open_xml_reader.h"

namespace varnex {

// A string of the shared strings part: its runs' fonts are already entries of the font table.
struct TxSSTRecord {
    std::u16string Text;
    std::vector<TSSTRun> Runs;
};

// Reads an si or is element: t appends text, r with rPr starts a run; an r without rPr adds no run.
TxSSTRecord ReadRichText(TOpenXmlReader& reader, TFontRecordList& fonts);
// The same into a record whose storage is reused (it is cleared first).
void ReadRichText(TOpenXmlReader& reader, TFontRecordList& fonts, TxSSTRecord& record);

// The shared strings part by position. Each string goes into the workbook's table as it is read,
// held once by this index until the cells are read, so the table keeps the file's order and no
// second copy of the strings is made.
class TSharedStringIndex {
public:
    // Children of sst other than si go to `others` when given.
    void Read(TOpenXmlReader& reader, TFontRecordList& fonts, TSST& sst, TStoredFragments* others = nullptr);
    std::size_t Count() const { return FSlots.size(); }
    // Adds one reference to string `index`; adapter_error::FileInvalid when outside the table.
    std::uint32_t Reference(std::int64_t index, TSST& sst);
    // Drops the holds of Read: strings that no cell uses leave the table.
    void ReleaseHolds(TSST& sst);
    // For reads that take only some rows: the worksheets are read first and their string cells
    // wait (Defer) until the strings they need, and no more, have been read (ResolveDeferred).
    // Strings enter the table on first use, so those that no read cell uses cost no table entry.
    void SetOnDemand(bool onDemand) { FOnDemand = onDemand; }
    bool OnDemand() const { return FOnDemand; }
    void Defer(TCellList& cells, std::uint32_t row, std::uint16_t col, std::uint32_t xf, std::int64_t index,
               std::uint16_t defaultHeight, TSST& sst);
    void ResolveDeferred(TSST& sst);

private:
    struct TWaiting {
        std::size_t TextStart;
        std::uint32_t TextLength;
        std::uint32_t RunStart;
        std::uint32_t RunCount;
    };

    struct TDeferredCell {
        TCellList* Cells;
        std::uint32_t Row;
        std::uint16_t Col;
        std::uint16_t DefaultHeight;
        std::uint32_t Xf;
        std::int64_t Index;
    };

    std::vector<std::uint32_t> FSlots;
    bool FOnDemand = false;
    std::int64_t FNeeded = 0;  // strings read at most by the next Read: enough for every deferred cell
    std::vector<TDeferredCell> FDeferred;
    // By position, when on demand: the texts one after another, and the runs likewise.
    std::vector<TWaiting> FWaiting;
    std::vector<char16_t> FWaitingText;
    std::vector<TSSTRun> FWaitingRuns;
};

}  // namespace varnex
