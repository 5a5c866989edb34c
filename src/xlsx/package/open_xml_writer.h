#pragma once
// The writer that the part writers drive: one XML part at a time, relationships between parts,
// part-name counters and relationship ids.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "xlsx/package/open_xml_namespaces.h"
#include "xlsx/package/package_writer.h"
#include "xlsx/xml/xml_writer.h"

namespace varnex {

class TOpenXmlWriter {
public:
    TOpenXmlWriter(TStream& out, bool strict = false, std::u16string relationshipIdPrefix = u"flId");
    // A writer into sink with the namespaces, relationship ids and part-name counters of `like`, so
    // that the parts it writes are those `like` would write next.
    TOpenXmlWriter(TPartSink& sink, const TOpenXmlWriter& like);
    TOpenXmlWriter(const TOpenXmlWriter&) = delete;
    TOpenXmlWriter& operator=(const TOpenXmlWriter&) = delete;

    const TOpenXmlNamespaces& Ns() const { return *FNs; }
    // See TZippyWriter::SetEarlierArchive.
    void SetEarlierArchive(TZippyReader* earlier)
    {
        if (FPackage) FPackage->SetEarlierArchive(earlier);
    }
    void SetDeflateSettings(const TDeflateSettings& settings)
    {
        if (FPackage) FPackage->SetDeflateSettings(settings);
    }

    // base + n + ".xml", n counting from 1 per base.
    std::u16string NextPartName(const std::u16string& base);
    // Closes the open part; a name used twice in one package is an internal error.
    TXmlWriter& StartXmlPart(const std::u16string& partName, const std::u16string& contentType);
    // Relationship from sourcePart ("" = the package) to the part just started.
    void AddRelationshipTo(const std::u16string& sourcePart, const std::u16string& type, int number);
    void AddExternalRelationship(const std::u16string& sourcePart, const std::u16string& type,
                                 const std::u16string& target, int number);
    // Starts a part whose bytes the caller writes to the returned stream, as they are.
    TStream& StartBinaryPart(const std::u16string& partName, const std::u16string& contentType);
    // A part that another writer already deflated into a spill (only for a writer over a stream).
    void AddDeflatedPart(const std::u16string& partName, const std::u16string& contentType, const TDeflatedData& data);
    // Writes what the open XML part still buffers to its stream; the next part starts a new one.
    void EndPart();
    bool IsPartNameUsed(const std::u16string& partName) const { return FUsedNames.count(partName) > 0; }
    // A relationship given whole (id and target as a loaded file had them).
    void AddRelationship(const std::u16string& sourcePart, const std::u16string& id, const std::u16string& type,
                         const std::u16string& target, bool external);
    std::u16string RelationshipId(int number) const;
    std::string RelationshipIdUtf8(int number) const;

    // Declaration and root element in the main namespace (as the default namespace).
    void StartDocument(std::string_view rootName, bool withRPrefix);
    // Declaration and a root element "prefix:rootName" declaring that prefix.
    void StartDocument(std::string_view qualifiedRoot, std::string_view prefix, const std::u16string& ns);
    void EndDocument();

    TXmlWriter& Xml();
    const std::u16string& CurrentPart() const { return FCurrentPart; }
    // Closes the last part and completes the package.
    void Close();

private:
    void ClosePart();

    std::unique_ptr<TPackageWriter> FPackage;  // absent for a writer into another sink
    TPartSink& FSink;
    const TOpenXmlNamespaces* FNs;
    std::u16string FRelIdPrefix;
    std::unique_ptr<TXmlWriter> FXml;
    std::u16string FCurrentPart;
    std::set<std::u16string> FUsedNames;
    std::map<std::u16string, int> FCounters;
    std::string FPrefixBuffer;
};

}  // namespace varnex
