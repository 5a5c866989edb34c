#pragma once
// Puts stored fragments back into the part being written.
#include <string_view>
#include <vector>

#include "workbook/stored_fragments.h"
#include "xlsx/xml/xml_writer.h"

namespace varnex::xlsxw {

// Each fragment's XML as it was kept, in order.
void WriteFragments(TXmlWriter& xml, const TStoredFragments& fragments);
// <extLst> holding the kept ext entries; nothing when there are none.
void WriteExtensionList(TXmlWriter& xml, const TStoredFragments& extensions);

// Fragments of a container whose children have a fixed order, written between the elements the
// writer produces: Before(rank) puts back those that stood before an element of that rank.
class TRankedFragments {
public:
    TRankedFragments(TXmlWriter& xml, const TStoredFragments& fragments);
    void Before(int rank);
    void Rest();

private:
    TXmlWriter& FXml;
    std::vector<const TFutureStorageRecord*> FOrdered;
    std::size_t FNext = 0;
};

}  // namespace varnex::xlsxw
