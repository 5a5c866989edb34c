#pragma once
// A part sink that deflates each part into a spill file and records the calls a package writer
// would have received, so that the parts can be put into the package later, on another thread,
// exactly as if they had been written there (TOpenXmlWriter::AddDeflatedPart).
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "io/spill_file.h"
#include "xlsx/package/package_writer.h"
#include "xlsx/zip/compress_stream.h"

namespace varnex {

struct TSpilledPart {
    std::u16string PartName;
    std::u16string ContentType;
    TDeflatedData Data;  // complete once the part has ended
};

struct TSpilledRelationship {
    std::u16string SourcePart;
    TRelationship Relationship;
};

using TSpillEvent = std::variant<TSpilledPart, TSpilledRelationship>;

class TSpilledParts : public TPartSink {
public:
    // beforeWrite runs before every write to the spill; it may throw to abandon the work.
    explicit TSpilledParts(TSpillFile& spill, std::function<void()> beforeWrite = {},
                           const TDeflateSettings& deflate = {});
    ~TSpilledParts() override;

    TStream& AddPart(const std::u16string& partName, const std::u16string& contentType) override;
    void AddRelationship(const std::u16string& sourcePart, const std::u16string& target, const std::u16string& id,
                         const std::u16string& type, int targetMode) override;

    // Ends the open part's deflate stream and hands over the calls recorded so far, in order.
    std::vector<TSpillEvent> TakeEvents();
    // After a failure: drops the open part's stream and hands over the calls recorded so far, whose
    // last part is incomplete.
    std::vector<TSpillEvent> AbandonEvents();

private:
    class TGuardedSpill;
    void EndPart();

    TSpillFile& FSpill;
    std::unique_ptr<TGuardedSpill> FOut;
    TDeflateSettings FDeflate;
    std::unique_ptr<TXCompressStream> FPart;
    std::size_t FOpenEvent = 0;  // index of the open part's event
    std::vector<TSpillEvent> FEvents;
};

// Puts recorded parts and relationships into the writer's package in their order.
class TOpenXmlWriter;
void AddSpilledEvents(TOpenXmlWriter& writer, const std::vector<TSpillEvent>& events);

}  // namespace varnex
