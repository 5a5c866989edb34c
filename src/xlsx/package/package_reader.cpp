#include "xlsx/package/package_reader.h"

#include "base/ascii.h"

#include "xlsx/package/part_names.h"

#include <algorithm>

#include "base/errors.h"
#include "io/buffered_read_stream.h"
#include "xlsx/package/open_xml_namespaces.h"
#include "xlsx/package/openxml_uris.h"
#include "xlsx/xml/stream_byte_source.h"
#include "xlsx/xml/xml_reader.h"
#include "xlsx/zip/zip_file_info.h"

namespace varnex {

namespace {

std::u16string WithSlash(std::u16string_view name)
{
    if (!name.empty() && name.front() == '/') return std::u16string(name);
    return u"/" + std::u16string(name);
}

[[noreturn]] void InvalidFile() { RaiseAdapterError(adapter_error::InvalidFile); }

std::u16string Attribute(const TXmlReader& xml, std::u16string_view name)
{
    const std::u16string* value = xml.GetAttribute(name);
    return value == nullptr ? std::u16string() : *value;
}

}  // namespace

TPackagePartReader::TPackagePartReader(std::unique_ptr<TStream> stream, std::u16string name, std::int64_t limit)
    : FStream(std::move(stream)), FName(std::move(name))
{
    FSource = std::make_unique<TStreamByteSource>(*FStream, limit, FName);
}

TPackagePartReader::~TPackagePartReader() = default;

TPackageReader::TPackageReader(TStream& stream) : FBuffered(std::make_unique<TBufferedReadStream>(stream)), FZip(true)
{
    FZip.Open(FBuffered.get(), false);
}

TPackageReader::~TPackageReader() = default;

std::u16string TPackageReader::EntryName(std::u16string_view partName)
{
    if (!partName.empty() && partName.front() == '/') partName.remove_prefix(1);
    return std::u16string(partName);
}

bool TPackageReader::PartExists(const std::u16string& partName) const
{
    return FZip.Contains(AsciiLowered(EntryName(partName)));
}

std::unique_ptr<TPackagePartReader> TPackageReader::OpenPart(const std::u16string& partName)
{
    const std::u16string entry = EntryName(partName);
    const TZipFileInfo* info = FZip.Entries().Find(entry);
    if (info != nullptr && info->UncompressedSize > MaxPartSize)
        throw TAdapterError(adapter_error::PartTooLarge, {partName, ToU16(MaxPartSize)});
    std::unique_ptr<TStream> stream = FZip.OpenEntry(entry);
    return std::make_unique<TPackagePartReader>(std::move(stream), WithSlash(partName), MaxPartSize);
}

std::u16string TPackageReader::RelationshipPartName(std::u16string_view sourcePart)
{
    const std::size_t slash = sourcePart.rfind(u'/');
    if (slash == std::u16string_view::npos) return u"/_rels/" + std::u16string(sourcePart) + u".rels";
    return std::u16string(sourcePart.substr(0, slash + 1)) + u"_rels/" + std::u16string(sourcePart.substr(slash + 1)) +
           u".rels";
}

std::u16string TPackageReader::ResolveTarget(std::u16string_view sourcePart, std::u16string_view target)
{
    return ResolvePartTarget(sourcePart, target);
}

void TPackageReader::LoadContentTypes()
{
    if (FContentTypesLoaded) return;
    std::unique_ptr<TPackagePartReader> part = OpenPart(u"/[Content_Types].xml");
    TXmlReader xml(part->Source());
    if (!xml.NextChild(0) || xml.LocalName() != u"Types") InvalidFile();
    while (xml.NextChild(1)) {
        if (xml.LocalName() == u"Default")
            FDefaults[AsciiLowered(Attribute(xml, u"Extension"))] = Attribute(xml, u"ContentType");
        else if (xml.LocalName() == u"Override")
            FOverrides[AsciiLowered(WithSlash(Attribute(xml, u"PartName")))] = Attribute(xml, u"ContentType");
        else InvalidFile();
    }
    FContentTypesLoaded = true;
}

std::u16string TPackageReader::ContentTypeOf(const std::u16string& partName)
{
    LoadContentTypes();
    const std::u16string key = AsciiLowered(WithSlash(partName));
    if (auto it = FOverrides.find(key); it != FOverrides.end()) return it->second;
    const std::size_t dot = key.rfind(u'.');
    const std::size_t slash = key.rfind(u'/');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        if (auto it = FDefaults.find(key.substr(dot + 1)); it != FDefaults.end()) return it->second;
    RaiseAdapterError(adapter_error::NoContentType);
}

const std::vector<TRelationship>& TPackageReader::RelationshipsOf(const std::u16string& sourcePart)
{
    const std::u16string key = AsciiLowered(sourcePart);
    if (auto it = FRelationships.find(key); it != FRelationships.end()) return it->second;
    std::vector<TRelationship>& list = FRelationships[key];
    const std::u16string relsName = RelationshipPartName(sourcePart);
    if (!PartExists(relsName)) return list;
    std::unique_ptr<TPackagePartReader> part = OpenPart(relsName);
    TXmlReader xml(part->Source());
    if (!xml.NextChild(0) || xml.LocalName() != u"Relationships") InvalidFile();
    while (xml.NextChild(1)) {
        if (xml.LocalName() != u"Relationship") InvalidFile();
        TRelationship rel;
        rel.Id = Attribute(xml, u"Id");
        if (rel.Id.empty()) continue;
        rel.Type = Attribute(xml, u"Type");
        rel.Target = Attribute(xml, u"Target");
        rel.External = Attribute(xml, u"TargetMode") == u"External";
        list.push_back(std::move(rel));
    }
    return list;
}

const TRelationship& TPackageReader::RelationshipById(const std::u16string& sourcePart, const std::u16string& id)
{
    const std::vector<TRelationship>& list = RelationshipsOf(sourcePart);
    // The last one wins, as in a dictionary keyed by id.
    auto it = std::find_if(list.rbegin(), list.rend(), [&](const TRelationship& r) { return r.Id == id; });
    if (it == list.rend()) RaiseAdapterError(adapter_error::KeyNotFound, ToUtf8(id));
    return *it;
}

std::u16string TPackageReader::TargetOfType(std::u16string_view type)
{
    for (const TRelationship& rel : RelationshipsOf(u""))
        if (rel.Type == type) return ResolveTarget(u"/", rel.Target);
    return {};
}

}  // namespace varnex
