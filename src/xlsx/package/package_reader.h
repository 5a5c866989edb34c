#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "io/stream.h"
#include "xlsx/package/relationship.h"
#include "xlsx/xml/xml_byte_source.h"
#include "xlsx/zip/zippy_reader.h"

namespace varnex {

// One open part: its bytes as an XML byte source, bounded by the reader's part size limit.
class TPackagePartReader {
public:
    TPackagePartReader(std::unique_ptr<TStream> stream, std::u16string name, std::int64_t limit);
    ~TPackagePartReader();
    const std::u16string& Name() const { return FName; }
    TStream& Stream() { return *FStream; }
    TXmlByteSource& Source() { return *FSource; }

private:
    std::unique_ptr<TStream> FStream;
    std::u16string FName;
    std::unique_ptr<TXmlByteSource> FSource;
};

// The packaging layer over a ZIP archive: parts by absolute name, content types and relationships.
class TPackageReader {
public:
    // Expanded size above which a part is refused rather than read.
    static constexpr std::int64_t MaxPartSize = std::int64_t(1) << 30;

    explicit TPackageReader(TStream& stream);
    ~TPackageReader();

    bool PartExists(const std::u16string& partName) const;
    // Fails with the archive's lookup error when the part is missing.
    std::unique_ptr<TPackagePartReader> OpenPart(const std::u16string& partName);
    std::u16string ContentTypeOf(const std::u16string& partName);
    // Relationships of a part in file order; the package itself is the empty name.
    const std::vector<TRelationship>& RelationshipsOf(const std::u16string& sourcePart);
    const TRelationship& RelationshipById(const std::u16string& sourcePart, const std::u16string& id);
    // Absolute name of the first package relationship of that type's target, or empty.
    std::u16string TargetOfType(std::u16string_view type);

    // "/xl/workbook.xml" + "worksheets/sheet1.xml" -> "/xl/worksheets/sheet1.xml".
    static std::u16string ResolveTarget(std::u16string_view sourcePart, std::u16string_view target);
    static std::u16string RelationshipPartName(std::u16string_view sourcePart);
    static std::u16string EntryName(std::u16string_view partName);

private:
    void LoadContentTypes();

    std::unique_ptr<TStream> FBuffered;
    TZippyReader FZip;
    bool FContentTypesLoaded = false;
    std::unordered_map<std::u16string, std::u16string> FDefaults;   // lower-cased extension
    std::unordered_map<std::u16string, std::u16string> FOverrides;  // lower-cased part name
    std::map<std::u16string, std::vector<TRelationship>> FRelationships;
};

}  // namespace varnex
