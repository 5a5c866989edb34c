#pragma once

namespace varnex {

struct TCellRange {
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;  // 0-based, inclusive
    bool operator==(const TCellRange& o) const = default;
};

}  // namespace varnex
