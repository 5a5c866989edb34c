#include "workbook/package_parts.h"

namespace varnex {

const TPartsAndRelationships* TPackageParts::Find(const std::u16string& partName) const
{
    for (const TPartsAndRelationships& part : Parts)
        if (part.PartName == partName) return &part;
    return nullptr;
}

}  // namespace varnex
