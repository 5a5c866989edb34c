#pragma once
// The fixed child order of the worksheet and styleSheet roots, which places a stored fragment back
// between the elements the writers produce: an element at position i has rank 2i, an element the
// order does not list takes rank 2i + 1 after its previous sibling at position i.
#include <string_view>

namespace varnex::xmlorder {

enum class TRoot { Worksheet, StyleSheet };

// Rank of a child of the main namespace named localName; previousRank is that of the sibling before it
// (-1 for the first child).
int RankOf(TRoot root, std::u16string_view localName, int previousRank);
// Rank of a listed element; a name outside the order is a programming error (returns a rank after all).
int RankOfListed(TRoot root, std::string_view localName);

}  // namespace varnex::xmlorder
