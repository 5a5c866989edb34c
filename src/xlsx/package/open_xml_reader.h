#pragma once
// The reader of a package's parts, with the value getters every part reader uses.
//
// Strict and lenient values. A value that decides memory, a loop, a position or what a cell holds
// (sizes, counts, offsets, cell references, indexes, cell values) is read strictly: one outside its
// type fails the read with a named error, as a damaged file must. A value that only describes how the
// workbook looks or prints is read leniently: as the schema's type says (an xsd:unsignedInt may exceed
// what a signed reader takes), and when it still has no place in the model it is dropped to its default
// and counted in LenientValues(), which becomes the file's one warning line. What is lenient:
//   - pageSetup: paperSize, scale, fitToWidth, fitToHeight, horizontalDpi, verticalDpi, copies,
//     firstPageNumber;
//   - pageMargins: left, right, top, bottom, header, footer;
//   - printOptions: horizontalCentered, verticalCentered, headings, gridLines;
//   - font properties: family (0 to 14), charset (0 to 255).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/excel_color.h"
#include "workbook/stored_fragments.h"
#include "xlsx/package/open_xml_namespaces.h"
#include "xlsx/package/openxml_uris.h"
#include "xlsx/package/package_reader.h"
#include "xlsx/xml/xml_reader.h"

namespace varnex {

// Invariant-format floating point; adapter error for anything else.
double ParseDouble(std::u16string_view text);
// Decimal 64-bit integer; adapter error for anything else.
std::int64_t ParseInteger64(std::u16string_view text);

// Reads the parts of a package one at a time, resolving markup-compatibility branches on the way.
class TOpenXmlReader {
public:
    static constexpr int MaxAlternateContentDepth = 100;

    TOpenXmlReader(TStream& stream, std::u16string fileName);
    ~TOpenXmlReader();

    // Finds the office document through the transitional, then the strict relationship; adapter_error::FileInvalid if
    // neither.
    void FindMainPart();
    const std::u16string& MainPart() const { return FMainPart; }
    bool IsStrict() const { return FStrict; }
    const TOpenXmlNamespaces& Ns() const { return *FNs; }
    TPackageReader& Package() { return FPackage; }
    const std::u16string& FileName() const { return FFileName; }

    // Each of these closes the current part first.
    void OpenPart(const std::u16string& partName, std::u16string_view mainNamespace);
    // Opens the first part that `source` reaches with a relationship of `type`; false when there is none.
    bool OpenRelatedPart(const std::u16string& source, std::u16string_view type, std::u16string_view mainNamespace);
    void ClosePart();
    const std::u16string& CurrentPart() const { return FPartName; }

    // 1 everywhere but in worksheets, which read at 3.
    void SetCompatibilityLevel(int level) { FLevel = level; }
    int CompatibilityLevel() const { return FLevel; }

    // Next child element of the element at `parentDepth`; the root is the child of depth 0.
    bool NextChild(int parentDepth);
    int Depth() const { return FXml->Depth(); }
    const std::u16string& LocalName() const { return FXml->LocalName(); }
    // Whether the current element is in the part's main namespace.
    bool IsMain() const { return FXml->NamespaceUri() == FMainNamespace; }
    bool IsEmptyElement() const { return FXml->IsEmptyElement(); }
    TXmlReader& Xml() { return *FXml; }

    const std::u16string* Attribute(std::u16string_view name) const { return FXml->GetAttribute(name); }
    std::u16string GetString(std::u16string_view name, std::u16string_view fallback = {}) const;
    bool GetBool(std::u16string_view name, bool fallback) const;
    int GetInt(std::u16string_view name, int fallback) const;
    std::int64_t GetInt64(std::u16string_view name, std::int64_t fallback) const;
    double GetDouble(std::u16string_view name, double fallback) const;
    std::uint32_t GetHex(std::u16string_view name, std::uint32_t fallback) const;
    // Lenient getters (the rule above): nothing for an absent attribute; `fallback`, counted, for one
    // that is not a value of the type or lies outside [min, max].
    std::optional<std::int64_t> GetLenientInteger(std::u16string_view name, std::int64_t min, std::int64_t max,
                                                  std::int64_t fallback);
    std::optional<double> GetLenientDouble(std::u16string_view name, double fallback);
    bool GetLenientBool(std::u16string_view name, bool fallback);
    // Values the lenient getters dropped to their default.
    std::uint64_t LenientValues() const { return FLenientValues; }
    // The r:id attribute (relationships namespace), empty when absent.
    std::u16string GetRelationshipId() const;
    // A colour element (color, fgColor, bgColor, tabColor...); `automatic` is the kind its place uses.
    TExcelColor ReadColor(TAutomaticColor automatic) const;

    std::u16string ReadText() { return FXml->ReadText(); }
    void AppendText(std::u16string& into) { FXml->AppendText(into); }
    std::u16string ReadOuterXml() { return FXml->ReadOuterXml(); }
    // Keeps the current element as a stored fragment. One that refers to relationships of its part is
    // dropped instead (false), because the parts it names are not kept and a save would leave it dangling.
    bool KeepFragment(TStoredFragments& into, int rank = 0);

private:
    struct TAlternateFrame {
        int Parent;     // depth of the element whose children the branch stands in for
        int Container;  // depth of the mc:AlternateContent element
        int Branch;     // depth of the taken mc:Choice or mc:Fallback
    };

    bool IsAlternateContent() const;
    bool TakeBranch(int parentDepth);
    bool Accepts(const std::u16string& required) const;

    std::u16string FFileName;
    TPackageReader FPackage;
    const TOpenXmlNamespaces* FNs = &TOpenXmlNamespaces::Transitional();
    bool FStrict = false;
    std::u16string FMainPart;
    std::unique_ptr<TPackagePartReader> FPart;
    std::unique_ptr<TXmlReader> FXml;
    std::u16string FPartName;
    std::u16string FMainNamespace;
    std::vector<TAlternateFrame> FFrames;
    int FLevel = 1;
    std::uint64_t FLenientValues = 0;
};

}  // namespace varnex
