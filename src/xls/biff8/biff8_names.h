#pragma once
// Defined names (print titles, named ranges): SUPBOOK, EXTERNSHEET and NAME records. A name's
// formula is a list of cell, row or column ranges such as "='Sheet1'!$1:$2,'Sheet1'!$A:$B".
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

struct TNameArea {
    int Sheet = 0;  // 0-based
    int FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
    bool operator==(const TNameArea& o) const = default;
};

// The ranges of a name's formula; nullopt when it is not such a list (or names an unknown sheet).
std::optional<std::vector<TNameArea>> ParseNameAreas(const TWorkbookGlobals& g, const TNamedRange& name);

// SUPBOOK and EXTERNSHEET for the sheets the names refer to, then one NAME per name that parses.
void WriteNameRecords(IDataStream& out, const TSaveData& data);

}  // namespace varnex::biff8
