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

// The shared strings by position; cells add them to the table on first reference.
class TSharedStringIndex {
public:
    void Read(TOpenXmlReader& reader, TFontRecordList& fonts);
    std::size_t Count() const { return FStrings.size(); }
    // Adds one reference to string `index`; adapter error 4 when outside the table.
    std::uint32_t Reference(std::int64_t index, TSST& sst);

private:
    std::vector<TxSSTRecord> FStrings;
    std::vector<std::uint32_t> FSlots;
};

}  // namespace varnex
