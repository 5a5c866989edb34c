#pragma once
// Turns parts and relationships into ZIP entries, then writes the relationship parts and
// "[Content_Types].xml" as the last entries of the package.
#include <memory>
#include <string>
#include <vector>

#include "io/stream.h"
#include "xlsx/package/relationship.h"
#include "xlsx/zip/zippy_writer.h"

namespace varnex {

class TXmlWriter;

struct TContentType {
    std::u16string PartName;
    std::u16string ContentType;
};

inline constexpr char16_t RelationshipsContentType[] = u"application/vnd.openxmlformats-package.relationships+xml";

// Where the parts and relationships of a TOpenXmlWriter go: the package itself, or a spill whose
// parts the package takes over later (TSpilledParts).
class TPartSink {
public:
    virtual ~TPartSink() = default;
    // The stream that receives the part's bytes, valid until the next part starts.
    virtual TStream& AddPart(const std::u16string& partName, const std::u16string& contentType) = 0;
    virtual void AddRelationship(const std::u16string& sourcePart, const std::u16string& target,
                                 const std::u16string& id, const std::u16string& type, int targetMode) = 0;
};

class TPackageWriter : public TPartSink {
public:
    explicit TPackageWriter(TStream& out);
    TPackageWriter(const TPackageWriter&) = delete;
    TPackageWriter& operator=(const TPackageWriter&) = delete;

    // See TZippyWriter::SetEarlierArchive.
    void SetEarlierArchive(TZippyReader* earlier) { FZip.SetEarlierArchive(earlier); }
    void SetDeflateSettings(const TDeflateSettings& settings) { FZip.SetDeflateSettings(settings); }
    // Starts a deflated entry named partName without its leading "/".
    TStream& AddPart(const std::u16string& partName, const std::u16string& contentType) override;
    // A part whose deflated bytes are ready in a spill; the entry is the one AddPart would give.
    void AddDeflatedPart(const std::u16string& partName, const std::u16string& contentType, const TDeflatedData& data);
    void AddRelationship(const std::u16string& sourcePart, const std::u16string& target, const std::u16string& id,
                         const std::u16string& type, int targetMode) override;
    // Writes the relationship parts, the content types and the ZIP directory. Nothing is
    // written on destruction: a package abandoned by an error stays incomplete.
    void Close();

private:
    struct TSource {
        std::u16string Part;
        std::vector<TRelationship> Relationships;
    };

    TZippyWriter FZip;
    std::vector<TContentType> FContentTypes;
    std::vector<TSource> FSources;  // first-insertion order
};

// "xl/_rels/workbook.xml.rels" for "/xl/workbook.xml"; "_rels/.rels" for the package ("").
std::u16string RelationshipPartName(const std::u16string& sourcePart);
// Target of a relationship from sourcePart to targetPart, relative to the source's folder.
std::u16string RelativeTarget(const std::u16string& sourcePart, const std::u16string& targetPart);

void WriteContentTypes(TXmlWriter& xml, const std::vector<TContentType>& types);
void WriteRelationships(TXmlWriter& xml, const std::vector<TRelationship>& relationships);

}  // namespace varnex
