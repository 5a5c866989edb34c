#pragma once
// What a reader met in a file and could not take as it stood: the facts behind the one warning line of a file.
#include <cstdint>
#include <string>
#include <vector>

namespace varnex {

struct TReadNotes {
    // Values outside their type or range, read as the format's type says or dropped to their default.
    std::uint64_t LenientValues = 0;
    // Records and cells that have no place in the model, left out.
    std::uint64_t DroppedRecords = 0;
    // Sheets that read as empty although their stream held cell records.
    std::vector<std::u16string> EmptySheets;

    bool Empty() const { return LenientValues == 0 && DroppedRecords == 0 && EmptySheets.empty(); }
};

}  // namespace varnex
