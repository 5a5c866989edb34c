#pragma once
// A link from cells of a sheet to a web address, a file, or a place inside a document.
#include <cstdint>
#include <string>

#include "workbook/cell_range.h"

namespace varnex {

enum class THyperlinkKind : std::uint8_t {
    Url,        // an address with a scheme: "https://...", "mailto:..."
    LocalFile,  // a file path, absolute or relative to the workbook ("file:///..." included)
};

struct THyperlink {
    TCellRange Range;
    THyperlinkKind Kind = THyperlinkKind::Url;
    std::u16string Target;       // the address or path; empty for a link to a place only
    std::u16string Location;     // the place inside the target ("Sheet2!A1", a bookmark); may be empty
    std::u16string Description;  // the text the link shows; may be empty
    std::u16string Tooltip;      // may be empty

    bool operator==(const THyperlink& o) const = default;
};

// The kind an address has: a URL when it starts with a scheme other than "file:", else a local file.
THyperlinkKind HyperlinkKindOf(std::u16string_view target);

}  // namespace varnex
