#include "xlsx/package/spilled_parts.h"

#include <utility>

#include "xlsx/package/open_xml_writer.h"

namespace varnex {

class TSpilledParts::TGuardedSpill : public TStream {
public:
    TGuardedSpill(TSpillFile& spill, std::function<void()> beforeWrite)
        : FSpill(spill), FBeforeWrite(std::move(beforeWrite))
    {}

    std::size_t Read(void* buffer, std::size_t count) override { return FSpill.Read(buffer, count); }
    void Write(const void* buffer, std::size_t count) override
    {
        if (FBeforeWrite) FBeforeWrite();
        FSpill.Write(buffer, count);
    }
    std::int64_t Position() const override { return FSpill.Position(); }
    void Seek(std::int64_t position) override { FSpill.Seek(position); }
    std::int64_t Size() const override { return FSpill.Size(); }

private:
    TSpillFile& FSpill;
    std::function<void()> FBeforeWrite;
};

TSpilledParts::TSpilledParts(TSpillFile& spill, std::function<void()> beforeWrite, const TDeflateSettings& deflate)
    : FSpill(spill), FOut(std::make_unique<TGuardedSpill>(spill, std::move(beforeWrite))), FDeflate(deflate)
{}

TSpilledParts::~TSpilledParts() = default;

TStream& TSpilledParts::AddPart(const std::u16string& partName, const std::u16string& contentType)
{
    EndPart();
    FEvents.emplace_back(TSpilledPart{partName, contentType, {}});
    FOpenEvent = FEvents.size() - 1;
    FPart = std::make_unique<TXCompressStream>(*FOut, FDeflate);
    return *FPart;
}

void TSpilledParts::AddRelationship(const std::u16string& sourcePart, const std::u16string& target,
                                    const std::u16string& id, const std::u16string& type, int targetMode)
{
    FEvents.emplace_back(TSpilledRelationship{sourcePart, {id, type, target, targetMode == 1}});
}

void TSpilledParts::EndPart()
{
    if (!FPart) return;
    auto part = std::move(FPart);
    part->Finish();
    TDeflatedData& data = std::get<TSpilledPart>(FEvents[FOpenEvent]).Data;
    data.Spill = &FSpill;
    data.Offset = part->DataStart();
    data.CompressedSize = FSpill.Position() - part->DataStart();
    data.UncompressedSize = part->UncompressedBytes();
    data.Crc = part->Crc();
}

std::vector<TSpillEvent> TSpilledParts::TakeEvents()
{
    EndPart();
    return std::exchange(FEvents, {});
}

std::vector<TSpillEvent> TSpilledParts::AbandonEvents()
{
    FPart.reset();
    return std::exchange(FEvents, {});
}

void AddSpilledEvents(TOpenXmlWriter& writer, const std::vector<TSpillEvent>& events)
{
    for (const TSpillEvent& event : events) {
        if (const auto* part = std::get_if<TSpilledPart>(&event)) {
            writer.AddDeflatedPart(part->PartName, part->ContentType, part->Data);
        } else {
            const auto& r = std::get<TSpilledRelationship>(event);
            writer.AddRelationship(r.SourcePart, r.Relationship.Id, r.Relationship.Type, r.Relationship.Target,
                                   r.Relationship.External);
        }
    }
}

}  // namespace varnex
