#pragma once
// Namespace and relationship-type URIs of a package, in their transitional and strict forms.
#include <string>

namespace varnex {

struct TOpenXmlNamespaces {
    std::u16string SpreadsheetMain;
    std::u16string Relationships;
    std::u16string OfficeDocumentRel;
    std::u16string WorksheetRel;
    std::u16string SharedStringsRel;
    std::u16string StylesRel;
    std::u16string ThemeRel;
    std::u16string HyperlinkRel;
    std::u16string ExtendedPropertiesRel;
    std::u16string ExtendedProperties;
    std::u16string CustomPropertiesRel;
    std::u16string CustomProperties;
    std::u16string VariantTypes;
    std::u16string DrawingMain;
    std::u16string CorePropertiesRel;
    std::u16string PackageRelationships;
    std::u16string ContentTypes;

    static const TOpenXmlNamespaces& Transitional();
    static const TOpenXmlNamespaces& Strict();
};

}  // namespace varnex
