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

// A name that gets a NAME record, with its ranges; formulas refer to it by its place in the list.
struct TWrittenName {
    const TNamedRange* Name = nullptr;
    std::vector<TNameArea> Areas;
};
// The names that parse, in the order of their NAME records.
std::vector<TWrittenName> WrittenNames(const TWorkbookGlobals& g);
// The sheets the names refer to, in order of first reference.
std::vector<int> NameSheets(const std::vector<TWrittenName>& names);

// SUPBOOK and EXTERNSHEET (data.Formulas.ExternSheets) when names or formulas refer to sheets, then one NAME
// per name that parses.
void WriteNameRecords(IDataStream& out, const TSaveData& data);

}  // namespace varnex::biff8
