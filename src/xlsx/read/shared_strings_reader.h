#pragma once

#include <cstdint>
#include <vector>

#include "workbook/rich_string.h"
#include "workbook/sst.h"
#include "workbook/workbook_globals.h"
#include "xlsx/read/open_xml_reader.h"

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
    // Adds one reference to string `index`; adapter error 4 when outside the table.
    std::uint32_t Reference(std::int64_t index, TSST& sst);
    // Drops the holds of Read: strings that no cell uses leave the table.
    void ReleaseHolds(TSST& sst);

private:
    std::vector<std::uint32_t> FSlots;
};

}  // namespace varnex
